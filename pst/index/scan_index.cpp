#include "pst/index/scan_index.h"

namespace velmarq::pst {

void PstScanIndex::fileBlock(std::uint64_t bid, std::uint64_t ib, std::uint32_t cb, bool crcFails,
                             bool sigFails) {
    blocks_.add({bid, ib, cb, crcFails, sigFails});
}

std::vector<BlockHandle> PstScanIndex::alternativeCopies(BlockHandle first) const {
    std::vector<BlockHandle> out;
    if (first >= blocks_.size())
        return out;
    const BlockRef head = blocks_[first];
    const BlockHandleRange same = blocks_.withId(head.bid);
    for (BlockHandle h = same.back() + 1; h-- > same.front();) {
        const BlockRef copy = blocks_[h];
        if (h == first || (copy.ib == head.ib && copy.cb == head.cb))
            continue;
        out.push_back(h);
    }
    return out;
}

}  // namespace velmarq::pst
