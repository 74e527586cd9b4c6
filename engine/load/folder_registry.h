// The folders a job has pushed, in push order, with a lookup by node id that answers the first
// folder pushed with that id (as a search from the front of the list would).
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pst/item/folder_map.h"

namespace velmarq::engine {

class FolderRegistry {
  public:
    using Entry = std::size_t;

    Entry push(std::uint64_t nodeId, std::uint64_t parentNodeId, std::string_view name,
               std::uint32_t kind);
    // The first folder pushed with this node id; null when none.
    const pst::FolderMapNode* find(std::uint64_t nodeId) const;
    pst::FolderMapNode& operator[](Entry e) { return folders_[e]; }
    const std::vector<pst::FolderMapNode>& folders() const { return folders_; }

  private:
    std::vector<pst::FolderMapNode> folders_;
    std::unordered_map<std::uint64_t, Entry> firstById_;
};

}  // namespace velmarq::engine
