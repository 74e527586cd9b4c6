/*
 * Shows a task or a journal entry in the same six pairs of label and value. The constructor labels
 * them for a task; when the record arrives, ShowTaskJournal accepts the first one and passes it on
 * by the kind it holds. ShowTask leaves the labels as they are, while ShowJournal replaces them
 * before it fills the values. Labels, object names and values are matched by position alone, so
 * their lists have to change together.
 */
#include "ui/previews/tasks_journal_preview_dlg.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

#include "app/common/dialog_look.h"
#include "app/common/res_text.h"
#include "engine/core/preview_records.h"
#include "ui/controls/bidi_text.h"
#include "ui/previews/preview_texts.h"

namespace velmarq::ui {
namespace {

// The task's field names, as the dialog is made.
constexpr const char* kTaskLabels[] = {
    "Subject:", "Due Date:", "Status:", "Start Date:", "% Complete:", "Owner:"};
// A journal entry's field names from the string table; 0: the label is emptied.
constexpr int kJournalLabels[] = {234, 236, 239, 242, 245, 0};
// The object names stay the task's for a journal entry too: "dueText" then holds the entry type
// and "statusText" the company.
constexpr const char* kValueNames[] = {"subjectText", "dueText",     "statusText",
                                       "startText",   "percentText", "ownerText"};

}  // namespace

CTasksJournalPreviewDlg::CTasksJournalPreviewDlg(app::IViewFrame& frame,
                                                 app::IPreviewLoader& loader,
                                                 engine::ItemHandle item, QWidget* parent)
    : CItemPreviewDlg(frame, loader, parent), m_nItemRef(item) {
    app::SetWhiteBackground(this);
    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_labels[at] = PreviewFieldLabel(QString::fromLatin1(kTaskLabels[at]), true, this);
        m_values[at] = PreviewValueLabel(kValueNames[at], this);
        fields->addWidget(m_labels[at], i, 0);
        fields->addWidget(m_values[at], i, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(AttachmentRow());
    layout->addWidget(BodyArea(), 1);
    layout->addLayout(CloseRow());
    app::SetResizableDialogSize(this, 381, 192);
}

bool CTasksJournalPreviewDlg::BeginLoad() {
    return BeginItemPreviewLoad(m_nItemRef);
}

void CTasksJournalPreviewDlg::ShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) {
    if (!TakesRecord())
        return;
    MarkShown();
    if (const auto* task = std::get_if<engine::TaskPreviewRecord>(&preview.preview))
        ShowTask(*task);
    else if (const auto* journal = std::get_if<engine::JournalPreviewRecord>(&preview.preview))
        ShowJournal(*journal);
}

void CTasksJournalPreviewDlg::ShowTask(const engine::TaskPreviewRecord& task) {
    SetItemTitle(task.subject);
    // A task at 40 percent reads "50 %", as 40 lies between 35 and 60; a status of 7 gets the text
    // of status 0.
    const QString values[] = {PreviewText(task.subject),     TaskDateText(task.dueTime),
                              TaskStatusText(task.status),   TaskDateText(task.startTime),
                              TaskPercentText(task.percent), PreviewText(task.owner)};
    // The loop runs over the value labels, so the array above needs six texts in label order; a
    // shorter one would be read past its end.
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(IsolatedText(values[i]));
    ShowBody(task.body, task.rtfText);
    ShowAttachments(task.attachments, true);
}

void CTasksJournalPreviewDlg::ShowJournal(const engine::JournalPreviewRecord& journal) {
    // The sixth label has id 0 and becomes empty, as does its value below, so the owner row is
    // blank for a journal entry.
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(kJournalLabels[i] ? app::ResText(kJournalLabels[i]) : QString());
    SetItemTitle(journal.subject);
    // The duration is rounded down to whole units: 90 minutes fall in the hour step, 90 / 60 gives
    // 1, and the singular text is used.
    const QString values[] = {
        PreviewText(journal.subject),          PreviewText(journal.type),
        PreviewText(journal.companies),        PreviewDateTimeText(journal.startTime),
        JournalDurationText(journal.duration), QString()};
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(IsolatedText(values[i]));
    ShowBody(journal.body, journal.rtfText);
    // Unlike a task's list, this one does not ask for the horizontal scroll bar to be hidden.
    ShowAttachments(journal.attachments, false);
}

}  // namespace velmarq::ui
