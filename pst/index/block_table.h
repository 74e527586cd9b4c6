// The blocks an index knows, kept compact and sorted by block id for O(log n) lookups. Blocks are
// added in the order they are accepted; once the last is in (settle(), or the first lookup), a
// handle is a block's place in id order, and copies of one id sit side by side, first accepted
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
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

// Consecutive handles: the copies of one id. (Not std::views::iota, which clang does not take
// from this standard library.)
class BlockHandleRange {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BlockHandle;
        using difference_type = std::ptrdiff_t;
        using pointer = const BlockHandle*;
        using reference = BlockHandle;

        iterator() = default;
        explicit iterator(BlockHandle at) : at_(at) {}
        BlockHandle operator*() const { return at_; }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) { return iterator(at_++); }
        bool operator==(const iterator&) const = default;
        difference_type operator-(const iterator& other) const {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
        }

      private:
        BlockHandle at_ = 0;
    };

    BlockHandleRange(BlockHandle first, BlockHandle last) : first_(first), last_(last) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(last_); }
    bool empty() const { return first_ == last_; }
    std::size_t size() const { return last_ - first_; }
    BlockHandle front() const { return first_; }
    BlockHandle back() const { return last_ - 1; }

  private:
    BlockHandle first_, last_;
};

class BlockTable {
  public:
    BlockTable();
    ~BlockTable();
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;

    // Handles given out before an addition do not hold after it: the order is made again.
    void add(const BlockRef& block);

    std::size_t size() const { return count_; }
    // What the table holds for each block once settled, besides a quarter byte of group bases.
    static constexpr std::size_t kBytesPerBlock = 12;
    BlockRef operator[](BlockHandle h) const;

    // Handles of every block stored with exactly this id, first accepted first; empty when none.
    BlockHandleRange withId(std::uint64_t storedBid) const;
    // The first accepted block stored with blockKey(bid); kNoBlock for 0 or when none.
    BlockHandle findFirst(std::uint64_t bid) const;

    void clear();
    // The last block is in: blocks are put in id order and packed once, now rather than at the
    // first lookup. Indexes are filled by one worker and only read once it is done.
    void settle() const;

  private:
    class Words;  // a growable array of 32-bit words that can shrink in place

    std::uint64_t bidAt(BlockHandle h) const;
    // The first record aside at or after handle h.
    std::vector<std::pair<BlockHandle, BlockRef>>::const_iterator asideAt(BlockHandle h) const;
    std::uint64_t packedAt(BlockHandle h) const;
    void sortAccepted() const;
    void pack() const;
    void unpack();

    // A block whose start or size does not fit the packed form keeps its whole record aside, so
    // nothing read from the file is cut. Few blocks ever do.
    static constexpr unsigned kIbBits = 44;  // 16 TB
    static constexpr std::uint64_t kIbLimit = std::uint64_t{1} << kIbBits;
    static constexpr std::uint64_t kAsideBit = std::uint64_t{1} << (kIbBits + 18);
    static std::uint64_t packedOf(const BlockRef& block);

    // Before settling, four words a block in the order accepted: the id, then the packed rest.
    // Once settled, three words a block in id order: the id less its group's base, then the packed
    // rest. Groups of kGroup blocks share a base; a group whose ids span 2^32 or more keeps them
    // whole aside.
    static constexpr std::size_t kGroup = 64;
    struct Group {
        std::uint64_t base = 0;
        std::uint64_t wideAt = kNarrow;  // where its whole ids start in wideBids_
        static constexpr std::uint64_t kNarrow = ~std::uint64_t{0};
    };
    mutable std::unique_ptr<Words> words_;
    mutable std::vector<Group> groups_;
    mutable std::vector<std::uint64_t> wideBids_;
    // Records kept whole, by handle (acceptance order before settling, id order after), sorted.
    mutable std::vector<std::pair<BlockHandle, BlockRef>> aside_;
    std::size_t count_ = 0;
    mutable bool settled_ = true;
};

}  // namespace velmarq::pst
