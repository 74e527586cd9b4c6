// The frame's side of a repair and of one item's load: the jobs that run the engine, and the
// handlers of the engine's reports, which file what it found and show it.
#include <QTimer>

#include <ctime>

#include "app/common/res_text.h"
#include "app/common/size_and_time_texts.h"
#include "app/common/start_stop_dlg.h"
#include "app/filing/folder_tree.h"
#include "app/filing/frame_engine_sink.h"
#include "app/log/log_report.h"
#include "app/scan/read_pass.h"
#include "app/scan/recovery_summary_dlg.h"
#include "app/scan/with_engine.h"
#include "app/shell/frame_bars.h"
#include "app/shell/main_frame.h"
#include "app/windows/item_show.h"
#include "app/windows/scan_list.h"
#include "engine/recovery_engine.h"

namespace velmarq::app {
namespace {

constexpr int kFolderStatusText = 113;
constexpr int kLostFoundStatusText = 152;

}  // namespace

// ---- The repair job ----

std::shared_ptr<engine::EngineSink> CMainFrame::MakeEngineSink() {
    std::shared_ptr<engine::EngineSink> sink =
        std::make_shared<CFrameEngineSink>(static_cast<IEngineHandlers&>(*this));
    return m_options.wrapEngineSink ? m_options.wrapEngineSink(std::move(sink)) : sink;
}

void CMainFrame::StartRepairJob() {
    const std::shared_ptr<pst::PstIndex> index = m_state.CurrentIndex();
    if (!index)
        return;
    const bool advance = m_state.m_bAdvanceScan;
    const engine::TreeLoadJob load{.sourcePath = m_state.m_strSourcePath.string(),
                                   .scannedSource = index->sourceIdentity()};
    const std::shared_ptr<engine::EngineSink> sink = MakeEngineSink();
    const engine::NodeDecodingWrapper wrap = m_options.wrapRepairDecoder;
    m_jobIndex = index;
    const auto job = m_jobs.Start<LoadEnding>(
        JobKind::Progress,
        [this] {
            OnJobStarted(JobKind::Progress);
            m_state.m_bWorkerBusy = true;
            m_state.m_bSaveJobRunning = false;
            SetWaitCursor(true);
        },
        [index, advance, load, sink, wrap](engine::JobControl& control) {
            const engine::TreeLoadOutcome outcome =
                WithEngine(*index, advance, [&](auto engine, auto& typed) {
                    return engine.LoadRecoveredTree(*sink, typed, load, control, wrap);
                });
            return LoadEnding{outcome, control.sourceReadFailure, control.counters.failed.load()};
        },
        [this](JobHandle ended, std::optional<LoadEnding> ending) {
            OnRepairJobEnded(ended, ending.value_or(LoadEnding{}));
        });
    if (job)
        m_state.SetRepairJob(m_jobs.Control(*job));
    else
        m_jobIndex.reset();
}

void CMainFrame::OnRepairJobEnded(JobHandle job, const LoadEnding& ending) {
    const engine::TreeLoadOutcome outcome = ending.outcome;
    m_jobIndex.reset();
    // The stop question about this job has no point left.
    m_messages->CloseQuestionsOf(job.id);
    OnRepairComplete(true);
    m_state.m_strScanTime = LongTimeText(std::time(nullptr));
    const bool stopped = outcome == engine::TreeLoadOutcome::Stopped;
    // A stopped load ends its log with the abort and its time: it did not complete.
    if (stopped) {
        LogAbort(m_state.m_strScanTime);
    } else {
        // Folders logged "Repaired" may have lost items: the log says how many.
        if (ending.notRead > 0)
            AddLogNotReadEntry(m_app.m_arrLogInfo, ending.notRead);
        AddLogSummary(m_app.m_arrLogInfo, QString(), QString(),
                      QString::fromStdString(m_state.m_strScanTime), m_state.m_nRepairedCount);
    }
    m_state.m_nSaveFormat = -1;
    if (m_state.m_bCloseRequested) {
        // Leaving: no summary and no first folder, but nothing left asking to stop or greyed.
        EndProgressJob();
        EnableFolderTree(true);
        SetWaitCursor(false);
        QTimer::singleShot(0, this, [this] { OnClose(); });
        return;
    }
    OnScanFinished();
    SetWaitCursor(false);
    if (outcome == engine::TreeLoadOutcome::SourceUnreadable) {
        // Nothing was read: a summary saying the scan completed would be wrong.
        m_messages->ask(ResText(110), 4, true, false);
    } else if (outcome == engine::TreeLoadOutcome::ReadFailed) {
        // The list holds only what was read before the failure: the user must know it is short.
        m_messages->ask(
            ResTextWith(kSourceReadFailedText, QString::fromStdString(ending.readFailure)), 4, true,
            false);
    } else if (m_options.showSummary) {
        m_options.showSummary(m_state.m_bAdvanceScan, stopped, ending.notRead);
    } else {
        CRecoverySummaryDlg summary(m_state.m_bAdvanceScan, stopped, ending.notRead, this);
        summary.exec();
    }
    EndProgressJob();
    if (m_state.m_bCloseRequested)
        QTimer::singleShot(0, this, [this] { OnClose(); });
    EnableFolderTree(true);
}

void CMainFrame::EndProgressJob() {
    m_state.m_bWorkerBusy = false;
    m_state.m_bScanRunning = false;
    RestoreEnableFlags();
}

void CMainFrame::SetWaitCursor(bool on) {
    m_waitCursor.Set(on);
}

// ---- One item loaded for the reading pane ----

void CMainFrame::LoadSelectedItem(const MailItemSummary* row) {
    if (!row || m_state.m_bWorkerBusy || m_state.m_bItemThreadRunning)
        return;
    if (row->nKind != 1) {
        if (row->strText.empty())
            return;
        ClearReadingPane();
        ShowReadingPaneText(QString::fromStdString(row->strText));
        return;
    }
    const std::shared_ptr<pst::PstIndex> index = m_state.CurrentIndex();
    // A row of an older scan names no node of this index: nothing to load.
    if (!index || !engine::ResolveItemHandle(*index, row->nItemRef))
        return;
    m_state.m_bSkipAttachmentData = false;
    ClearReadingPane();
    // The files of the mail shown before go now; the folder stays.
    m_shownAttachments.reset();
    const bool advance = m_state.m_bAdvanceScan;
    engine::SelectedMailJob load;
    load.sourcePath = m_state.m_strSourcePath.string();
    load.scannedSource = index->sourceIdentity();
    load.singleItemMode = true;
    load.tempRoot = m_options.tempRoot;
    const engine::ItemHandle item = row->nItemRef;
    const std::shared_ptr<engine::EngineSink> sink = MakeEngineSink();
    m_state.m_nSaveFormat = -1;
    m_state.m_nSelectedRow = -1;
    const auto job = m_jobs.Start<engine::SelectedMailResult>(
        JobKind::Item,
        [this] {
            OnJobStarted(JobKind::Item);
            EnableFolderTree(false);
            m_state.m_bSingleItemMode = true;
            m_state.m_bWorkerBusy = true;
            m_state.m_bSaveJobRunning = false;
            SetWaitCursor(true);
        },
        [index, advance, load, item, sink](engine::JobControl&) {
            return WithEngine(*index, advance, [&](auto engine, auto& typed) {
                return engine.ProcessSelectedMail(*sink, typed, item, load);
            });
        },
        [this](JobHandle ended, std::optional<engine::SelectedMailResult> result) {
            if (result && result->attachmentFiles)
                m_shownAttachments = std::move(result->attachmentFiles);
            // The pane says why it stays empty: what was read is not the mail.
            if (result && result->outcome == engine::SelectedMailOutcome::SourceReadFailed)
                ShowReadingPaneText(ResTextWith(kSourceReadFailedText,
                                                QString::fromStdString(result->readFailure)));
            m_state.m_bWorkerBusy = false;
            m_state.m_nSaveFormat = -1;
            OnJobEnded(ended, JobKind::Item);
            SetWaitCursor(false);
            EnableFolderTree(true);
        });
    if (!job)
        EnableFolderTree(true);
}

bool CMainFrame::KeepShownAttachment(const std::filesystem::path& file) {
    // The exit deletes the whole temporary folder, kept files with it.
    return m_shownAttachments && m_shownAttachments->Keep(file);
}

// ---- The engine's reports ----

engine::TreeItem CMainFrame::OnResetFolderTree() {
    m_state.m_hTreeRoot = m_folderTree ? m_folderTree->ResetFolderTree() : 0;
    return m_state.m_hTreeRoot;
}

engine::TreeItem CMainFrame::OnAddFolder(const engine::FolderAnnouncement& folder) {
    const engine::TreeItem item = m_folderTree ? m_folderTree->AddFolderItem(folder) : 0;
    if (folder.logText) {
        ++m_state.m_nRepairedCount;
        AddLogFolderEntry(m_app.m_arrLogInfo, *folder.logText);
    }
    return item;
}

void CMainFrame::OnSetFolderStatus(const engine::FolderStatusRecord& status) {
    QString text;
    if (status.folderName)
        text = ResTextWith(kFolderStatusText, QString::fromStdString(*status.folderName));
    else
        text = ResText(kLostFoundStatusText).replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (m_statusBar)
        m_statusBar->SetFolderText(text);
}

void CMainFrame::OnSelectFolder(engine::TreeItem folder) {
    if (m_folderTree)
        m_folderTree->ExpandToRootAndSelect(folder);
}

void CMainFrame::OnClearScanList() {
    if (IScanList* list = AsScanList(m_windows[kScanListWindow]))
        list->ClearScanList();
}

void CMainFrame::ShowFolderCount(const std::optional<FolderCountText>& count) {
    if (count && m_folderTree)
        m_folderTree->SetFolderCountText(count->hItem, count->name, count->count);
}

void CMainFrame::OnMailItemFound(const engine::ItemRowRecord& row) {
    const MailFiled filed = m_filer.FileMail(m_jobIndex.get(), row);
    if (IScanList* list = AsScanList(m_windows[kScanListWindow]))
        list->AddScanListRow(filed.scanListRow);
    ShowFolderCount(filed.folderCount);
}

void CMainFrame::OnSpecialItemFound(const engine::SpecialItemRowRecord& row) {
    ShowFolderCount(m_filer.FileSpecialItem(m_jobIndex.get(), row));
}

void CMainFrame::OnItemRepaired(const engine::ItemDoneRecord& item) {
    const ItemListed listed = m_filer.ListItem(item);
    if (listed.scanListRow) {
        if (IScanList* list = AsScanList(m_windows[kScanListWindow]))
            list->AddScanListRow(*listed.scanListRow);
    }
    AddLogItemEntry(m_app.m_arrLogInfo, QString::fromStdString(listed.logText.value_or("")),
                    listed.logAttachments, static_cast<int>(listed.logKind));
    if (!listed.progress || !m_statusBar)
        return;
    m_state.m_nProgressItemCount = listed.progress->nextCount;
    if (listed.progress->showPanes)
        ShowProgressPanes(true);
    if (listed.progress->position)
        m_statusBar->SetProgress(*listed.progress->position);
}

void CMainFrame::OnItemCounted() {
    if (CaptionsDue(m_state.Counts()) && m_navigationPane)
        m_navigationPane->UpdatePageCaptions();
}

void CMainFrame::OnResetProgress() {
    if (m_statusBar) {
        m_statusBar->SetFolderText(QString());
        // The load has walked what it was going to: the bar shows how far, its end unless stopped.
        if (const auto percent = m_state.LoadPercent())
            m_statusBar->SetProgress(*percent);
    }
    ShowProgressPanes(false);
    // The load has ended: the tree can be used as soon as the job's end has run.
    m_state.m_bRecoveredTreeReady = true;
    m_state.m_bWorkerBusy = false;
}

void CMainFrame::OnShowMailItem(const engine::ItemContentRecord& content) {
    QWidget* target = m_state.m_nSelectedRow > -1 ? m_state.m_hSearchPreviewDlg.data()
                                                  : m_state.m_hReadingPane.data();
    if (IItemShow* show = ItemShowOf(target))
        show->ShowMailItem(content);
}

void CMainFrame::OnShowAppointment(const engine::AppointmentPreviewRecord& preview) {
    if (IItemShow* show = ItemShowOf(m_state.m_hCalendarPreviewDlg))
        show->ShowAppointment(preview);
}

void CMainFrame::OnShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) {
    if (IItemShow* show = ItemShowOf(m_state.m_hTaskJournalPreviewDlg))
        show->ShowTaskJournal(preview);
}

