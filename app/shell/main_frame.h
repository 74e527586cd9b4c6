// app/shell/ holds the application object, the main frame and its commands, the ribbon, the status
// bar, the looks, help, About, the licence, the instance lock, the mailbox selection dialog and
// main.cpp.
//
// The program's main window: the command bar, the status bar, the navigation pane at the left and
// the two-pane splitter showing one of the views; the commands and their enabled state; the view
// switch; showing a selected folder's items; Stop, Close and Exit with their questions.
#pragma once

#include <QMainWindow>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/file_type_icons.h"
#include "app/common/message_service.h"
#include "app/filing/folder_tree.h"
#include "app/filing/frame_engine_sink.h"
#include "app/filing/item_filer.h"
#include "app/filing/recovery_state.h"
#include "app/jobs/job_runner.h"
#include "app/jobs/wait_cursor.h"
#include "app/preview/preview_loader.h"
#include "app/shell/frame_splitter.h"
#include "app/shell/velmarq_app.h"
#include "app/shell/velmarq_doc.h"
#include "app/windows/preview_opener.h"
#include "app/windows/view_frame.h"
#include "app/windows/window_registry.h"
#include "engine/core/node_decoding.h"
#include "engine/core/save_job.h"
#include "engine/core/temp_attachment_files.h"
#include "engine/load/tree_load.h"
#include "engine/save/selected_mail_save.h"
#include "platform/scan_services.h"

class QAction;
class QActionGroup;
class QDockWidget;

