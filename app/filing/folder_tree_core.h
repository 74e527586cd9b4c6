// What the folder tree does apart from drawing: the root, the folders with their icons and sorted
// places, their filing in the recovery state, the count texts, the check boxes, and when clicks and
// selections act. The tree's window and its stand-in both build on it.
#pragma once

#include <string_view>

#include "app/filing/folder_tree.h"
#include "app/filing/folder_tree_items.h"
#include "engine/core/engine_records.h"

namespace velmarq::app {

class RecoveryState;

// The node id of the Top of Personal Folders, where the standard folders live.
inline constexpr std::uint64_t kTopOfPersonalFoldersId = 0x8022;
// The node id the engine gives its "Lost&Found" folder.
inline constexpr std::uint64_t kLostFoundFolderId = 5;

// The standard folder names, each recognised once per load.
class StandardFolderNames {
  public:
    void Reset();
    // The icon of a standard name that is still pending, which it uses up; -1 for any other.
    int Recognise(std::string_view name);

  private:
    bool m_bInboxPending = true;
    bool m_bOutboxPending = true;
    bool m_bDeletedItemsPending = true;
    bool m_bSentItemsPending = true;
    bool m_bDraftsPending = true;
};

// The icon of an announced folder: by its kind for kinds 8 to 12, else by the standard names for a
// folder right under the Top of Personal Folders, else the plain folder.
int FolderIconFor(const engine::FolderAnnouncement& folder, StandardFolderNames& names);

// Files a new tree item in the recovery state: the folder list, the Lost&Found references and the
// per-kind list of its kind.
void FileFolder(RecoveryState& state, engine::TreeItem item, engine::TreeItem parentItem,
                const engine::FolderAnnouncement& folder);

class FolderTreeCore {
  public:
    explicit FolderTreeCore(IFolderTreeHost& host) : m_host(host) {}

    FolderTreeItems& items() { return m_items; }
    const FolderTreeItems& items() const { return m_items; }

    engine::TreeItem ResetFolderTree();
    // Inserts and files the folder; the caller then selects it.
    engine::TreeItem AddFolder(const engine::FolderAnnouncement& folder);
    void SetFolderCountText(engine::TreeItem item, std::string_view name, int count);

    // Clicks and selections act only once the tree is loaded and while no worker is busy.
    bool Interactive() const;
    // A new selection: the frame shows the folder's items.
    void OnSelchanged(engine::TreeItem item);

  private:
    IFolderTreeHost& m_host;
    FolderTreeItems m_items;
    StandardFolderNames m_names;
};

// The operations every folder tree shares over its core; a window adds the selection, the look and
// the widget.
class FolderTreeOperations : public IFolderTree {
  public:
    explicit FolderTreeOperations(IFolderTreeHost& host) : m_core(host) {}

    engine::TreeItem ResetFolderTree() override { return m_core.ResetFolderTree(); }
    // Adds and files the folder, then selects it.
    engine::TreeItem AddFolderItem(const engine::FolderAnnouncement& folder) override;
    void SetFolderCountText(engine::TreeItem item, std::string_view name, int count) override {
        m_core.SetFolderCountText(item, name, count);
    }
    void ToggleCheck(engine::TreeItem item) override { m_core.items().ToggleCheck(item); }
    FolderCheckStates CheckStates() const override { return m_core.items().CheckStates(); }
    void ClearFolderTree() override { m_core.items().Clear(); }

  protected:
    FolderTreeCore m_core;
};

}  // namespace velmarq::app
