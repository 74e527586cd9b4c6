/*
 * Collects text and date criteria, hands them to a search thread and fills a result list with the
 * hits. A changed criterion enables Find Now; OnBnClickedFindNow locks the criteria and starts the
 * thread; hitsReady appends rows; searchEnded unlocks the controls and reports the count. Most
 * handlers test searching() first, so nothing starts twice or unlocks too early. Closing during a
 * search first asks whether to stop it, and a further close while the stop winds down is kept in
 * m_bCloseWhenEnded until OnSearchFinished.
 */
#include "ui/find/find_message_dlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

#include "app/common/column_fit.h"
#include "app/common/dialog_key_filter.h"
#include "app/common/dialog_look.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/filing/recovery_state.h"
#include "app/jobs/busy_indicator.h"
#include "app/jobs/job_runner.h"
#include "app/windows/preview_opener.h"
#include "app/windows/view_frame.h"
#include "ui/controls/list_icons.h"
#include "ui/controls/my_edit_ctrl.h"
#include "ui/find/find_message_hit_list.h"
#include "ui/find/find_message_hit_model.h"
#include "ui/find/find_message_thread.h"

namespace velmarq::ui {
namespace {

constexpr int kDialogWidth = 421;
constexpr int kDialogHeight = 361;

constexpr int kTextStopQuestion = 107;
constexpr int kTextNoRecord = 109;
constexpr int kTextCaption = 20135;
constexpr int kTextInstructions = 20136;
constexpr int kTextLookFor = 20137;
constexpr int kTextTo = 20138;
constexpr int kTextFrom = 20139;
constexpr int kTextSubject = 20140;
constexpr int kTextDateCheck = 20141;
constexpr int kTextDate = 20142;
constexpr int kTextFindNow = 20143;
constexpr int kTextStop = 20144;
constexpr int kTextRecordsFound = 20146;
constexpr int kTextMessagesFound = 20147;

constexpr int kIconInformation = 1;
constexpr int kIconQuestion = 2;

// The list's row image of an attachment and the header image of the paper clip.
constexpr int kClipRowImage = 9;
constexpr int kClipHeaderImage = 2;
constexpr int kClipColumnWidth = 25;
constexpr int kTextColumnWidth = 100;

// The number is put in by text replacement, not by printf, so a text without "%d" is returned
// unchanged. "%d found" with 12 gives "12 found".
QString CountText(int textId, std::size_t count) {
    return app::ResText(textId).replace(QStringLiteral("%d"), QString::number(count));
}

// The labels' look: Arial (or the desktop's sans serif), bold, italic and underlined.
QFont LabelFont(const QFont& base) {
    QFont font(QStringLiteral("Arial"), base.pointSize());
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

QPushButton* MakeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one.
    button->setAutoDefault(false);
    button->setMinimumSize(app::DialogButtonSize(parent));
    return button;
}

app::LocalDay DayOf(const QDate& date) {
    return app::LocalDay{date.year(), date.month(), date.day()};
}

}  // namespace

// For a source given from outside, the aliasing constructor with an empty owner makes a shared_ptr
// that counts and deletes nothing. Such a source must therefore outlive the dialog and any search
// still reading it.
CSearchOptionDlg::CSearchOptionDlg(app::IViewFrame& frame, QWidget* parent,
                                   const app::ISearchRowSource* rows)
    : QDialog(parent), m_frame(frame), m_icons(std::make_unique<CListIcons>()) {
    // A source given from outside is its owner's to keep; the frame's folders are read through
    // a source of the dialog's own, which a running search keeps alive.
    m_rows = rows ? std::shared_ptr<const app::ISearchRowSource>(
                        std::shared_ptr<const app::ISearchRowSource>(), rows)
                  : std::make_shared<app::RecoveredFolderRows>(frame.state().folders());
    setWindowTitle(app::ResText(kTextCaption));
    app::SetWhiteBackground(this);
    const int margin = app::DialogMargin(this);
    const QFont labelFont = LabelFont(font());

    auto* instructions = new QLabel(app::ResText(kTextInstructions), this);
    instructions->setWordWrap(true);

    auto* group = new QGroupBox(app::ResText(kTextLookFor), this);
    const auto label = [&](int textId) {
        auto* text = new QLabel(app::ResText(textId), group);
        text->setFont(labelFont);
        return text;
    };
    m_editTo = new CMyEditCtrl(group);
    m_editTo->setObjectName(QStringLiteral("toEdit"));
    m_editFrom = new CMyEditCtrl(group);
    m_editFrom->setObjectName(QStringLiteral("fromEdit"));
    m_editSubject = new CMyEditCtrl(group);
    m_editSubject->setObjectName(QStringLiteral("subjectEdit"));
    m_btnFindNow = MakeButton(app::ResText(kTextFindNow), group);
    m_btnStop = MakeButton(app::ResText(kTextStop), group);
    m_busy = new app::CBusyIndicator(group);

    auto* separator = new QFrame(group);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    m_dateCheck = new QCheckBox(app::ResText(kTextDateCheck), group);
    auto* dateFrame = new QGroupBox(group);
    m_dateLabel = new QLabel(app::ResText(kTextDate), dateFrame);
    m_dateLabel->setFont(labelFont);
    m_datePicker = new QDateEdit(dateFrame);
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    m_datePicker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The edit keeps its date within these limits, so DayOf gets a valid date with a four-digit
    // year.
    m_datePicker->setMinimumDate(QDate(1601, 1, 1));
    m_datePicker->setMaximumDate(QDate(9999, 12, 31));
    m_datePicker->setDate(QDate::currentDate());
    auto* dateRow = new QHBoxLayout(dateFrame);
    dateRow->addWidget(m_dateLabel);
    dateRow->addWidget(m_datePicker, 1);

    auto* criteria = new QGridLayout(group);
    criteria->setHorizontalSpacing(margin);
    criteria->addWidget(label(kTextTo), 0, 0);
    criteria->addWidget(m_editTo, 0, 1);
    criteria->addWidget(label(kTextFrom), 1, 0);
    criteria->addWidget(m_editFrom, 1, 1);
    criteria->addWidget(label(kTextSubject), 2, 0);
    criteria->addWidget(m_editSubject, 2, 1);
    criteria->addWidget(m_btnFindNow, 0, 2);
    criteria->addWidget(m_btnStop, 1, 2);
    criteria->addWidget(m_busy, 2, 2, Qt::AlignCenter);
    criteria->addWidget(separator, 3, 0, 1, 3);
    criteria->addWidget(m_dateCheck, 4, 0, 1, 2);
    criteria->addWidget(dateFrame, 5, 0, 1, 2);
    // Only the field column grows when the dialog is widened; the labels and buttons keep their
    // width.
    criteria->setColumnStretch(1, 1);
    // The wheel's place is kept while it is hidden, so nothing moves when it shows.
    criteria->setRowMinimumHeight(2, m_busy->sizeHint().height());

    m_strStatus = new QLabel(this);
    m_strStatus->setObjectName(QStringLiteral("statusLine"));
    m_strStatus->setFont(labelFont);

    // m_icons is made in the initializer list, so the strips are already loaded here. The model in
    // turn must exist before the list, which takes it by reference.
    m_hits = new SearchHitModel(m_icons->RowIcon(kClipRowImage),
                                m_icons->HeaderIcon(kClipHeaderImage), this);
    m_listResults = new CSearchColorListCtrl(frame, *m_hits, this);
    m_listResults->setObjectName(QStringLiteral("resultList"));
    m_listResults->setColumnWidth(SearchHitModel::kClipColumn, kClipColumnWidth);
    for (int column = SearchHitModel::kFromColumn; column < SearchHitModel::kColumnCount; ++column)
        m_listResults->setColumnWidth(column, kTextColumnWidth);
    // A date is read whole or not at all: its column fits the text, and the last column takes
    // the room the list has left.
    const int dateWidth =
        m_listResults->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00 00:00:00 AM")) +
        2 * margin;
    // This replaces the width the loop above gave the date column. A text 130 pixels wide with a
    // margin of 7 needs 144, which is taken over 100; a small font falls back to 100.
    m_listResults->setColumnWidth(SearchHitModel::kDateColumn,
                                  std::max(kTextColumnWidth, dateWidth));
    m_listResults->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(instructions);
    layout->addWidget(group);
    layout->addWidget(m_strStatus);
    layout->addWidget(m_listResults, 1);

    m_pSearchThread = new CSearchItemThread(frame.jobs(), this);
    connect(m_pSearchThread, &CSearchItemThread::hitsReady, this, &CSearchOptionDlg::OnHitsReady);
    connect(m_pSearchThread, &CSearchItemThread::searchEnded, this,
            &CSearchOptionDlg::OnSearchFinished);

    // The three fields share one slot, which looks at all of them again and so needs no sender.
    for (CMyEditCtrl* edit : {m_editTo, m_editFrom, m_editSubject})
        connect(edit, &QLineEdit::textChanged, this, &CSearchOptionDlg::OnCriteriaChanged);
    // Unlike clicked, toggled also fires when code changes the box, so the picker follows its
    // state either way.
    connect(m_dateCheck, &QCheckBox::toggled, this, &CSearchOptionDlg::OnBnClickedDateCheck);
    connect(m_btnFindNow, &QPushButton::clicked, this, &CSearchOptionDlg::OnBnClickedFindNow);
    connect(m_btnStop, &QPushButton::clicked, this, &CSearchOptionDlg::OnBnClickedStop);
    connect(m_listResults, &QAbstractItemView::doubleClicked, this,
            &CSearchOptionDlg::OnDblclkResultList);

    // No criterion is set yet, so Find Now and the date controls start disabled; the slots
    // connected above enable them.
    m_btnStop->setEnabled(false);
    m_btnFindNow->setEnabled(false);
    m_datePicker->setEnabled(false);
    m_dateLabel->setEnabled(false);

    app::DialogKeyFilter::Install(this, app::FilteredKeys::EnterEscapeSpace);
    app::SetDialogSize(this, kDialogWidth, kDialogHeight);
}

// Deleting through std::unique_ptr needs the full CListIcons type, which list_icons.h supplies in
// this file.
CSearchOptionDlg::~CSearchOptionDlg() = default;

bool CSearchOptionDlg::searching() const {
    return m_pSearchThread->running();
}

// A field holding only blanks gives an empty text, both when Find Now is enabled and when the
// search reads its criteria.
CSearchOptionDlg::Texts CSearchOptionDlg::TrimmedTexts() const {
    return {m_editTo->text().trimmed(), m_editFrom->text().trimmed(),
            m_editSubject->text().trimmed()};
}

void CSearchOptionDlg::OnCriteriaChanged() {
    // Find Now must stay off during a search; OnSearchFinished repeats the test below once it is
    // over.
    if (searching())
        return;
    m_btnFindNow->setEnabled(TrimmedTexts().any() || m_dateCheck->isChecked());
}

void CSearchOptionDlg::OnBnClickedDateCheck() {
    if (searching())
        return;
    // The picker and its label follow the box alone, while Find Now also counts the texts. With a
    // subject typed and the box off, Find Now is on and the picker off.
    const bool useDate = m_dateCheck->isChecked();
    const bool any = TrimmedTexts().any() || useDate;
    m_btnFindNow->setEnabled(any);
    m_datePicker->setEnabled(any && useDate);
    m_dateLabel->setEnabled(any && useDate);
}

// Locks or unlocks the criteria for a search. Find Now and Stop are left to the callers, because
// their states do not simply follow this switch.
void CSearchOptionDlg::EnableCriteria(bool on) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_editTo, m_editFrom, m_editSubject, m_dateCheck})
        control->setEnabled(on);
    // Unlocking must not enable the picker while the date box is off.
    const bool picker = on && m_dateCheck->isChecked();
    m_datePicker->setEnabled(picker);
    m_dateLabel->setEnabled(picker);
}

