// The block-tree entries of the blocks a writer stored, in id order. Ids are handed out one after
// another, so an entry's place gives its id and only the rest is kept: 16 bytes a block, in chunks
// of fixed size, so that the list of a large file neither holds its ids nor doubles as it grows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pst/ndb/bt_page.h"

namespace velmarq::store {

class WrittenBlocks {
  public:
    static constexpr std::uint64_t kFirstBid = 4;
    static constexpr std::uint64_t kBidStep = 4;  // bit 0 is not part of an id
    static constexpr std::uint64_t kInternalBit = 2;

    // entry.bid must be the next id: kFirstBid, then kBidStep more each time, kInternalBit set
    // for internal blocks. Throws std::invalid_argument otherwise.
    void add(const pst::BbtEntry& entry);
    std::size_t size() const { return size_; }
    // The entry of the i-th block added (i < size()).
    pst::BbtEntry operator[](std::size_t i) const;
    // The reference count of the block with exactly this id; null when no block here has it.
    std::uint16_t* refCountOf(std::uint64_t bid);
    const std::uint16_t* refCountOf(std::uint64_t bid) const;

  private:
    struct Entry {
        std::uint64_t ib = 0;
        std::uint16_t cb = 0;
        std::uint16_t cRef = 0;
        std::uint16_t cbInflated = 0;
        bool internal = false;
    };
    static_assert(sizeof(Entry) == 16);
    static constexpr std::size_t kChunk = 4096;

    const Entry& at(std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

    std::vector<std::unique_ptr<Entry[]>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace velmarq::store
