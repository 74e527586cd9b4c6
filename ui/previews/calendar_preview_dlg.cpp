/*
 * Shows one recovered appointment: four labelled lines on top, then the attachment row, the body
 * and the close button that the base dialog provides. The base calls BeginLoad after the dialog is
 * first shown, and ShowAppointment fills the labels, body and attachments when a record comes.
 * Without a record the labels stay empty and the base writes the reason into the body.
 */
#include "ui/previews/calendar_preview_dlg.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

#include "app/common/dialog_look.h"
#include "engine/core/preview_records.h"
#include "ui/controls/bidi_text.h"
#include "ui/previews/preview_texts.h"

namespace velmarq::ui {

CCalendarPreviewDlg::CCalendarPreviewDlg(app::IViewFrame& frame, app::IPreviewLoader& loader,
                                         engine::ItemHandle item, QWidget* parent)
    : CItemPreviewDlg(frame, loader, parent), m_nItemRef(item) {
    m_subject = PreviewValueLabel("subjectText", this);
    m_location = PreviewValueLabel("locationText", this);
    m_start = PreviewValueLabel("startText", this);
    m_end = PreviewValueLabel("endText", this);
    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    const std::pair<const char*, QLabel*> rows[] = {{"Subject:", m_subject},
                                                    {"Location:", m_location},
                                                    {"Start Time:", m_start},
                                                    {"End Time:", m_end}};
    int line = 0;
    for (const auto& [name, value] : rows) {
        fields->addWidget(PreviewFieldLabel(QString::fromLatin1(name), true, this), line, 0);
        // The row number moves on here, after both cells of the line are placed.
        fields->addWidget(value, line++, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(AttachmentRow());
    // The stretch gives spare height to the body; the rows above keep theirs.
    layout->addWidget(BodyArea(), 1);
    layout->addLayout(CloseRow());
    app::SetResizableDialogSize(this, 381, 192);
}

bool CCalendarPreviewDlg::BeginLoad() {
    return BeginItemPreviewLoad(m_nItemRef);
}

void CCalendarPreviewDlg::ShowAppointment(const engine::AppointmentPreviewRecord& preview) {
    // A record that the dialog does not take is dropped before it can change anything on screen.
    if (!TakesRecord())
        return;
    MarkShown();
    // An empty subject leaves the program's title in the title bar.
    SetItemTitle(preview.subject);
    m_subject->setText(IsolatedText(PreviewText(preview.subject)));
    m_location->setText(IsolatedText(PreviewText(preview.location)));
    m_start->setText(PreviewDateTimeText(preview.start));
    m_end->setText(PreviewDateTimeText(preview.end));
    ShowBody(preview.body, preview.rtfText);
    ShowAttachments(preview.attachments, true);
}

}  // namespace velmarq::ui
