/*
 * Turns engine announcements into tree items: an icon is chosen, the item is inserted in sorted
 * place, and the folder is filed in the recovery state under the item number just given.
 * ResetFolderTree has to come first, since without a root the first folder added would land at the
 * top level and be taken for the root itself. Count texts and selections then work on those item
 * numbers, and selections reach the frame only while the tree is interactive.
 */
#include "app/filing/folder_tree_core.h"

#include <string>

#include "app/filing/item_filer.h"
#include "app/filing/recovery_state.h"
#include "pst/item/decoded_item.h"

namespace velmarq::app {

void StandardFolderNames::Reset() {
    m_bInboxPending = m_bOutboxPending = m_bDeletedItemsPending = true;
    m_bSentItemsPending = m_bDraftsPending = true;
}

int StandardFolderNames::Recognise(std::string_view name) {
    const struct {
        std::string_view name;
        // A reference, so that clearing it in the loop below uses up the member flag and not a
        // copy.
        bool& pending;
        int icon;
    } standard[] = {
        {"Inbox", m_bInboxPending, folder_icon::kInbox},
        {"Outbox", m_bOutboxPending, folder_icon::kOutbox},
        {"Sent Items", m_bSentItemsPending, folder_icon::kSentItems},
        {"Deleted Items", m_bDeletedItemsPending, folder_icon::kDeletedItems},
        {"Drafts", m_bDraftsPending, folder_icon::kDrafts},
    };
    for (const auto& entry : standard) {
        if (entry.pending && name == entry.name) {
            entry.pending = false;
            return entry.icon;
        }
    }
    return -1;
}

int FolderIconFor(const engine::FolderAnnouncement& folder, StandardFolderNames& names) {
    const std::uint32_t kind = folder.folder.nKind;
    // The kind decides before the name is looked at, so such a folder uses up no standard name.
    // Kind 10 gives 5 + (10 - 8) = 7, the journal icon.
    if (kind >= pst::ITEM_KIND_APPOINTMENT && kind <= pst::ITEM_KIND_TASK)
        return folder_icon::kCalendar + static_cast<int>(kind - pst::ITEM_KIND_APPOINTMENT);
    // An "Inbox" elsewhere gets the plain icon and leaves the name pending for the real one.
    if (folder.parentNodeId == kTopOfPersonalFoldersId) {
        const int icon = names.Recognise(folder.folder.szName);
        if (icon >= 0)
            return icon;
    }
    return folder_icon::kFolder;
}

void FileFolder(RecoveryState& state, engine::TreeItem item, engine::TreeItem parentItem,
                const engine::FolderAnnouncement& folder) {
    const pst::FolderMapNode& map = folder.folder;
    itemsintreeview& node = state.AddFolderNode(
        item, parentItem, map.szName, static_cast<int>(map.nKind), map.nNodeId, map.nParentNodeId);
    // The engine's own Lost&Found, and its "Lost&Found_%x" folders under it, where orphans whose
    // folder id is known are filed.
    NoteLostAndFoundFolder(state, node);

    // Kinds 8 to 12 in order: calendar, contacts, journal, notes, tasks.
    using PerKind = std::vector<OutlookShortcutBarFoldersDetails> RecoveryState::*;
    constexpr PerKind kPerKind[] = {
        &RecoveryState::m_arrCalendarFolders, &RecoveryState::m_arrContactFolders,
        &RecoveryState::m_arrJournalFolders, &RecoveryState::m_arrNoteFolders,
        &RecoveryState::m_arrTaskFolders};
    // The range test keeps the index within the five entries of kPerKind; folders of other kinds
    // go into no list here.
    if (map.nKind >= pst::ITEM_KIND_APPOINTMENT && map.nKind <= pst::ITEM_KIND_TASK)
        (state.*kPerKind[map.nKind - pst::ITEM_KIND_APPOINTMENT]).push_back({item, node.name});
}

engine::TreeItem FolderTreeCore::ResetFolderTree() {
    m_items.Clear();
    m_names.Reset();
    const engine::TreeItem root =
        m_items.Insert(0, m_host.state().m_strSourcePath.string(), folder_icon::kRoot);
    // Insert makes plain text, so the same text is set again for the bold. SetText copies its
    // argument before assigning, which makes passing the item's own text possible.
    m_items.SetText(root, m_items.Find(root)->text, true);
    return root;
}

engine::TreeItem FolderTreeCore::AddFolder(const engine::FolderAnnouncement& folder) {
    const int icon = FolderIconFor(folder, m_names);
    // Every folder sits under the root, also one announced without a parent item.
    const engine::TreeItem parent = folder.parentTreeItem ? folder.parentTreeItem : m_items.Root();
    const engine::TreeItem item = m_items.Insert(parent, folder.folder.szName, icon);
    // The parent actually taken: the root stands in for one the tree does not know.
    FileFolder(m_host.state(), item, m_items.Find(item)->parent, folder);
    return item;
}

void FolderTreeCore::SetFolderCountText(engine::TreeItem item, std::string_view name, int count) {
    // Only the shown text gets the count; the stored name, by which siblings are sorted, stays
    // without it.
    m_items.SetText(item, std::string(name) + " (" + std::to_string(count) + ")", true);
}

bool FolderTreeCore::Interactive() const {
    const RecoveryState& state = m_host.state();
    return state.m_bRecoveredTreeReady && !state.m_bWorkerBusy;
}

void FolderTreeCore::OnSelchanged(engine::TreeItem item) {
    if (!Interactive() || item == 0)
        return;
    m_host.state().m_bNavPaneLocked = true;
    m_host.ClearReadingPane();
    m_host.ShowFolderItems(item);
}

engine::TreeItem FolderTreeOperations::AddFolderItem(const engine::FolderAnnouncement& folder) {
    const engine::TreeItem item = m_core.AddFolder(folder);
    ExpandToRootAndSelect(item);
    return item;
}

}  // namespace velmarq::app
