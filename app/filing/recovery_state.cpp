/*
 * Keeps the folder list, with an id map and plain pointers into it, and reads the repair job's
 * counters. Folders come in through AddFolderNode, are looked up with FindFolder and leave
 * together in FreeFolderList, which ResetSessionState calls once the windows have let go of them.
 * Counts and LoadPercent depend on the job stored by SetRepairJob and give zeros or nothing
 * without one.
 */
#include "app/filing/recovery_state.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

#include "platform/mailbox_names.h"

namespace velmarq::app {
namespace {

// The state belongs to the GUI thread; a worker reaches it only through a call run there.
void AssertGuiThread() {
    // With no QCoreApplication there is no GUI thread to compare with, so the check passes.
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "RecoveryState", "changed outside the GUI thread");
}

}  // namespace

IndexSlot IndexSlotFor(int pstKind, bool advanceScan) {
    if (pstKind == 1)
        return advanceScan ? IndexSlot::TreeAnsi : IndexSlot::ScanAnsi;
    return advanceScan ? IndexSlot::TreeUnicode : IndexSlot::ScanUnicode;
}

std::shared_ptr<pst::PstIndex> RecoveryState::IndexIn(IndexSlot slot) const {
    switch (slot) {
        case IndexSlot::ScanAnsi:
            return m_scanIndexAnsi;
        case IndexSlot::TreeAnsi:
            return m_treeIndexAnsi;
        case IndexSlot::ScanUnicode:
            return m_scanIndexUnicode;
        case IndexSlot::TreeUnicode:
            return m_treeIndexUnicode;
    }
    return nullptr;
}

itemsintreeview& RecoveryState::AddFolderNode(engine::TreeItem hItem, engine::TreeItem hParentItem,
                                              std::string_view name, int folderType,
                                              std::uint64_t folderId, std::uint64_t parentId) {
    AssertGuiThread();
    // Growing a deque at its end leaves references to its elements valid, so pointers to earlier
    // folders still hold.
    itemsintreeview& folder = m_folderList.emplace_back();
    folder.hItem = hItem;
    folder.hParentItem = hParentItem;
    folder.name = std::string(platform::CutAtCharacter(name, kFolderNameBytes));
    folder.nNameLength = static_cast<int>(folder.name.size());
    folder.nItemType = FolderTypeFromEngine(folderType);
    folder.nFolderId = folderId;
    folder.nParentId = parentId;
    // try_emplace keeps an existing entry: a later folder with the same id joins the list, but
    // FindFolder still returns the first.
    m_foldersById.try_emplace(folderId, &folder);
    return folder;
}

itemsintreeview* RecoveryState::FindFolder(std::uint64_t folderId) const {
    const auto it = m_foldersById.find(folderId);
    return it == m_foldersById.end() ? nullptr : it->second;
}

void RecoveryState::FreeFolderList() {
    AssertGuiThread();
    // Pointers and map are cleared before the list that owns the folders, so none is left
    // dangling.
    m_pCurrentFolder = nullptr;
    m_pFirstInboxFolder = nullptr;
    m_pLostFoundFolder = nullptr;
    m_arrLostFoundFolders.clear();
    m_foldersById.clear();
    m_folderList.clear();
}

void RecoveryState::ApplyMailView(int mailView) {
    AssertGuiThread();
    if (mailView == 0) {
        m_nReadingPaneStyle = 50;
        m_nReadingPaneLayout = 0;
    } else if (mailView == 1) {
        m_nReadingPaneStyle = 49;
        m_nReadingPaneLayout = 1;
    }
}

void RecoveryState::SetRepairJob(std::shared_ptr<const engine::JobControl> job) {
    AssertGuiThread();
    m_repairJob = std::move(job);
}

KindCounts RecoveryState::Counts() const {
    KindCounts counts;
    if (!m_repairJob)
        return counts;
    // Each counter is loaded separately, so while the job runs the six values may not belong to
    // one moment.
    const engine::JobCounters& c = m_repairJob->counters;
    counts.m_nMailCount = c.mails.load();
    counts.m_nContactCount = c.contacts.load();
    counts.m_nCalendarCount = c.appointments.load();
    counts.m_nTaskCount = c.tasks.load();
    counts.m_nJournalCount = c.journals.load();
    counts.m_nNoteCount = c.notes.load();
    return counts;
}

std::optional<int> RecoveryState::LoadPercent() const {
    if (!m_repairJob)
        return std::nullopt;
    const std::uint64_t total = m_repairJob->counters.nodesToWalk.load();
    if (total == 0)
        return std::nullopt;
    // The cap keeps the result at 100 or less even if more nodes are walked than announced. The
    // division rounds down: 199 of 200 gives 99.
    const std::uint64_t walked = std::min(m_repairJob->counters.nodesWalked.load(), total);
    return static_cast<int>(walked * 100 / total);
}

void RecoveryState::ResetSessionState(const std::function<void()>& clearWindows) {
    AssertGuiThread();
    m_bRecoveredTreeReady = false;
    m_bSaveJobRunning = false;
    m_bEnableLogReport = false;
    m_bWorkerBusy = false;
    m_bCloseRequested = false;
    m_bEnableSave = false;
    m_bEnableFind = false;
    m_bEnableReadingPane = false;
    m_bTaskJournalPreviewOpen = false;
    m_bSingleItemMode = false;
    m_bNavPaneLocked = false;
    m_bUnicode4kPages = false;
    m_nSaveFormat = -1;
    // The one flag set to true here, although a new object starts with it false.
    m_bSkipAttachmentData = true;

    // What shows the folders goes before the folders: clearing a view or the tree can still read
    // (or signal about) the records it showed.
    if (clearWindows)
        clearWindows();

    m_nRepairedCount = 0;
    FreeFolderList();
    m_strTempProfile.clear();
    // Only this object's references are dropped; an index lives on while a job still holds its
    // own.
    m_scanIndexUnicode.reset();
    m_scanIndexAnsi.reset();
    m_treeIndexUnicode.reset();
    m_treeIndexAnsi.reset();
    // Kind 0 selects a Unicode slot, and both were just emptied, so CurrentIndex now gives null.
    m_nPstKind = 0;
    m_repairJob.reset();
    m_nProgressItemCount = 0;
    m_nSelectedRow = -1;
    m_arrCalendarFolders.clear();
    m_arrContactFolders.clear();
    m_arrTaskFolders.clear();
    m_arrNoteFolders.clear();
    m_arrJournalFolders.clear();
}

}  // namespace velmarq::app
