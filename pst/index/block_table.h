// The blocks an index knows, as compact records in the order they were accepted, with a sorted
// view by block id for O(log n) lookups. A handle is the acceptance position and never changes.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "pst/index/node_tree.h"

namespace velmarq::pst {

// One block: its id as stored in the file, where its data starts and how many bytes it holds.
// crcFails: the trailer's CRC disagrees with the data (the block was taken on its signature), as
// for a stale copy that a newer block partly overwrote; unknown counts as holding.
// sigFails: the trailer's signature is not the one of this place (the block was taken on its
// CRC), as for a copy left where the block once stood, or zeroed bytes whose CRC is zero too.
struct BlockRef {
    std::uint64_t bid = 0;
    std::uint64_t ib = 0;
    std::uint32_t cb = 0;
    bool crcFails = false;
    bool sigFails = false;
};

// Bit 0 of a block id is not part of its identity: lookups clear it. All 64 bits are kept (a mask
// of 32 bits would find an unrelated block for ids at or above 2^32).
inline std::uint64_t blockKey(std::uint64_t bid) {
    return bid & ~std::uint64_t{1};
}

class BlockTable {
  public:
    BlockHandle add(const BlockRef& block);

    std::size_t size() const { return records_.size(); }
    // What the table holds for each block once settled: its record and its place in the view.
    static constexpr std::size_t kBytesPerBlock = 20;
    BlockRef operator[](BlockHandle h) const;

    // Handles of every block stored with exactly this id, first accepted first; empty when none.
    std::span<const BlockHandle> withId(std::uint64_t storedBid) const;
    // The first accepted block stored with blockKey(bid); kNoBlock for 0 or when none.
    BlockHandle findFirst(std::uint64_t bid) const;

    void clear();
    // The last block is in: the records give back the room they grew into, and the sorted view is
    // made once now rather than at the first lookup.
    void settle();

  private:
    // 16 bytes a block, for a table that grows with the file: the id, then the start (46 bits,
    // 64 TB), the size (16 bits) and both flags. A block whose start or size does not fit keeps
    // its whole record aside, so nothing read from the file is cut.
    struct Record {
        std::uint64_t bid = 0;
        std::uint64_t packed = 0;
    };
    static_assert(sizeof(Record) + sizeof(BlockHandle) == kBytesPerBlock);
    static constexpr unsigned kIbBits = 46;
    static constexpr std::uint64_t kIbLimit = std::uint64_t{1} << kIbBits;
    static constexpr std::uint64_t kAside = kIbLimit - 1;  // start field of a record kept aside

    void sortIfNeeded() const;

    std::vector<Record> records_;
    std::unordered_map<BlockHandle, BlockRef> aside_;
    // Handles sorted by (bid, handle). Rebuilt lazily after additions: indexes are filled by one
    // worker and only read once it is done.
    mutable std::vector<BlockHandle> byId_;
    mutable bool sorted_ = true;
};

}  // namespace velmarq::pst
