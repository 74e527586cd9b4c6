#include "pst/index/block_table.h"

#include <algorithm>
#include <cstdlib>

namespace velmarq::pst {

BlockHandle BlockTable::add(const BlockRef& block) {
    if (blocks_.size() >= kNoBlock)
        std::abort();  // 4 billion blocks: beyond any file
    blocks_.push_back(block);
    sorted_ = false;
    return static_cast<BlockHandle>(blocks_.size() - 1);
}

void BlockTable::sortIfNeeded() const {
    if (sorted_)
        return;
    byId_.resize(blocks_.size());
    for (BlockHandle h = 0; h < byId_.size(); ++h)
        byId_[h] = h;
    // Stable on handles, so equal ids stay in acceptance order.
    std::stable_sort(byId_.begin(), byId_.end(), [this](BlockHandle a, BlockHandle b) {
        return blocks_[a].bid < blocks_[b].bid;
    });
    sorted_ = true;
}

std::span<const BlockHandle> BlockTable::withId(std::uint64_t storedBid) const {
    sortIfNeeded();
    auto lo =
        std::lower_bound(byId_.begin(), byId_.end(), storedBid,
                         [this](BlockHandle h, std::uint64_t v) { return blocks_[h].bid < v; });
    auto hi = lo;
    while (hi != byId_.end() && blocks_[*hi].bid == storedBid)
        ++hi;
    return {lo, hi};
}

BlockHandle BlockTable::findFirst(std::uint64_t bid) const {
    if (bid == 0)
        return kNoBlock;
    auto same = withId(blockKey(bid));
    return same.empty() ? kNoBlock : same.front();
}

void BlockTable::settle() {
    // A vector grown by doubling holds up to twice what it needs, for as long as the index lives.
    blocks_.shrink_to_fit();
    sortIfNeeded();
    byId_.shrink_to_fit();
}

void BlockTable::clear() {
    blocks_ = {};
    byId_ = {};
    sorted_ = true;
}

}  // namespace velmarq::pst