// Runs before each start. The searching mark is set again only after Start succeeds, so a failed
// start leaves an empty, unmarked list.
void CSearchOptionDlg::ClearResults() {
    m_hits->Clear();
    m_listResults->m_bSearching = false;
}

void CSearchOptionDlg::OnBnClickedFindNow() {
    if (searching())
        return;
    const Texts texts = TrimmedTexts();
    const bool useDate = m_dateCheck->isChecked();
    // Without a criterion there is nothing to look for, and nothing changes.
    if (!texts.any() && !useDate)
        return;
    // The search reads the recovered rows in place: the modal dialog keeps every progress job
    // away, and one that runs would change them under it.
    Q_ASSERT(!m_frame.jobs().IsRunning(app::JobKind::Progress));
    // Q_ASSERT does nothing in release builds, so the same condition is also tested here.
    if (m_frame.jobs().IsRunning(app::JobKind::Progress))
        return;

    ClearResults();
    app::SearchCriteria criteria;
    criteria.toTerms = app::SplitTerms(texts.to.toStdString());
    criteria.fromTerms = app::SplitTerms(texts.from.toStdString());
    // With the date box off, criteria.day keeps its default and the picker's date is not read.
    criteria.subjectTerms = app::SplitTerms(texts.subject.toStdString());
    if (useDate)
        criteria.day = DayOf(m_datePicker->date());
    // The criteria are moved away and must not be used below. If Start returns false, the old
    // results are already gone but the controls remain usable, since locking comes only
    // afterwards.
    if (!m_pSearchThread->Start(m_rows, std::move(criteria)))
        return;
    m_listResults->m_bSearching = true;
    EnableCriteria(false);
    m_strStatus->clear();
    m_busy->Start();
    // These two buttons switch as a pair: Find Now off and Stop on until OnSearchFinished turns
    // them back.
    m_btnFindNow->setEnabled(false);
    m_btnStop->setEnabled(true);
}

