// The small window shown while the chosen file's layout is worked out: it runs the detection as a
// job, steps its bar once per page the detection recognises, and closes by itself with the
// result. Closing it asks whether to stop; a stopped detection gives no layout.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/jobs/job_runner.h"
#include "app/jobs/queued_scan_observer.h"
#include "platform/scan_services.h"

class QLabel;
class QProgressBar;

namespace velmarq::app {

class IMessageService;

// "Error in opening file." with the cause the system gave (an errno value) below it.
QString OpenFailureText(int systemError);

class CDetectFile final : public QDialog, private ScanProgressView {
    Q_OBJECT

  public:
    struct Result {
        int kind = 0;  // 0 none or stopped, 1 ANSI, 2 Unicode
        bool unicode4kPages = false;
        bool stopped = false;     // the user stopped it
        bool openFailed = false;  // the file could not be opened; the dialog has said why
        int openError = 0;        // then the system's cause, an errno value
        bool readFailed = false;  // a read of the file failed; the dialog has said why
        std::string readFailure;  // then the system's cause in words
    };

    CDetectFile(JobRunner& jobs, IMessageService& messages, std::string path,
                QWidget* owner = nullptr);
    ~CDetectFile() override;

    // Runs the detection with the dialog shown modally; returns once both have ended.
    Result Run();
    // Called when the user confirms the stop (the owner resets its status line).
    std::function<void()> onStopConfirmed;
    // Put in front of the detection's progress reports; null: nothing in between.
    std::function<std::shared_ptr<platform::ScanObserver>(std::shared_ptr<platform::ScanObserver>)>
        wrapObserver;

    QProgressBar* progressBar() const { return m_progress; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void ScanRange(platform::ProgressBar bar, int low, int high) override;
    void ScanPosition(platform::ProgressBar bar, int position) override;
    void ScanStatus(platform::ScanText) override {}
    void ScanShowExtra() override {}

    // Beside the owner's texts, never over them.
    void PlaceOverOwner();
    void AskToStop();
    void OnDetectionEnded(std::optional<Result> result);

    JobRunner& m_jobs;
    IMessageService& m_messages;
    std::string m_path;
    QLabel* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
    std::shared_ptr<platform::StopToken> m_stop;
    std::shared_ptr<QueuedScanObserver> m_observer;
    std::optional<JobHandle> m_pThread;  // the running detection
    bool m_bStopRequested = false;
    bool m_bQuestionOpen = false;
    std::optional<Result> m_result;  // kept while the stop question is open
};

}  // namespace velmarq::app
