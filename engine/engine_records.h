// The records the engine sends with its messages. Each is a value: the window copies what it keeps
// during the call and nothing in it points into the engine's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/item_handle.h"
#include "pst/item/folder_map.h"

namespace velmarq::engine {

// A tree item of the window's folder tree; 0 is none.
using TreeItem = std::uint64_t;

// A folder being announced: the map entry just pushed and where it goes in the tree.
struct FolderAnnouncement {
    pst::FolderMapNode folder;
    std::uint64_t parentNodeId = 0;  // 0 when the parent is not a known folder
    TreeItem parentTreeItem = 0;
    // The text the window adds to its log with this folder, if any. Travels here rather than in
    // window state so that a folder announced without a name cannot log a stale one.
    std::optional<std::string> logText;
};

// The folder whose items are being placed. No name: the item goes under "Lost&Found".
struct FolderStatusRecord {
    std::optional<std::string> folderName;  // UTF-8
};

// One listed item, as reported while the tree loads.
struct ItemDoneRecord {
    std::uint32_t kind = 0;
    std::optional<std::string> subject;  // UTF-8
    std::uint32_t attachmentCount = 0;   // attachments and embedded items, counted without files
    bool lostAndFound = false;           // placed under "Lost&Found": its folder is unknown
    ItemHandle item;
};

}  // namespace velmarq::engine
