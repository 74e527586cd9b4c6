/*
 * Runs the format detection of one file as a job behind a modal window. Run starts the job, shows
 * the dialog and blocks in exec until OnDetectionEnded has stored the result and the window
 * closes. Progress comes back through a queued observer that drives the bar. A close during the
 * detection asks whether to stop; m_pThread, m_bQuestionOpen and m_result together decide whether
 * the end of the job or the answer to the question closes the window.
 */
#include "app/scan/detect_file_dlg.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QScreen>

#include <system_error>

#include "app/common/message_service.h"
#include "app/common/progress_window.h"
#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/common/window_place.h"
#include "app/scan/read_pass.h"
#include "platform/source_file.h"
#include "pst/detect/format_detection.h"

namespace velmarq::app {
namespace {

constexpr const char* kAnalysingText = "Please wait while software analyses the selected file ...";
constexpr int kDetectionSteps = 6;
constexpr int kOpenErrorText = 110;
constexpr int kOpenErrorCauseText = 20057;

}  // namespace

QString OpenFailureText(int systemError) {
    const std::string cause = platform::SourceFile::openErrorText(systemError);
    return ResText(kOpenErrorText) + QStringLiteral("\n\n") +
           ResTextWith(kOpenErrorCauseText, QString::fromStdString(cause));
}

CDetectFile::CDetectFile(JobRunner& jobs, IMessageService& messages, std::string path,
                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint),
      m_jobs(jobs),
      m_messages(messages),
      m_path(std::move(path)),
      m_stop(std::make_shared<platform::StopToken>()) {
    setModal(true);
    const ProgressWindowParts parts =
        BuildProgressWindow(this, QString::fromLatin1(kAnalysingText), kDetectionSteps, 300, 70);
    m_text = parts.text;
    m_progress = parts.bar;
    m_observer = std::make_shared<QueuedScanObserver>(this, static_cast<ScanProgressView*>(this));
}

CDetectFile::~CDetectFile() {
    // The detection may still run when the dialog goes with the program: it stops, and its
    // reports are dropped.
    m_stop->requestStop();
}

CDetectFile::Result CDetectFile::Run() {
    // The job gets copies of the shared pointers and the path, not the dialog, so they stay valid
    // if the dialog is destroyed while the detection runs.
    auto stop = m_stop;
    std::shared_ptr<platform::ScanObserver> observer = m_observer;
    if (wrapObserver)
        observer = wrapObserver(observer);
    const std::string path = m_path;
    m_pThread = m_jobs.Start<Result>(
        JobKind::Other, {},
        [stop, observer, path](engine::JobControl&) {
            const pst::DetectResult found = pst::DetectPstFormat(path, *stop, observer.get());
            Result result;
            result.stopped = found.outcome == platform::ScanOutcome::Stopped;
            result.openFailed = found.outcome == platform::ScanOutcome::OpenFailed;
            result.readFailed = found.outcome == platform::ScanOutcome::ReadFailed;
            // The kind stays 0 unless the detection ran to its end, so a caller cannot take an
            // unfinished finding for a layout.
            if (!result.stopped && !result.openFailed && !result.readFailed)
                result.kind = found.kind;
            result.openError = found.openError;
            result.readFailure = found.readFailure;
            result.unicode4kPages = found.unicode4kPages;
            return result;
        },
        [this](JobHandle, std::optional<Result> result) { OnDetectionEnded(result); });
    // No handle means the job was not started; showing the dialog would then wait for an end that
    // does not come.
    if (!m_pThread)
        return {};
    PlaceOverOwner();
    exec();
    return m_result.value_or(Result{});
}

void CDetectFile::PlaceOverOwner() {
    const QWidget* owner = parentWidget();
    if (!owner || !owner->isVisible())
        return;
    // Over the owner's progress bars, which have nothing to show yet, where that hides no text.
    QRect bars;
    for (const QProgressBar* bar : owner->findChildren<QProgressBar*>())
        if (bar->isVisible())
            bars |= QRect(bar->mapToGlobal(QPoint()), bar->size());
    const QRect inside = owner->geometry();
    // Without a visible bar, the middle of the owner's window is aimed at instead.
    const QPoint near = bars.isValid() ? bars.center() : inside.center();
    const QScreen* screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : owner->frameGeometry();
    move(PlaceClearOf(ShownTextAreas(*owner), inside, owner->frameGeometry(), size(), near, room));
}

void CDetectFile::OnDetectionEnded(std::optional<Result> result) {
    // Cleared first, because closeEvent, reject and AskToStop read m_pThread as the sign that the
    // detection still runs.
    m_pThread.reset();
    Result ended = result.value_or(Result{});
    // One message, as an error, naming what the system said; the owner adds nothing to it.
    if (ended.openFailed)
        m_messages.ask(OpenFailureText(ended.openError), 4, true, false);
    else if (ended.readFailed)
        m_messages.ask(
            ResTextWith(kSourceReadFailedText, QString::fromStdString(ended.readFailure)), 4, true,
            false);
    // A stop confirmed before the detection ended wins over what it found.
    if (m_bStopRequested) {
        ended.kind = 0;
        ended.stopped = true;
    }
    m_result = ended;
    // While the stop question is open the window must stay; AskToStop finds m_result after the
    // answer and closes it then.
    if (!m_bQuestionOpen)
        done(QDialog::Accepted);
}

void CDetectFile::closeEvent(QCloseEvent* event) {
    // Ignored in each case, so the close box ends the window only through done, once a result is
    // stored.
    event->ignore();
    if (m_pThread)
        AskToStop();
    else if (m_result)
        done(QDialog::Accepted);
}

void CDetectFile::reject() {
    // Escape never reaches here (the key filter keeps it); a close asks first, as the close box.
    if (m_pThread)
        AskToStop();
    else
        QDialog::reject();
}

void CDetectFile::AskToStop() {
    // A second close while the question is open must not stack another one.
    if (m_bQuestionOpen)
        return;
    m_bQuestionOpen = true;
    const int answer = m_messages.ask(ResText(107), 2, false, false);
    m_bQuestionOpen = false;
    // m_pThread is tested again because the detection can end while the question is open; a yes
    // then changes nothing. Otherwise the stop is only requested, and the window stays until the
    // job ends.
    if (answer == kAnswerYes && m_pThread) {
        m_bStopRequested = true;
        m_stop->requestStop();
        if (onStopConfirmed)
            onStopConfirmed();
    }
    // The detection may have ended while the question was open: its result was kept for now.
    if (!m_pThread && m_result)
        done(QDialog::Accepted);
}

void CDetectFile::ScanRange(platform::ProgressBar bar, int low, int high) {
    // Reports for other bars are dropped, as this window has one.
    if (bar == platform::ProgressBar::Main)
        m_progress->setRange(low, high);
}

void CDetectFile::ScanPosition(platform::ProgressBar bar, int position) {
    if (bar == platform::ProgressBar::Main)
        m_progress->setValue(position);
}

}  // namespace velmarq::app
