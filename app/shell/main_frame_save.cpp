// The frame's side of saving: the command that saves the recovered mailbox, the save of one
// selected mail, the two jobs that write them, and the result shown from each job's outcome.
#include <QUrl>

#include <system_error>

#include "app/common/res_text.h"
#include "app/filing/folder_tree.h"
#include "app/save/change_destination_dlg.h"
#include "app/save/partial_save.h"
#include "app/save/save_engine_sink.h"
#include "app/save/save_housekeeping.h"
#include "app/save/save_message_dlgs.h"
#include "app/save/save_msg_eml_dlg.h"
#include "app/save/save_pst_file_dlg.h"
#include "app/save/save_result_text.h"
#include "app/save/save_rules.h"
#include "app/scan/with_engine.h"
#include "app/shell/main_frame.h"
#include "app/shell/saved_folder_open.h"
#include "res/images.h"

namespace velmarq::app {
namespace {

// Apart from kClosedWithoutOk, these are string table ids passed to ResText for the messages shown
// when a save can't go ahead.
constexpr int kNoRecordFound = 109;
constexpr int kOutlookNotInstalled = 120;
constexpr int kProfilesNotRegistered = 123;
constexpr int kSessionNotRegistered = 124;
constexpr int kSelectFolderToSave = 183;
constexpr int kOutlookRunning = 219;
// This value is compared with m_nDialogResult after a destination dialog. Both save paths set that
// field to -1 before the dialog opens, so a 2 found afterwards was put there while it ran.
constexpr int kClosedWithoutOk = 2;

// The header labels of the RTF, HTML and PDF files, from the string table.
store::HeaderLabels SaveHeaderLabels() {
    store::HeaderLabels labels;
    labels.from = ResText(243).toStdString();
    labels.date = ResText(255).toStdString();
    labels.to = ResText(213).toStdString();
    labels.cc = ResText(104).toStdString();
    labels.subject = ResText(250).toStdString();
    labels.attachment = ResText(312).toStdString();
    return labels;
}

// Returns an owned copy of the resource bytes, so a save job carries its own logo.
std::vector<std::uint8_t> LogoBytes() {
    const std::span<const std::uint8_t> logo = res::LogoJpeg();
    return {logo.begin(), logo.end()};
}

// Gives nullopt for an empty path, a missing file, a directory or a failed size query. An empty
// regular file still yields 0, so callers that only test for a value count it as present. The
// error_code overloads keep file system errors from being thrown here.
std::optional<std::uint64_t> FileSize(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return size;
}

}  // namespace

// Prefers the implementation supplied in the options. Otherwise a platform one is created on first
// use and kept in m_ownHousekeeping, so later calls return the same object.
ISaveHousekeeping& CMainFrame::housekeeping() {
    if (m_options.saveHousekeeping)
        return *m_options.saveHousekeeping;
    if (!m_ownHousekeeping)
        m_ownHousekeeping = std::make_shared<PlatformSaveHousekeeping>(&m_app);
    return *m_ownHousekeeping;
}

engine::SaveStartTime CMainFrame::SaveStartNow() const {
    return m_options.saveClock ? m_options.saveClock() : engine::LocalSaveStartNow();
}

// Runs the checks in a fixed order and stops at the first that fails, so the user sees at most one
// message. Both the mailbox save and the one-mail save call this before asking for a destination;
// false means the reason has already been shown.
bool CMainFrame::PassSaveChecks() {
    ISaveHousekeeping& checks = housekeeping();
    if (checks.IsOutlookRunning()) {
        m_messages->ask(ResText(kOutlookRunning), kMessageInformation, true, false);
        return false;
    }
    if (!checks.CheckOutlookVersion(m_state)) {
        m_messages->ask(ResText(kOutlookNotInstalled), kMessageError, true, false);
        return false;
    }
    switch (checks.CheckMapiLibrary()) {
        case MapiLibraryCheck::Available:
            return true;
        case MapiLibraryCheck::ProfilesMissing:
            m_messages->ask(ResText(kProfilesNotRegistered), kMessageQuestion, true, false);
            return false;
        case MapiLibraryCheck::SessionMissing:
            m_messages->ask(ResText(kSessionNotRegistered), kMessageQuestion, true, false);
            return false;
    }
    // Reached only if CheckMapiLibrary returns a value outside the three cases; the save is then
    // refused without a message.
    return false;
}

// Goes through the guards, the environment checks, the destination choice and the size question
// before it builds a job. The job then runs under a progress dialog, and the result is shown once
// that dialog has returned.
void CMainFrame::OnSaveRepairedFile() {
    if (!m_folderTree)
        return;
    const int rootState = m_folderTree->CheckStates()[m_state.m_hTreeRoot];
    if (rootState != kChecked && rootState != kPartlyChecked) {
        m_messages->ask(ResText(kSelectFolderToSave), kMessageInformation, true, false);
        return;
    }
    m_state.m_bSkipAttachmentData = false;
    // m_bSaveJobRunning is raised and lowered by the handlers in StartSaveJob, so a second save
    // can't begin while one is under way.
    if (!m_state.m_bEnableSave || m_state.m_bSaveJobRunning)
        return;
    // No source kind: none was found, or no scan has run.
    if (m_state.m_nPstKind <= 0)
        return;
    const std::shared_ptr<pst::PstIndex> index = m_state.CurrentIndex();
    if (!index || index->empty()) {
        // With no records, the message appears only while a read pass is active; otherwise the
        // command ends silently.
        if (!m_state.m_bReadPassActive)
            return;
        m_messages->ask(ResText(kNoRecordFound), kMessageError, true, false);
        m_state.m_bAdvanceScan = false;
        return;
    }
    if (!PassSaveChecks())
        return;

    // Both fields are reset first so that a choice left from an earlier save can't be taken for
    // this dialog's answer.
    m_state.m_nDialogResult = m_state.m_nSaveFormat = -1;
    {
        CChangeDestinationPathDlg destination(m_state, m_options.chooseSaveFolder, this);
        destination.exec();
    }
    // From here on every return leaves no format behind for a later job.
    const int format = m_state.m_nSaveFormat;
    m_state.m_nSaveFormat = -1;
    // A closed dialog and a format below SAVE_ALL_PST both count as no choice, so nothing is
    // started.
    if (m_state.m_nDialogResult == kClosedWithoutOk || format < engine::SAVE_ALL_PST) {
        m_state.m_nDialogResult = -1;
        return;
    }
    std::error_code ec;
    const std::uintmax_t sourceSize = std::filesystem::file_size(m_state.m_strSourcePath, ec);
    // If the source size can't be read, the rule receives nullopt instead of the error value that
    // file_size returns.
    switch (OversizeCheckFor(format, m_state.m_bUnicodeOutput,
                             ec ? std::nullopt : std::optional<std::uint64_t>(sourceSize))) {
        case OversizeCheck::EndSilently:
            return;
        case OversizeCheck::Ask: {
            COversizePSTMsgDlg question(m_state, this);
            question.exec();
            if (!m_state.m_bOversizeContinue)
                return;
            break;
        }
        case OversizeCheck::None:
            break;
    }

    m_state.m_nDialogResult = -1;
    m_state.m_bPartialSelection = false;
    m_state.m_nPartialSaveTotal = 0;
    engine::SaveJob job;
    // One copy of the check states feeds both the item count and the selection snapshot, so the
    // progress total and the job describe the same folders.
    const FolderCheckStates states = m_folderTree->CheckStates();
    // Only a partly checked root fills partialSelection. With the root fully checked it stays
    // unset and the partial total stays 0.
    if (rootState == kPartlyChecked) {
        m_state.m_bPartialSelection = true;
        m_state.m_nPartialSaveTotal = CountPartialSaveItems(m_state.folders(), states);
        job.partialSelection = PartialSelectionSnapshot(m_state.folders(), states);
    }
    job.sourcePath = m_state.m_strSourcePath.string();
    job.scannedSource = m_state.ScannedSource();
    job.format = static_cast<engine::SaveFormat>(format);
    job.outputPath = m_state.m_strOutputPath;
    job.unicodeOutput = m_state.m_bUnicodeOutput;
    job.startTime = SaveStartNow();
    job.sessionOptions.wrapOutput = m_options.wrapSaveOutput;
    job.decodeWorkers = m_options.saveWorkers;
    // Labels and logo are filled in only for the mail file formats; a PST save leaves them at
    // their defaults.
    if (engine::IsMailFileSave(job.format)) {
        job.labels = SaveHeaderLabels();
        job.logoJpeg = LogoBytes();
    }
    // The format is put back into the shared state for the time of the job and cleared again after
    // the result is shown.
    m_state.m_nSaveFormat = format;
    const int total = SaveProgressTotal(m_state.m_bPartialSelection, m_state.m_nPartialSaveTotal,
                                        m_state.Counts());
    // The job's end handler writes the outcome here and this method reads it after the dialog
    // returns. Shared ownership keeps the slot valid for whichever of the two finishes last. It
    // stays empty if the job never started.
    auto result = std::make_shared<std::optional<engine::SaveJobResult>>();
    {
        CSavePstFileDlg progress(*m_messages, m_jobs, total, this);
        progress.Run([&] { return StartSaveJob(progress, job, result); });
    }
    // A completed save starts the next choice afresh; after a failed or stopped one the same
    // folders are there to be saved again.
    if (SaveClearsFolderChecks(*result ? std::optional((*result)->outcome) : std::nullopt))
        m_folderTree->ToggleCheck(m_state.m_hTreeRoot);
    ShowSaveResult(format, *result);
    m_state.m_nSaveFormat = -1;
}

// Returns nullopt when there is no index, and otherwise whatever the job runner gives. The job
// body works on captured copies and the shared index rather than on m_state, which only the start
// and end handlers touch.
std::optional<JobHandle> CMainFrame::StartSaveJob(
    CSavePstFileDlg& dialog, engine::SaveJob job,
    std::shared_ptr<std::optional<engine::SaveJobResult>> result) {
    const std::shared_ptr<pst::PstIndex> index = m_state.CurrentIndex();
    if (!index)
        return std::nullopt;
    const bool advance = m_state.m_bAdvanceScan;
    std::shared_ptr<engine::EngineSink> sink = std::make_shared<CSaveEngineSink>(&dialog);
    if (m_options.wrapEngineSink)
        sink = m_options.wrapEngineSink(std::move(sink));
    // The dialog may be gone when the job ends. The guarded pointer then reads null and the end
    // handler skips the call.
    QPointer<CSavePstFileDlg> target(&dialog);
    return m_jobs.Start<engine::SaveJobResult>(
        JobKind::Progress,
        [this] {
            OnJobStarted(JobKind::Progress);
            m_state.m_bSaveJobRunning = true;
            // While this is set, StartItemSave and the searched-mail preview refuse to start.
            m_state.m_bWorkerBusy = true;
        },
        [index, advance, job = std::move(job), sink](engine::JobControl& control) {
            return WithEngine(*index, advance, [&](auto engine, auto& typed) {
                return engine.RunSaveJob(*sink, typed, job, control);
            });
        },
        [this, target, result](JobHandle ended, std::optional<engine::SaveJobResult> outcome) {
            *result = std::move(outcome);
            // The busy flags are lowered before OnJobEnded and before the dialog is told, so both
            // already see the save as finished.
            m_state.m_bSaveJobRunning = false;
            m_state.m_bWorkerBusy = false;
            OnJobEnded(ended, JobKind::Progress);
            if (target)
                target->OnJobEnded();
        });
}

// A missing result, from a job that never started or ended without one, is shown as a failed save.
// PST saves get a message built from the file's size on disk, while other formats use the finished
// page of the mail file dialog.
void CMainFrame::ShowSaveResult(int format, const std::optional<engine::SaveJobResult>& result) {
    engine::SaveJobResult failed;
    failed.outcome = engine::SaveOutcome::Failed;
    const engine::SaveJobResult& outcome = result ? *result : failed;
    if (format == engine::SAVE_ALL_PST) {
        const SaveResultText text = PstSaveResult(outcome, FileSize(outcome.pstPath));
        // An error returns here, before the output path is updated, so a failed save doesn't
        // change where the next one starts.
        if (text.picture == kMessageError) {
            m_messages->ask(text.text, kMessageError, true, false);
            return;
        }
        // The path the job wrote is where the next save starts.
        if (!outcome.pstPath.empty() && FileSize(outcome.pstPath))
            m_state.m_strOutputPath = outcome.pstPath;
        CPstSaveMsgDlg message(text.text, text.picture, this);
        message.exec();
        return;
    }
    m_state.m_strRepairedFolder = outcome.repairedFolder;
    const bool holdsFile =
        !outcome.repairedFolder.empty() && FolderHoldsEntry(outcome.repairedFolder);
    CSaveMsgEmlDlg done(
        *m_messages, m_jobs,
        [this](const std::filesystem::path& folder) { return OpenSavedFolder(folder); }, this);
    done.RunDoneOnly(MailFilesSaveResult(outcome, holdsFile), outcome.repairedFolder);
}

// The folder is tested against the parent of the current output path: with /out/mail.pst as
// output, the destination is /out. Only a folder that passes is handed to the system's viewer.
FolderOpening CMainFrame::OpenSavedFolder(const std::filesystem::path& folder) {
    const std::filesystem::path destination = m_state.m_strOutputPath.parent_path();
    if (!IsSavedFolderToOpen(folder, destination))
        return FolderOpening::NotAFolder;
    // fromLocalFile treats the text as a plain path, so characters such as # or % in a folder name
    // aren't read as URL syntax.
    return OpenUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())))
               ? FolderOpening::Opened
               : FolderOpening::NoViewer;
}

