#include "pst/index/block_table.h"

#include <algorithm>
#include <cstdlib>

namespace velmarq::pst {

BlockHandle BlockTable::add(const BlockRef& block) {
    if (records_.size() >= kNoBlock)
        std::abort();  // 4 billion blocks: beyond any file
    const auto handle = static_cast<BlockHandle>(records_.size());
    const bool fits = block.ib < kAside && block.cb <= 0xFFFF;
    if (!fits)
        aside_.emplace(handle, block);
    const std::uint64_t ib = fits ? block.ib : kAside;
    const std::uint64_t cb = fits ? block.cb : 0;
    records_.push_back({block.bid, ib | cb << kIbBits |
                                       std::uint64_t{block.crcFails} << (kIbBits + 16) |
                                       std::uint64_t{block.sigFails} << (kIbBits + 17)});
    sorted_ = false;
    return handle;
}

BlockRef BlockTable::operator[](BlockHandle h) const {
    const Record& r = records_.at(h);
    const std::uint64_t ib = r.packed & (kIbLimit - 1);
    if (ib == kAside)
        return aside_.at(h);
    return {r.bid, ib, static_cast<std::uint32_t>((r.packed >> kIbBits) & 0xFFFF),
            ((r.packed >> (kIbBits + 16)) & 1) != 0, ((r.packed >> (kIbBits + 17)) & 1) != 0};
}

void BlockTable::sortIfNeeded() const {
    if (sorted_)
        return;
    byId_.resize(records_.size());
    for (BlockHandle h = 0; h < byId_.size(); ++h)
        byId_[h] = h;
    // Stable on handles, so equal ids stay in acceptance order.
    std::stable_sort(byId_.begin(), byId_.end(), [this](BlockHandle a, BlockHandle b) {
        return records_[a].bid < records_[b].bid;
    });
    sorted_ = true;
}

std::span<const BlockHandle> BlockTable::withId(std::uint64_t storedBid) const {
    sortIfNeeded();
    auto lo =
        std::lower_bound(byId_.begin(), byId_.end(), storedBid,
                         [this](BlockHandle h, std::uint64_t v) { return records_[h].bid < v; });
    auto hi = lo;
    while (hi != byId_.end() && records_[*hi].bid == storedBid)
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
    records_.shrink_to_fit();
    sortIfNeeded();
    byId_.shrink_to_fit();
}

void BlockTable::clear() {
    records_ = {};
    aside_ = {};
    byId_ = {};
    sorted_ = true;
}

}  // namespace velmarq::pst