namespace velmarq::app {

class CSaveMsgEmlDlg;
enum class FolderOpening;
class CSavePstFileDlg;
class IFrameRibbon;
class IFrameStatusBar;
class ISaveHousekeeping;
class IMailView;

struct MainFrameOptions {
    // Asks the questions; null: the real message dialogs over the frame.
    IMessageService* messages = nullptr;
    // Where the private temporary folder is made; empty: the user's default.
    std::filesystem::path tempRoot;
    // Leaves the event loop at the end of the exit sequence; null: QCoreApplication::exit.
    std::function<void(int)> quit;
    // Opens a web address; null: QDesktopServices::openUrl.
    std::function<bool(const QUrl&)> openUrl;
    // Picks the mailbox file; null: the file dialog.
    std::function<QString(QWidget*)> chooseSourceFile;
    // Searches the disks for mailbox files; null: the search dialog.
    std::function<std::optional<QString>(QWidget*)> findSourceFile;
    // Shows the summary at a repair's end (after an "Advance Scan"; after a stop); null: the
    // dialog.
    std::function<void(bool advanceScan, bool stopped, std::uint64_t notRead)> showSummary;
    // Put in front of the read pass's progress reports and of the decoder of the repair and of
    // the one-mail save, so that a test can hold either at a chosen point; null: nothing in
    // between.
    std::function<std::shared_ptr<platform::ScanObserver>(std::shared_ptr<platform::ScanObserver>)>
        wrapReadPassObserver;
    std::function<std::shared_ptr<platform::ScanObserver>(std::shared_ptr<platform::ScanObserver>)>
        wrapDetectionObserver;
    engine::NodeDecodingWrapper wrapRepairDecoder;
    // Put in front of the frame's side of the engine's reports in every job, so that a
    // measurement can count and time them; null: the engine reports to the frame directly.
    std::function<std::shared_ptr<engine::EngineSink>(std::shared_ptr<engine::EngineSink>)>
        wrapEngineSink;
    // The checks before a save; null: PlatformSaveHousekeeping over the program's settings.
    ISaveHousekeeping* saveHousekeeping = nullptr;
    // Asks for a save's destination folder under a title; null: ChooseSaveFolder.
    std::function<QString(QWidget*, const QString&)> chooseSaveFolder;
    // The save's start time, which names its dated folder; null: the local time now.
    std::function<engine::SaveStartTime()> saveClock;
    // Put in front of every file a save writes (tests plant failures); null: nothing between.
    store::OutputWrap wrapSaveOutput;
    // The threads a save decodes and writes files with: 0 for one per core, 1 for the save's own
    // thread alone (tests that count files as they are begun).
    unsigned saveWorkers = 0;
};

class CMainFrame final : public QMainWindow,
                         public IMainFrameStartup,
                         public IFolderTreeHost,
                         public IViewFrame,
                         public IPreviewLoader,
                         public IPreviewOpener,
                         private IEngineHandlers {
    Q_OBJECT

  public:
    explicit CMainFrame(CVelmarqApp& app, MainFrameOptions options = {});
    ~CMainFrame() override;

    // Builds the bars, the dock and the client area; false when a part could not be made.
    bool Create();

    QWidget* window() override { return this; }
    RecoveryState& state() override { return m_state; }
    AppSettings& settings() override;
    const IFolderTree* folderTree() const { return m_folderTree; }
    void OnOpenFile() override;
    void OnAdvanceScan();
    // The log's rows of a scan's start, and of a scan the user stopped.
    void LogScanStart(const std::string& path, const std::string& sizeText,
                      const std::string& timeText);
    void LogAbort(const std::string& timeText);

    JobRunner& jobs() override { return m_jobs; }
    const MainFrameOptions& options() const { return m_options; }
    IMessageService& messages() override { return *m_messages; }
    bool OpenUrl(const QUrl& url) override;
    // The command with that id, or null.
    QAction* command(int id) const;
    IFrameView* frameWindow(int id) const override;
    IFrameSplitter* splitter() const { return m_splitter; }
    INavigationPane* navigationPane() const { return m_navigationPane; }
    IFrameRibbon* ribbon() const { return m_ribbon; }
    QDockWidget* navigationDock() const { return m_navigationDock; }
    // Attachments' icons by file type, made once at the start.
    const FileTypeIcons& fileTypeIcons() const override { return m_fileTypeIcons; }
    // Why the temporary folder cannot be used; empty when it can.
    const std::string& tempFolderError() const { return m_tempFolderError; }

    // Starts a job with the frame's start and end: while it runs the commands that need the file
    // are off and the kind's running flag is set; at its end the flags come back, its open
    // questions close, `end` runs, and a close asked for meanwhile goes on.
    template <class R>
    std::optional<JobHandle> StartJob(JobKind kind, std::function<R(engine::JobControl&)> body,
                                      std::function<void(JobHandle, std::optional<R>)> end = {});

    // The commands' enabled state from the state's flags; called after every change of them.
    void RefreshCommands();
    void SwitchView(int view);
    void OnSwitchReadingPane();
    // True refuses a page change of the navigation pane.
    bool OnChangingActiveTab() const override;
    void OnChangeActiveTab(int tabId) override;
    void ActivateNavigationTab(int index);
    void ShowFolderItems(engine::TreeItem item) override;
    void ClearReadingPane() override;
    // Plain text in the reading pane, as a row of a kind other than mail shows.
    void ShowReadingPaneText(const QString& text);
    // Loads the row's mail into the reading pane, or shows another kind's text there.
    void LoadSelectedItem(const MailItemSummary* row) override;
    void SaveSelectedItemAs(const ItemSummaryRecord* item, engine::SaveFormat format) override;
    // Saves the recovered mailbox, or the checked folders, as a PST or as files.
    void OnSaveRepairedFile();
    // An attachment file of the mail shown, handed to another program: it stays until exit
    // instead of going with the next mail. False when it is not one of the mail's files.
    bool KeepShownAttachment(const std::filesystem::path& file) override;
    void SelectStartFolder();
    void OnApplicationLook(int look);
    void ShowProgressPanes(bool show);
    // The reset before a new scan (no job may run): the windows are emptied before the folders
    // they show are freed.
    void ResetSessionState();

    // Shows the log in its window, modally.
    void OnViewLogReport();
    // "Find Message": the search dialog, run modally while no job runs.
    void OnFindMessage();
    void OnStop();
    void OnAppExit();
    // The window's close, asked by the close box or posted by a job's end.
    void OnClose();
    // Runs the update wizard; after a verified download that the user finished with, hands the
    // file to the desktop and ends the program when the desktop took it.
    void OnUpdateWizard();
    // The update wizard while it runs.
    QDialog* updateSheet() const { return m_pUpdateSheet; }

    // The preview dialogs' loaders (in main_frame_preview.cpp).
    bool StartPreviewTasksJournalThread(engine::ItemHandle item, ItemPreviewEnd ended) override;
    bool StartPreviewSearchedItemThread(engine::ItemHandle item, MailPreviewEnd ended) override;
    bool KeepPreviewAttachment(const std::filesystem::path& file) override;
    // The preview dialogs, run modally over the frame.
    void OpenAppointmentPreview(engine::ItemHandle item) override;
    void OpenTaskJournalPreview(engine::ItemHandle item) override;
    void OpenMessagePreview(const ItemSummaryRecord& hit) override;
    IPreviewOpener& previews() override { return *this; }
    CVelmarqDoc* document() override { return &m_document; }
    // The planner options to the calendar view and the month calendar.
    void ApplyPlannerOptions() override;
    void OnCalendarChanged() override;
    // The running loaders, none once their ends have run.
    const std::optional<JobHandle>& taskPreviewThread() const { return m_pTaskPreviewThread; }
    const std::optional<JobHandle>& searchPreviewThread() const { return m_pSearchPreviewThread; }

    // No menu of the bars and docks.
    QMenu* createPopupMenu() override { return nullptr; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void CreateCommands();
    void CreateCalendarCommands();
    // The layout buttons' marks and the enabled state of "Today" and "Go to Date".
    void RefreshCalendarCommands();
    bool CreateClient();
    void OnJobStarted(JobKind kind);
    void OnJobEnded(JobHandle job, JobKind kind);
    void RestoreEnableFlags();
    // The progress or item job that Stop, Close and Exit deal with, if one runs.
    std::optional<JobHandle> StoppableJob() const;
    void RunExitSequence();
    void HandOverUpdate(const QString& path);
    void ClearWindows();
    void ApplyInitialSplit();
    void FitToScreenWithoutWindowManager();
    void OpenLink(const std::string& address);
    void ShowHelpTopics();
    // The selection dialog, then the repair of what its read pass found.
    void RunMailboxSelection();
    void StartRepairJob();
    // The frame's side of the engine's reports for one job, behind the options' wrapper.
    std::shared_ptr<engine::EngineSink> MakeEngineSink();
    // How a load ended: its outcome, and the system's cause when a read of the source failed.
    struct LoadEnding {
        engine::TreeLoadOutcome outcome = engine::TreeLoadOutcome::Stopped;
        std::string readFailure;
        std::uint64_t notRead = 0;  // item nodes that did not decode
    };
    void OnRepairJobEnded(JobHandle job, const LoadEnding& ending);
    void EndProgressJob();
    void SetWaitCursor(bool on);
    void OnRepairComplete(bool showSavePane);
    void OnScanFinished();
    void ShowFolderCount(const std::optional<FolderCountText>& count);
    void OnPreviewLoaderEnded();
    void RunPreviewDialog(QDialog* dialog, QPointer<QWidget>& guard);
    void KeepPreviewFiles(std::optional<engine::TempAttachmentFiles> files);

    // The engine's reports, on the GUI thread.
    engine::TreeItem OnResetFolderTree() override;
    engine::TreeItem OnAddFolder(const engine::FolderAnnouncement& folder) override;
    void OnSetFolderStatus(const engine::FolderStatusRecord& status) override;
    void OnSelectFolder(engine::TreeItem folder) override;
    void OnClearScanList() override;
    void OnMailItemFound(const engine::ItemRowRecord& row) override;
    void OnItemRepaired(const engine::ItemDoneRecord& item) override;
    void OnSpecialItemFound(const engine::SpecialItemRowRecord& row) override;
    void OnItemCounted() override;
    void OnResetProgress() override;
    void OnShowMailItem(const engine::ItemContentRecord& content) override;
    void OnShowAppointment(const engine::AppointmentPreviewRecord& preview) override;
    void OnShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) override;
    // Lists a mail folder's rows in the mail view under the progress window.
    void RunMailFill(IMailView* view, int rowCount);
    void OnEndMailRows();
    void EnableFolderTree(bool enable);

    // The save (in main_frame_save.cpp).
    ISaveHousekeeping& housekeeping();
    bool PassSaveChecks();
    engine::SaveStartTime SaveStartNow() const;
    std::optional<JobHandle> StartSaveJob(
        CSavePstFileDlg& dialog, engine::SaveJob job,
        std::shared_ptr<std::optional<engine::SaveJobResult>> result);
    std::optional<JobHandle> StartItemSave(CSaveMsgEmlDlg& dialog, engine::ItemHandle item,
                                           engine::SelectedMailSave save);
    void ShowSaveResult(int format, const std::optional<engine::SaveJobResult>& result);
    FolderOpening OpenSavedFolder(const std::filesystem::path& folder);

    CVelmarqApp& m_app;
    MainFrameOptions m_options;
    std::unique_ptr<IMessageService> m_ownMessages;
    IMessageService* m_messages = nullptr;
    RecoveryState m_state;
    CVelmarqDoc m_document;
    JobRunner m_jobs;
    std::map<int, QAction*> m_commands;
    QActionGroup* m_looks = nullptr;
    IFrameRibbon* m_ribbon = nullptr;
    IFrameStatusBar* m_statusBar = nullptr;
    QDockWidget* m_navigationDock = nullptr;
    INavigationPane* m_navigationPane = nullptr;
    IFrameSplitter* m_splitter = nullptr;
    std::array<IFrameView*, kFrameWindowCount> m_windows{};
    FileTypeIcons m_fileTypeIcons;
    IFolderTree* m_folderTree = nullptr;
    ItemFiler m_filer{m_state};
    // The index the running repair or item job reads; the handlers resolve its items in it.
    std::shared_ptr<pst::PstIndex> m_jobIndex;
    // The attachment files of the mail shown in the reading pane.
    std::optional<engine::TempAttachmentFiles> m_shownAttachments;
    // The running preview loaders.
    std::optional<JobHandle> m_pTaskPreviewThread;
    std::optional<JobHandle> m_pSearchPreviewThread;
    // The attachment files of the previews shown this session.
    std::vector<engine::TempAttachmentFiles> m_previewAttachments;
    WaitCursorHold m_waitCursor;
    std::string m_tempFolderError;
    bool m_bInitialSplitPending = true;
    bool m_bExiting = false;
    std::shared_ptr<ISaveHousekeeping> m_ownHousekeeping;
    QPointer<QDialog> m_pUpdateSheet;
};

template <class R>
std::optional<JobHandle> CMainFrame::StartJob(
    JobKind kind, std::function<R(engine::JobControl&)> body,
    std::function<void(JobHandle, std::optional<R>)> end) {
    return m_jobs.Start<R>(
        kind, [this, kind] { OnJobStarted(kind); }, std::move(body),
        [this, kind, end = std::move(end)](JobHandle job, std::optional<R> result) {
            OnJobEnded(job, kind);
            if (end)
                end(job, std::move(result));
        });
}

}  // namespace velmarq::app
