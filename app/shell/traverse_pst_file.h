// "Select Outlook Mailbox": the user picks the damaged file (with the file dialog or by searching
// for it), presses Start, and watches the layout detection and the read pass; Stop ends the pass.
// When the pass has ended normally, the dialog closes and the command that opened it goes on
// with the index the pass filled.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

#include "app/jobs/job_runner.h"
#include "app/jobs/queued_scan_observer.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace velmarq::app {

class CMainFrame;
struct ReadPassResult;

// Picks a file to open; an empty path when the user cancelled.
using SourceFileChooser = std::function<QString(QWidget* parent)>;
// The one the dialog uses unless told otherwise: the file dialog, in the folder of the file chosen
// last or else the home folder, with the mailbox files' filters first and "All files" last.
QString ChooseSourceFileWithDialog(QWidget* parent);
// Its filters: PST and OST files together (the first, in force at the start), each alone, and
// all files; each matches its extensions in any case.
QStringList SourceFileNameFilters();
// Searches the disks for mailbox files; the chosen path, or nothing.
using SourceFileFinder = std::function<std::optional<QString>(QWidget* parent)>;

// The ".pst" or ".ost" test (the last four characters, letters in any case), the name without
// the extension, and the default output path ("/x/y.z.pst" gives "y.z" and "/x/y.z Repaired.pst";
// "/x/a.ost" gives "/x/a Repaired.pst").
struct SourceFileNames {
    std::string baseName;
    std::string outputPath;
};
std::optional<SourceFileNames> SourceFileNamesOf(const std::string& path,
                                                 const std::string& repairedWord);

class CTraversePstFile final : public QDialog, private ScanProgressView {
    Q_OBJECT

  public:
    CTraversePstFile(CMainFrame& frame, SourceFileChooser chooseFile, SourceFileFinder findFile);
    ~CTraversePstFile() override;

    // Takes a path found by the search as if it had been chosen in the file dialog.
    void SetSourceFile(const QString& path);

    // The controls, for the tests.
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* selectButton() const { return m_selectButton; }
    QPushButton* findButton() const { return m_findButton; }
    QLineEdit* pathEdit() const { return m_pathEdit; }
    QLabel* status(int which) const { return which == 0 ? m_status1045 : m_status1058; }
    QProgressBar* bar(int which) const { return which == 0 ? m_bar1025 : m_bar1052; }
    QLabel* heading() const { return m_heading; }
    bool readPassRunning() const { return m_pProgressThread.has_value(); }
    bool startMode() const { return m_bStartMode; }
    // The last read pass ended because the user stopped it.
    bool readPassStopped() const { return m_bReadPassStopped; }
    // The pass could not read the file (it said why): there is no "No record found." to add.
    bool readPassUnreadable() const { return m_bReadPassUnreadable; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // F1 opens the help page.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnBnClickedSelectFile();
    void OnBnClickedFindFile();
    void OnBnClickedStart();
    void StartScan();
    void StopScan();
    // The user's stop: the pass ends, the dialog stays for another Start.
    void StopAndStay(const std::string& abortTime);
    void StartReadPass();
    void OnReadPassEnded(JobHandle job, const std::optional<ReadPassResult>& result);
    void LogSourceFile();
    void ShowInstructions();
    void ShowRepairNotes();
    void SetStartLook(bool start);
    void ShowButtonLook();
    void SetStatusTexts();
    // Asks 128 about the running read pass; true on Yes.
    bool ConfirmStop();

    void ScanRange(platform::ProgressBar bar, int low, int high) override;
    void ScanPosition(platform::ProgressBar bar, int position) override;
    void ScanStatus(platform::ScanText text) override;
    void ScanShowExtra() override;

    CMainFrame& m_frame;
    SourceFileChooser m_chooseFile;
    SourceFileFinder m_findFile;

    QLabel* m_selectLabel = nullptr;        // 1047
    QLineEdit* m_pathEdit = nullptr;        // 1002
    QPushButton* m_selectButton = nullptr;  // 1006
    QPushButton* m_findButton = nullptr;    // 1072
    QPushButton* m_startButton = nullptr;   // 1019
    QLabel* m_status1045 = nullptr;
    QProgressBar* m_bar1025 = nullptr;
    QLabel* m_status1058 = nullptr;
    QProgressBar* m_bar1052 = nullptr;
    QLabel* m_heading = nullptr;  // 1175
    QLabel* m_line1173 = nullptr;
    QLabel* m_line1174 = nullptr;
    QLabel* m_line1176 = nullptr;
    QLabel* m_link1178 = nullptr;
    QLabel* m_line1177 = nullptr;

    bool m_bConfirmClose = true;
    bool m_bStartLook = true;   // the button shows Start, else Stop
    bool m_bButtonHot = false;  // the pointer is over it
    bool m_bStartMode = true;
    bool m_bAutoStart = false;
    bool m_bFileChosen = false;
    bool m_bDetectStopped = false;
    bool m_bReadPassStopped = false;
    bool m_bReadPassUnreadable = false;
    std::string m_closeStopTime;  // when a close stopped the pass, for the log's abort row
    int m_nDetectedKind = 0;
    std::string m_strSourcePath;
    std::optional<JobHandle> m_pProgressThread;  // the running read pass
    std::shared_ptr<platform::StopToken> m_stop;
    std::shared_ptr<QueuedScanObserver> m_observer;  // of the running pass
};

}  // namespace velmarq::app