// Runs for each hitsReady signal and once more from OnSearchFinished, so it must cope with a call
// that brings no hits: the row count is tested before fitting and scrolling.
void CSearchOptionDlg::OnHitsReady() {
    m_hits->Append(m_pSearchThread->TakeHits());
    // The first hits decide the columns' widths; the user's own widths are left alone after.
    if (!m_bColumnsFitted && m_hits->rowCount() > 0) {
        // The flag stays set across searches, so a second search does not fit the columns again.
        m_bColumnsFitted = true;
        app::FitColumnsToText(*m_listResults);
    }
    // While searching, the list follows the newest hit.
    if (searching() && m_hits->rowCount() > 0)
        m_listResults->scrollTo(m_hits->index(m_hits->rowCount() - 1, 0));
}

// Takes the remaining hits first, so that the row count read below is the final one.
void CSearchOptionDlg::OnSearchFinished() {
    OnHitsReady();
    m_listResults->m_bSearching = false;
    if (m_bCloseWhenEnded) {
        // A close was asked for while the stop wound down: close without the closing message.
        m_bCloseWhenEnded = false;
        // The base class's reject is called directly, which bypasses the tests and the stop
        // question of this class's own reject.
        m_busy->Stop();
        emit searchFinished();
        QDialog::reject();
        return;
    }
    // The count comes from the model's rows, so a stopped search reports what it had found until
    // then.
    const auto found = static_cast<std::size_t>(m_hits->rowCount());
    m_strStatus->setText(CountText(kTextMessagesFound, found));
    EnableCriteria(true);
    m_busy->Stop();
    if (found >= 1) {
        m_listResults->scrollToTop();
        m_frame.messages().ask(CountText(kTextRecordsFound, found), kIconInformation, true, false);
    } else {
        m_frame.messages().ask(app::ResText(kTextNoRecord), kIconInformation, true, false);
    }
    // If another search is running by the time the message closes, its buttons stay as
    // OnBnClickedFindNow set them.
    if (!searching()) {
        m_btnFindNow->setEnabled(TrimmedTexts().any() || m_dateCheck->isChecked());
        m_btnStop->setEnabled(false);
    }
    emit searchFinished();
}