// Saves one mail in the format given by the caller; the dialog here is asked only for the
// destination. A null item does nothing.
void CMainFrame::SaveSelectedItemAs(const ItemSummaryRecord* item, engine::SaveFormat format) {
    if (!item)
        return;
    m_state.m_bSkipAttachmentData = false;
    // Cleared up front, so the field stays empty unless the end handler in StartItemSave records a
    // written file.
    m_state.m_strRepairedFolder.clear();
    const bool checksPassed = PassSaveChecks();
    m_state.m_nDialogResult = -1;
    if (checksPassed) {
        CChangeDestPathDlg destination(m_state, m_options.chooseSaveFolder, this);
        destination.exec();
    }
    // Failed checks and a closed dialog share this exit, which leaves neither a dialog result nor
    // a format behind.
    if (!checksPassed || m_state.m_nDialogResult == kClosedWithoutOk) {
        m_state.m_nDialogResult = -1;
        m_state.m_nSaveFormat = -1;
        return;
    }
    m_state.m_nSaveFormat = format;
    engine::SelectedMailSave save;
    save.format = format;
    save.outputPath = m_state.m_strOutputPath;
    save.startTime = SaveStartNow();
    save.fileOptions.labels = SaveHeaderLabels();
    save.fileOptions.wrapOutput = m_options.wrapSaveOutput;
    save.logoJpeg = LogoBytes();
    CSaveMsgEmlDlg dialog(
        *m_messages, m_jobs,
        [this](const std::filesystem::path& folder) { return OpenSavedFolder(folder); }, this);
    dialog.Run([&] { return StartItemSave(dialog, item->nItemRef, save); });
    m_state.m_nSaveFormat = -1;
}