// ---- The ends of a repair ----

void CMainFrame::OnRepairComplete(bool showSavePane) {
    if (m_navigationPane)
        m_navigationPane->UpdatePageCaptions();
    if (showSavePane && m_statusBar)
        m_statusBar->ShowSavePane(true);
}

void CMainFrame::OnScanFinished() {
    SelectStartFolder();
}

void CMainFrame::SelectStartFolder() {
    m_state.m_nSelectedRow = -1;
    m_state.m_nSaveFormat = -1;
    OnClearScanList();
    if (m_state.m_pFirstInboxFolder)
        OnSelectFolder(m_state.m_pFirstInboxFolder->hItem);
    else if (m_folderTree)
        m_folderTree->ExpandToRootAndSelect(m_state.m_hTreeRoot);
}

void CMainFrame::EnableFolderTree(bool enable) {
    if (m_folderTree)
        m_folderTree->EnableFolderTree(enable);
}

void CMainFrame::ShowReadingPaneText(const QString& text) {
    engine::ItemContentRecord content;
    content.strText = text.toStdString();
    if (IItemShow* pane = ItemShowOf(m_state.m_hReadingPane))
        pane->ShowMailItem(content);
}

void CMainFrame::ClearReadingPane() {
    if (IItemShow* pane = ItemShowOf(m_state.m_hReadingPane))
        pane->ClearItem();
    // The shown mail's files go with it; the ones handed to another program stay until exit.
    m_shownAttachments.reset();
}

}  // namespace velmarq::app
