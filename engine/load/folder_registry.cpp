/*
 * Appends folders to a vector and maps each node id to an index, which stays valid as the vector
 * grows.
 */
#include "engine/load/folder_registry.h"

namespace velmarq::engine {

FolderRegistry::Entry FolderRegistry::push(std::uint64_t nodeId, std::uint64_t parentNodeId,
                                           std::string_view name, std::uint32_t kind) {
    pst::AddFolderMapNode(folders_, nodeId, parentNodeId, name, kind);
    const Entry e = folders_.size() - 1;
    // emplace leaves an existing id's entry untouched, so duplicates keep the first.
    firstById_.emplace(nodeId, e);
    return e;
}

// A later push may reallocate folders_ and invalidate this pointer.
const pst::FolderMapNode* FolderRegistry::find(std::uint64_t nodeId) const {
    auto it = firstById_.find(nodeId);
    return it == firstById_.end() ? nullptr : &folders_[it->second];
}

}  // namespace velmarq::engine
