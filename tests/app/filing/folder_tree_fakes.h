// What the folder tree tests share: a frame that records what the tree asks of it, and folders
// announced as the engine announces them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/filing/folder_tree.h"
#include "app/filing/recovery_state.h"
#include "engine/core/engine_records.h"
#include "pst/item/decoded_item.h"

namespace velmarq::app::testing {

class FakeTreeHost final : public IFolderTreeHost {
  public:
    RecoveryState& state() override { return m_state; }
    void ShowFolderItems(engine::TreeItem item) override { m_shown.push_back(item); }
    void ClearReadingPane() override { ++m_readingPaneCleared; }

    // Loaded and idle: clicks and selections act.
    void SetReady() {
        m_state.m_bRecoveredTreeReady = true;
        m_state.m_bWorkerBusy = false;
    }

    RecoveryState m_state;
    std::vector<engine::TreeItem> m_shown;
    int m_readingPaneCleared = 0;
};

// A folder announced under `parentItem`; the decoded parent id is the announced one unless given.
inline engine::FolderAnnouncement Folder(std::string name, std::uint64_t nodeId,
                                         std::uint64_t parentNodeId, engine::TreeItem parentItem,
                                         std::uint32_t kind = pst::ITEM_KIND_MAIL,
                                         std::int64_t decodedParentId = -1) {
    engine::FolderAnnouncement folder;
    folder.folder.szName = std::move(name);
    folder.folder.nNodeId = nodeId;
    folder.folder.nParentNodeId =
        decodedParentId < 0 ? parentNodeId : static_cast<std::uint64_t>(decodedParentId);
    folder.folder.nKind = kind;
    folder.parentNodeId = parentNodeId;
    folder.parentTreeItem = parentItem;
    return folder;
}

}  // namespace velmarq::app::testing
