// What the normal whole-file scan leaves behind: every block it accepted, filed by id with its
// alternative copies, and the node tree it rebuilt.
#pragma once

#include <vector>

#include "pst/index/pst_index.h"

namespace velmarq::pst {

using BlockLocation = BlockRef;
using ScanNodeRecord = NodeRecord;

class PstScanIndex : public PstIndex {
  public:
    using PstIndex::PstIndex;

    // Files a block the scan accepted. Copies of one id are all kept; the first accepted is the
    // one lookups return.
    void fileBlock(std::uint64_t bid, std::uint64_t ib, std::uint32_t cb, bool crcFails = false,
                   bool sigFails = false);

    // The first accepted copy of blockKey(bid); kNoBlock for 0 or when none.
    BlockHandle FindIdInRangeTrees(std::uint64_t bid) const { return blocks_.findFirst(bid); }
    BlockHandle findBlock(std::uint64_t bid) const override { return FindIdInRangeTrees(bid); }

    // The alternative copies of the block at `first` (as FindIdInRangeTrees returned it): the most
    // recently accepted first, then back to the second accepted; a copy at the same place and
    // size as the first is not an alternative.
    std::vector<BlockHandle> alternativeCopies(BlockHandle first) const;

    // The scan's guess of the encoding.
    CryptMethod bCryptGuess() const { return cryptMethod(); }
};

}  // namespace velmarq::pst
