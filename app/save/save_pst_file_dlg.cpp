/*
 * Shows how far a save has come and closes when its job ends. Run starts the job and blocks in
 * exec(); the reports change the folder line, the item line and the bar, and OnJobEnded ends the
 * dialog. A mail can be reported twice, first as a row and then as a finished item, and m_lastMail
 * keeps it from being counted twice. Once a stop is requested, the folder line keeps the stopping
 * notice and later folder names are dropped.
 */
#include "app/save/save_pst_file_dlg.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/common/dialog_look.h"
#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/save/save_dialog_parts.h"
#include "app/save/save_rules.h"

namespace velmarq::app {
namespace {

constexpr int kDialogWidth = 271;
constexpr int kDialogHeight = 95;
constexpr int kStopCaption = 237;
constexpr int kSavingFolder = 229;
constexpr int kSubject = 231;
constexpr int kSavingLostFound = 290;

}  // namespace

CSavePstFileDlg::CSavePstFileDlg(IMessageService& messages, JobRunner& jobs, int total,
                                 QWidget* parent)
    : QDialog(parent), m_messages(messages), m_jobs(jobs), m_nTotal(total) {
    PrepareSaveDialog(this, true);
    auto* layout = SaveDialogColumn(this);
    m_folder = MakeSaveDialogText(QString(), this, QStringLiteral("folderText"));
    // Neither status line wraps, so a long folder name or subject does not take a second line and
    // push the bar down.
    m_folder->setWordWrap(false);
    m_item = MakeSaveDialogText(QString(), this, QStringLiteral("itemText"));
    m_item->setWordWrap(false);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    // Without a total the bar keeps QProgressBar's own range; a range of 0 to 0 would turn it into
    // a moving busy bar.
    if (m_nTotal > 0)
        m_progress->setRange(0, m_nTotal);
    // A new QProgressBar stands at -1, below its minimum; from 0 the first step gives 1.
    m_progress->setValue(0);
    m_stop = MakeSaveDialogButton(ResText(kStopCaption), this);
    layout->addWidget(m_folder);
    layout->addWidget(m_item);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    layout->addWidget(m_stop, 0, Qt::AlignHCenter);
    connect(m_stop, &QPushButton::clicked, this, [this] { OnBnClickedCancel(); });
    // The save runs: a busy cursor over the whole dialog.
    setCursor(Qt::BusyCursor);
    SetDialogSize(this, kDialogWidth, kDialogHeight);
}

void CSavePstFileDlg::Run(const std::function<std::optional<JobHandle>()>& start) {
    const std::optional<JobHandle> job = start();
    if (!job)
        return;
    m_job = *job;
    // The end slot runs from the event loop, so it cannot have come yet; checked all the same.
    if (!m_bEnded)
        exec();
}

bool CSavePstFileDlg::JobRuns() const {
    return m_job && !m_bEnded && m_jobs.IsRunning(m_job);
}

void CSavePstFileDlg::Step() {
    // SaveProgressSteps gets the number of items counted before this one, so the first call passes
    // 0. m_nSteps goes up for each item, even when the bar stays where it is.
    if (SaveProgressSteps(m_nSteps, m_nTotal))
        m_progress->setValue(m_progress->value() + 1);
    ++m_nSteps;
}

void CSavePstFileDlg::OnSetFolderStatus(const std::optional<std::string>& folderName) {
    if (m_bStopRequested)
        return;
    // A missing name selects a fixed text. Its "&&" becomes "&", because a plain label without a
    // buddy would show both characters.
    if (folderName)
        m_folder->setText(ResTextWith(kSavingFolder, QString::fromStdString(*folderName)));
    else
        m_folder->setText(
            ResText(kSavingLostFound).replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void CSavePstFileDlg::OnMailItem(const engine::ItemRowRecord& row) {
    // The mail's own item report follows: it is not counted again.
    m_lastMail = row.item;
    if (!row.pszSubject)
        return;
    m_item->setText(ResTextWith(kSubject, QString::fromStdString(*row.pszSubject)));
    Step();
}

void CSavePstFileDlg::OnItemDone(const engine::ItemDoneRecord& item) {
    // Example: mail 7 with a subject steps the bar as a row, and its item report matches and is
    // skipped; item 8, which had no row, steps below. The remembered mail is cleared, so it holds
    // back one report only.
    if (m_lastMail && *m_lastMail == item.item) {
        m_lastMail.reset();
        return;
    }
    m_item->setText(QString::fromStdString(item.subject.value_or(std::string())));
    Step();
}

void CSavePstFileDlg::OnResetProgress() {
    m_progress->setValue(m_progress->minimum());
    m_folder->clear();
    m_item->clear();
}

void CSavePstFileDlg::OnJobEnded() {
    // Set before the questions are closed: OnBnClickedCancel may be waiting for an answer and
    // tests this flag, so it does not write the stopping notice after the end.
    m_bEnded = true;
    // A stop question about this job has no point left.
    if (m_job)
        m_messages.CloseQuestionsOf(m_job.id);
    OnResetProgress();
    // Ends the exec() in Run. The code is the same however the save went, so it tells the caller
    // nothing about success.
    done(QDialog::Rejected);
}

void CSavePstFileDlg::OnBnClickedCancel() {
    if (!JobRuns()) {
        done(QDialog::Rejected);
        return;
    }
    // Asked once: a second press while the stop is under way changes nothing.
    if (m_bStopRequested)
        return;
    if (!AskToStopJob(m_messages, m_jobs, m_job) || m_bEnded)
        return;
    // The job has only been asked to stop: the dialog stays open until OnJobEnded.
    m_bStopRequested = true;
    m_folder->setText(StoppingNotice());
}

void CSavePstFileDlg::closeEvent(QCloseEvent* event) {
    // While the job runs, the title bar's button takes the same path as "Stop", and the event is
    // ignored so that the dialog stays.
    if (JobRuns()) {
        event->ignore();
        OnBnClickedCancel();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace velmarq::app