bool CSearchOptionDlg::AskStop() {
    // The job is taken before the question and compared after it, so a Yes counts only for the
    // search it was asked about. If that one ended and another began meanwhile, the answer is
    // dropped.
    const auto job = m_pSearchThread->job();
    const int answer = m_frame.messages().ask(app::ResText(kTextStopQuestion), kIconQuestion, false,
                                              true, job ? job->id : app::kNoTiedJob);
    // A search that ended while the question was open needs nothing more.
    return answer == app::kAnswerYes && searching() && m_pSearchThread->job() == job;
}

void CSearchOptionDlg::OnBnClickedStop() {
    // A second click while a stop is under way would only ask the same question again.
    if (!searching() || m_pSearchThread->stopRequested())
        return;
    if (AskStop())
        m_pSearchThread->RequestStop();
}

// QDialog also sends the window's close button here. An idle dialog closes at once. During a
// search, a Yes only requests the stop and the dialog stays open with its results; closing it
// takes another request.
void CSearchOptionDlg::reject() {
    if (!searching()) {
        QDialog::reject();
        return;
    }
    if (m_pSearchThread->stopRequested()) {
        // The worker still reads the rows and hands hits here: close once it has ended.
        m_bCloseWhenEnded = true;
        return;
    }
    if (AskStop())
        m_pSearchThread->RequestStop();
}

void CSearchOptionDlg::OnDblclkResultList(const QModelIndex& index) {
    // An invalid index gives a null hit, as does a row for which the model has no record, and both
    // end here.
    const app::ItemSummaryRecord* hit = index.isValid() ? m_hits->Hit(index.row()) : nullptr;
    if (!hit)
        return;
    app::RecoveryState& state = m_frame.state();
    // A running worker or item thread blocks the preview before any of the shared state below is
    // changed.
    if (state.m_bWorkerBusy || state.m_bItemThreadRunning)
        return;
    // Either a nonzero nid or some text is enough to go on; a hit with neither is ignored.
    if (hit->nItemRef.nid == 0 && hit->strText.empty())
        return;
    // A copy: hits may still arrive and move the vector while the preview runs.
    const app::ItemSummaryRecord shown = *hit;
    // The shared state is set before the preview opens. The selected row counts from 1, so the
    // list's first row, index 0, is stored as 1.
    state.m_nSaveFormat = -1;
    state.m_bSingleItemMode = true;
    state.m_nSelectedRow = index.row() + 1;
    m_frame.previews().OpenMessagePreview(shown);
}

}  // namespace velmarq::ui
