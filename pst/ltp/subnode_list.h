// A node's sub-nodes, read from its SLBLOCK / SIBLOCK tree. The tree is kept: each entry knows the
// entry whose sub-node it is, so that a lookup can look at the right level first. Sub-node ids are
// local to their node: an embedded message's sub-nodes reuse the ids of its parent's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ndb/block_reader.h"

namespace velmarq::pst {

struct SubnodeEntry {
    std::uint32_t nid = 0;                // the low 32 bits of the stored nid
    BlockHandle dataBlock = kNoBlock;     // borrowed from the index, like every handle here
    BlockHandle subnodeBlock = kNoBlock;  // its own sub-node block, when the index has it
    std::uint32_t parent = 0;             // the entry whose sub-node this is, or kTopLevel
    std::uint32_t subtreeEnd = 0;         // entries (own index, subtreeEnd) are its descendants
};

struct SubnodeListStats {
    std::uint32_t blocksRead = 0;
    std::uint32_t unreadableBlocks = 0;  // nested lists that were missing or not a list
    std::uint32_t damagedBlocks = 0;     // lists read in part: bytes the disk refused, a cut stream
    std::uint32_t entriesWithoutData = 0;      // bidData 0 or not in the index: left out
    std::uint32_t cyclesCut = 0;               // a block listed by its own descendants, or too deep
    std::uint32_t firstLeafSubstitutions = 0;  // data trees cut to their first block
    bool entriesCut = false;  // a cEnt beyond its block, or the list's own cap reached
};

class SubnodeList {
  public:
    static constexpr std::uint32_t kTopLevel = 0xFFFFFFFF;
    // Sub-node blocks are nested this deep at most (an embedded message in an attachment in an
    // embedded message ... takes one or two levels each): a deeper chain is a cycle.
    static constexpr std::uint32_t kMaxDepth = 32;
    // No node has this many sub-nodes; shared blocks listed over and over stop here.
    static constexpr std::uint32_t kMaxEntries = 1u << 20;

    // Entries in pre-order: each entry is followed by its own sub-nodes, then by its next sibling.
    std::span<const SubnodeEntry> entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const SubnodeEntry& operator[](std::uint32_t i) const { return entries_.at(i); }
    const SubnodeListStats& stats() const { return stats_; }

    struct Found {
        std::uint32_t index;
        bool fallback;  // not among the scope's own sub-nodes: met elsewhere in the tree
    };
    // The entry of nid as seen from scope (kTopLevel: the node itself; an entry: that sub-node,
    // such as an attachment object): the scope's own sub-nodes first, then anything below the
    // scope, then the first anywhere in pre-order, which tolerates lists nested where they
    // should not be.
    std::optional<Found> find(std::uint32_t nid, std::uint32_t scope = kTopLevel) const;
    // The sub-nodes below one entry as a list of their own: an embedded message's sub-nodes.
    SubnodeList subtree(std::uint32_t entry) const;

    // Appends an entry under parent (kTopLevel or an entry already added); for readers.
    std::uint32_t append(std::uint32_t nid, BlockHandle dataBlock, BlockHandle subnodeBlock,
                         std::uint32_t parent);
    // Marks the end of an entry's sub-nodes: everything appended since belongs to it.
    void closeSubtree(std::uint32_t entry);
    // Builds the lookup table once the entries are complete; until then lookups scan.
    void finish();
    SubnodeListStats& mutableStats() { return stats_; }

  private:
    template <class Visit>
    void forEachWithNid(std::uint32_t nid, Visit&& visit) const;

    std::vector<SubnodeEntry> entries_;
    std::vector<std::uint32_t> byNid_;  // entry indices sorted by (nid, index) after finish()
    bool finished_ = false;
    SubnodeListStats stats_;
};

// The sub-node tree below a node's sub-node block. Fails when that block is missing, unreadable
// or not a sub-node block; damage further down is left out and counted in the stats.
Expected<SubnodeList> ReadSubnodeList(BlockReader& reader, BlockHandle subnodeBlock);
// The fallback reader: the same tree, but each top-level sub-node whose data is a data tree is
// represented by the tree's first block (values longer than one block come back cut; counted).
Expected<SubnodeList> ReadSubnodeListDirect(BlockReader& reader, BlockHandle subnodeBlock);
// The sub-nodes of the sub-node nid found in the tree below subnodeBlock (the first in
// pre-order): an embedded message's own sub-nodes. Fails when no such sub-node has a list.
Expected<SubnodeList> FindSubnodeList(BlockReader& reader, BlockHandle subnodeBlock,
                                      std::uint32_t nid);

}  // namespace velmarq::pst
