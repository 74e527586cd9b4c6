// The recovered folders, in the order the tree loader met them, for the folder tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::pst {

struct FolderMapNode {
    std::uint64_t nNodeId = 0;        // 32-bit values in ANSI files
    std::uint64_t nParentNodeId = 0;  // the same
    std::string szName;               // UTF-8, at most kMaxFolderNameBytes
    std::uint64_t hTreeItem = 0;      // the folder tree's item, set by the tree's owner
    std::uint32_t nKind = ITEM_KIND_NONE;
};

inline constexpr std::size_t kMaxFolderNameBytes = 245;

// Appends one folder; its name is cut to kMaxFolderNameBytes at a character boundary.
FolderMapNode& AddFolderMapNode(std::vector<FolderMapNode>& folderMap, std::uint64_t nodeId,
                                std::uint64_t parentNodeId, std::string_view name,
                                std::uint32_t kind);

}  // namespace velmarq::pst
