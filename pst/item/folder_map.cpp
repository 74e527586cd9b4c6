#include "pst/item/folder_map.h"

#include "platform/mailbox_names.h"

namespace velmarq::pst {

FolderMapNode& AddFolderMapNode(std::vector<FolderMapNode>& folderMap, std::uint64_t nodeId,
                                std::uint64_t parentNodeId, std::string_view name,
                                std::uint32_t kind) {
    FolderMapNode node;
    node.nNodeId = nodeId;
    node.nParentNodeId = parentNodeId;
    // Cut at a character boundary: strict converters refuse a name that ends inside one.
    node.szName = std::string(platform::CutAtCharacter(name, kMaxFolderNameBytes));
    node.nKind = kind;
    folderMap.push_back(std::move(node));
    return folderMap.back();
}

}  // namespace velmarq::pst
