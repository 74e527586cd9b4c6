// The progress of a save of the whole mailbox (or of the checked folders): the folder and the
// item being written, a bar, and "Stop". It closes when its job ends, on every path of the job;
// Stop and the close button ask first while the job runs.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "app/jobs/job_runner.h"
#include "engine/core/engine_records.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmarq::app {

class IMessageService;

class CSavePstFileDlg final : public QDialog {
    Q_OBJECT

  public:
    // total: the bar's range; 0 leaves the bar still.
    CSavePstFileDlg(IMessageService& messages, JobRunner& jobs, int total,
                    QWidget* parent = nullptr);

    // Starts the job with `start` and runs the dialog until the job has ended; returns at once
    // when the job was refused. The job's end must call OnJobEnded.
    void Run(const std::function<std::optional<JobHandle>()>& start);

    // The job's reports, on the GUI thread.
    void OnSetFolderStatus(const std::optional<std::string>& folderName);
    void OnMailItem(const engine::ItemRowRecord& row);
    void OnItemDone(const engine::ItemDoneRecord& item);
    void OnResetProgress();
    // The job's end: the bar and texts are cleared and the dialog closes.
    void OnJobEnded();
    // Stop: asks while the job runs, then asks the job to stop; after its end, closes.
    void OnBnClickedCancel();

    QLabel* folderText() const { return m_folder; }
    QLabel* itemText() const { return m_item; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* stopButton() const { return m_stop; }
    int steps() const { return m_nSteps; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool JobRuns() const;
    void Step();

    IMessageService& m_messages;
    JobRunner& m_jobs;
    JobHandle m_job;
    bool m_bEnded = false;
    bool m_bStopRequested = false;
    int m_nTotal = 0;
    int m_nSteps = 0;
    std::optional<engine::ItemHandle> m_lastMail;
    QLabel* m_folder;
    QLabel* m_item;
    QProgressBar* m_progress;
    QPushButton* m_stop;
};

}  // namespace velmarq::app
