// The one-mail save's dialog, also the result of a save of every mail as files: a waiting text
// while the mail is saved, then what happened, with the link "View saved Message" when the dated
// folder holds a file, and "OK". The close button asks first while the job runs.
#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/jobs/job_runner.h"
#include "app/save/save_result_text.h"

class QLabel;
class QPushButton;

namespace velmarq::app {

class IMessageService;

// What became of the link's folder: shown, no longer a folder where the save put it (moved or
// deleted since), or no program on the desktop shows folders.
enum class FolderOpening { Opened, NotAFolder, NoViewer };

// Opens a folder in the desktop's file manager.
using OpenFolderFn = std::function<FolderOpening(const std::filesystem::path& folder)>;

class CSaveMsgEmlDlg final : public QDialog {
    Q_OBJECT

  public:
    CSaveMsgEmlDlg(IMessageService& messages, JobRunner& jobs, OpenFolderFn openFolder,
                   QWidget* parent = nullptr);

    // Starts the save with `start` and waits, showing the wait text, until its end calls
    // ShowFinished and the user closes the dialog; returns at once when the job was refused.
    void Run(const std::function<std::optional<JobHandle>()>& start);
    // The done-only form: the finished state at once, no job.
    void RunDoneOnly(const SaveResultText& result, const std::filesystem::path& folder);

    // The job's end: what happened, and the folder the link opens.
    void ShowFinished(const SaveResultText& result, const std::filesystem::path& folder);
    // The link: opens the folder and closes the dialog; when the folder cannot be shown, the
    // dialog stays and says why, naming the folder.
    void OnClickedOpenFolder();

    QLabel* waitText() const { return m_wait; }
    QLabel* resultText() const { return m_result; }
    QLabel* picture() const { return m_picture; }
    QLabel* link() const { return m_link; }
    QPushButton* okButton() const { return m_ok; }
    bool finished() const { return m_bFinished; }

    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool JobRuns() const;
    void FitHeight();

    IMessageService& m_messages;
    JobRunner& m_jobs;
    OpenFolderFn m_openFolder;
    JobHandle m_job;
    bool m_bFinished = false;
    bool m_bStopRequested = false;
    std::filesystem::path m_folder;
    QLabel* m_wait;
    QLabel* m_picture;
    QLabel* m_result;
    QLabel* m_link;
    QPushButton* m_ok;
};

}  // namespace velmarq::app
