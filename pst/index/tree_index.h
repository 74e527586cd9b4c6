// What the "Advance Scan" leaves behind: the blocks named by the leaf pages of the file's block
// B-tree, in the order the walk accepted them, and the nodes named by its node B-tree.
#pragma once

#include "pst/index/pst_index.h"

namespace velmarq::pst {

using BbtListEntry = BlockRef;
using NodeTreeEntry = NodeRecord;

class PstTreeIndex : public PstIndex {
  public:
    using PstIndex::PstIndex;

    void appendBlock(std::uint64_t bid, std::uint64_t ib, std::uint32_t cb) {
        blocks_.add({bid, ib, cb});
    }

    // The first accepted entry stored with blockKey(bid); kNoBlock for 0 or when none.
    BlockHandle FindBlockListEntry(std::uint64_t bid) const { return blocks_.findFirst(bid); }
    BlockHandle findBlock(std::uint64_t bid) const override { return FindBlockListEntry(bid); }
    // The record of nid met first in pre-order (full width, no masking).
    NodeIndex FindNodeTreeEntry(std::uint64_t nid) const { return nodes().findFirst(nid); }

    void reset() override;

    static constexpr std::uint8_t kDepthUnknown = 0xFF;
    std::uint8_t bBbtLeafDepth = kDepthUnknown;  // depth of the BBT leaves (root = 0)
    std::uint8_t bNbtLeafDepth = kDepthUnknown;
    std::uint64_t ibBbtRoot = 0;  // from the header
    std::uint64_t ibNbtRoot = 0;
    bool bBbtLeafSeen = false;
    bool bNbtLeafSeen = false;
};

}  // namespace velmarq::pst