// Loads the mail through the engine with the save request attached, so reading and writing happen
// in one job. It refuses to start without an index or while another worker is busy.
std::optional<JobHandle> CMainFrame::StartItemSave(CSaveMsgEmlDlg& dialog, engine::ItemHandle item,
                                                   engine::SelectedMailSave save) {
    const std::shared_ptr<pst::PstIndex> index = m_state.CurrentIndex();
    if (!index || m_state.m_bWorkerBusy)
        return std::nullopt;
    const bool advance = m_state.m_bAdvanceScan;
    engine::SelectedMailJob load;
    load.sourcePath = m_state.m_strSourcePath.string();
    load.scannedSource = index->sourceIdentity();
    load.singleItemMode = false;
    load.tempRoot = m_options.tempRoot;
    load.save = std::move(save);
    load.wrapDecoder = m_options.wrapRepairDecoder;
    // The one-mail save reports nothing; the wrapper still sees it, as every job's sink.
    std::shared_ptr<engine::EngineSink> sink = std::make_shared<CSaveEngineSink>(nullptr);
    if (m_options.wrapEngineSink)
        sink = m_options.wrapEngineSink(std::move(sink));
    QPointer<CSaveMsgEmlDlg> target(&dialog);
    const auto job = m_jobs.Start<engine::SelectedMailResult>(
        JobKind::Item,
        [this] {
            OnJobStarted(JobKind::Item);
            // The tree is locked for the length of the job. The end handler unlocks it, and the
            // check after Start does so when no job was started.
            EnableFolderTree(false);
            m_state.m_bSingleItemMode = false;
            m_state.m_bWorkerBusy = true;
            m_state.m_bEnableReadingPane = false;
        },
        [index, advance, load, item, sink](engine::JobControl& control) {
            // The captured job is const inside this lambda and the control exists only once the
            // body runs, so a copy is made to carry the stop control.
            engine::SelectedMailJob withStop = load;
            withStop.control = &control;
            return WithEngine(*index, advance, [&](auto engine, auto& typed) {
                return engine.ProcessSelectedMail(*sink, typed, item, withStop);
            });
        },
        [this, target](JobHandle ended, std::optional<engine::SelectedMailResult> result) {
            m_state.m_bWorkerBusy = false;
            m_state.m_nSaveFormat = -1;
            OnJobEnded(ended, JobKind::Item);
            EnableFolderTree(true);
            std::filesystem::path folder;
            // The folder is passed on only when a file was really written; in every other case the
            // dialog receives an empty path along with the result text.
            if (result && result->saved && result->saved->file) {
                folder = result->saved->repairedFolder;
                m_state.m_strRepairedFolder = folder;
            }
            if (target)
                target->ShowFinished(OneMailSaveResult(result), folder);
        });
    if (!job)
        EnableFolderTree(true);
    return job;
}

}  // namespace velmarq::app
