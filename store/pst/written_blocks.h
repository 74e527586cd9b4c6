// The block-tree entries of the blocks a writer stored, in id order. Ids are handed out one after
// another, so an entry's place gives its id and only the rest is kept: 16 bytes a block, in chunks
// of fixed size, so that the list of a large file neither holds its ids nor doubles as it grows.
// Given a scratch folder, all but the newest chunks wait in a scratch file, so that the list of a
// mailbox of millions of blocks does not stay in memory; reference counts change almost only for
// recent blocks, and the few that change in a chunk already put aside are kept beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "store/pst/scratch_file.h"

namespace velmarq::store {

class WrittenBlocks {
  public:
    static constexpr std::uint64_t kFirstBid = 4;
    static constexpr std::uint64_t kBidStep = 4;  // bit 0 is not part of an id
    static constexpr std::uint64_t kInternalBit = 2;
    static constexpr std::size_t kChunk = 4096;
    static constexpr std::size_t kKeptChunks = 16;

    WrittenBlocks();
    ~WrittenBlocks();
    WrittenBlocks(const WrittenBlocks&) = delete;
    WrittenBlocks& operator=(const WrittenBlocks&) = delete;

    // From now on, chunks older than the newest keptChunks go to a scratch file in folder; where
    // none can be made, or it refuses a write, they stay in memory.
    void spillTo(const std::filesystem::path& folder, std::size_t keptChunks = kKeptChunks);
    std::size_t chunksInMemory() const { return chunks_.size() - firstInMemory_; }

    // entry.bid must be the next id: kFirstBid, then kBidStep more each time, kInternalBit set
    // for internal blocks. Throws std::invalid_argument otherwise.
    void add(const pst::BbtEntry& entry);
    std::size_t size() const { return size_; }
    // The entry of the i-th block added (i < size()). Throws PstWriteError when a chunk put aside
    // cannot be read back.
    pst::BbtEntry operator[](std::size_t i) const;
    // The reference count of the block with exactly this id; null when no block here has it.
    // Valid until the next call.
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
    static constexpr std::size_t kChunkBytes = kChunk * sizeof(Entry);

    // The entry at i, read back when its chunk is in the file; its count may be outdated there.
    const Entry& at(std::size_t i) const;
    // The count of entry i as changed after its chunk went to the file; null when unchanged since,
    // or when the chunk is in memory.
    const std::uint16_t* asideCount(std::size_t i) const;
    void putAsideOldChunks();

    std::vector<std::unique_ptr<Entry[]>> chunks_;  // null: in the file
    std::size_t size_ = 0;
    std::unique_ptr<ScratchFile> file_;
    bool spilling_ = false;
    std::size_t keptChunks_ = kKeptChunks;
    std::size_t firstInMemory_ = 0;  // chunks before it are in the file
    // Counts changed after their chunk went to the file, by place.
    std::unordered_map<std::size_t, std::uint16_t> asideCounts_;
    // The last chunk read back.
    mutable std::unique_ptr<Entry[]> readBack_;
    mutable std::size_t readBackChunk_ = SIZE_MAX;
};

}  // namespace velmarq::store
