// The block layer (NDB) of the PST writer: streams data and internal blocks to the output as they
// come, with ids from bidNextB, and keeps only their block-tree entries and the node entries in
// memory (some tens of bytes each, never their bytes). finalize() lays out both B-trees from the
// sorted entries, completes the allocation maps, writes the header, flushes the file and gives it
// its final name. Any failure removes the partial file and is thrown as PstWriteError; a writer
// that has failed refuses further work. Mistakes of the caller (an id the writer never gave out,
// two nodes with one id) are std::invalid_argument.
//
// The Unicode 4 KB-page layout is for tests and benchmarks only: its data blocks may be stored
// zlib-compressed, and its allocation maps follow the plan of Outlook 2013's files
// (allocation_map.h), which [MS-PST] does not describe.
//
// Reference counts (cRef) are what Outlook's files show: one for the block tree's own entry,
// plus one for each node entry, XBLOCK, XXBLOCK, SLBLOCK or SIBLOCK entry naming the block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "pst/ndb/header.h"
#include "pst/ndb/layout.h"
#include "store/pst/block_stream.h"
#include "store/pst/data_tree.h"
#include "store/pst/file_space.h"
#include "store/pst/output_sink.h"
#include "store/pst/written_blocks.h"

namespace velmarq::store {

// How data blocks are stored. Zlib needs the Unicode 4 KB layout, whose trailer keeps the
// inflated size; a block is stored compressed only where that makes it smaller.
enum class BlockCompression : std::uint8_t { None, Zlib };

class NdbWriter : private DataTreeTarget {
  public:
    // A new file under a temporary name beside finalPath, which must not exist. The layout is
    // ANSI, Unicode or (tests only) Unicode 4 KB; cryptMethod is bCryptMethod for the data
    // blocks stored as they are (a compressed block holds the plain bytes, as readers expect).
    static std::unique_ptr<NdbWriter> create(const std::filesystem::path& finalPath,
                                             const pst::Layout& layout,
                                             pst::CryptMethod cryptMethod,
                                             BlockCompression compression = BlockCompression::None);
    // Over any sink: tests inject failures through it. With background encoding, blocks are
    // encoded and written on a thread of the writer's own, and a failure of the sink is thrown
    // by a later call (finalize at the latest) rather than by the call whose bytes met it.
    NdbWriter(std::unique_ptr<OutputSink> sink, const pst::Layout& layout,
              pst::CryptMethod cryptMethod, BlockCompression compression = BlockCompression::None,
              BlockEncoding encoding = BlockEncoding::Inline);
    ~NdbWriter() override;
    NdbWriter(const NdbWriter&) = delete;
    NdbWriter& operator=(const NdbWriter&) = delete;

    // The most bytes of any block this writer stores (data, XBLOCK, XXBLOCK, SLBLOCK, SIBLOCK).
    // The 4 KB layout could take 64 KB, but whole-file scans take a block of at most 8,180 stored
    // bytes, so its blocks hold what a Unicode block holds.
    std::uint32_t blockLimit() const { return limits_.maxBlockData; }
    // How many ids one XBLOCK or XXBLOCK, SLBLOCK or SIBLOCK of at most blockLimit() bytes lists.
    std::uint32_t xblockCapacity() const;
    std::uint32_t slBlockCapacity() const;
    std::uint32_t siBlockCapacity() const;

    // A data block of these bytes (at most blockLimit()), encoded as the file says.
    std::uint64_t addDataBlock(std::span<const std::uint8_t> plain);
    // An internal block stored as given (an XBLOCK, XXBLOCK, SLBLOCK or SIBLOCK), with the ids
    // of the blocks it names, for their reference counts. Its id has bit 1 set.
    std::uint64_t addInternalBlock(std::span<const std::uint8_t> stored,
                                   std::span<const std::uint64_t> references);
    // A value of any size: one data block when it fits, else a data tree. Returns the top id.
    // Given an owner that keeps plain as it is, the output may read the bytes where they lie
    // after this returns, holding owner until it has.
    std::uint64_t addValue(std::span<const std::uint8_t> plain,
                           const std::shared_ptr<const void>& owner = nullptr);

    // A value written piece by piece, for values too large to hold at once (attachments read
    // from a file). Streams may be open side by side; each keeps its own leaves.
    class ValueStream {
      public:
        void append(std::span<const std::uint8_t> bytes);
        std::uint64_t finish();

      private:
        friend class NdbWriter;
        explicit ValueStream(NdbWriter& writer);
        NdbWriter& writer_;
        DataTreeWriter tree_;
    };
    ValueStream beginValue();

    // A node-tree entry; bidData and bidSub are 0 or ids this writer gave out.
    void addNode(const pst::NbtEntry& node);
    // Takes back an entry given to addNode, exactly as given. Its blocks stay in the file,
    // listed by the block tree but named by no node (their reference counts drop accordingly).
    void removeNode(const pst::NbtEntry& node);

    // Completes the file and renames it onto its final name. The caller supplies the node id
    // counters of the header (rgnid).
    void finalize(const pst::NidCounters& nidCounters = pst::initialNidCounters());
    // Removes the partial file. Also what the destructor does to a writer not finalized.
    void abort() noexcept;

    // The list of blocks written, kept for the block tree at the end, waits in a scratch file in
    // folder rather than in memory, but for its newest part.
    void keepBlockListIn(const std::filesystem::path& folder) { blocks_.spillTo(folder); }

    const pst::Layout& layout() const { return layout_; }
    std::uint64_t bytesPlaced() const { return space_.end(); }
    std::size_t blockCount() const { return blocks_.size(); }
    std::size_t nodeCount() const { return nodes_.size(); }
    bool finalized() const { return state_ == State::Finalized; }
    // A failure took the file away (or abort() did): the writer takes nothing more.
    bool failed() const { return state_ == State::Failed; }

  private:
    enum class State { Open, Finalized, Failed };

    std::uint64_t addLeaf(std::span<const std::uint8_t> plain) override;
    std::uint64_t addInternal(std::uint8_t cLevel, std::uint32_t lcbTotal,
                              std::span<const std::uint64_t> children) override;

    void requireOpen() const;
    // Refuses ids this writer did not give out, and counts that would overflow cRef.
    void checkReferences(std::span<const std::uint64_t> bids) const;
    void addReferences(std::span<const std::uint64_t> bids);
    std::uint64_t takeBid(bool internal);
    // Places a block and hands it to the output, encoded by crypt on its way.
    std::uint64_t writeBlock(std::uint64_t bid, std::span<const std::uint8_t> stored,
                             std::uint32_t cbInflated,
                             pst::CryptMethod crypt = pst::NDB_CRYPT_NONE);
    void fail() noexcept;
    template <class F>
    auto guarded(F&& work);

    std::unique_ptr<BlockStream> sink_;
    const pst::Layout& layout_;
    const pst::Layout& limits_;  // the layout whose block sizes this writer keeps to
    pst::CryptMethod cryptMethod_;
    BlockCompression compression_;
    FileSpace space_;
    std::uint64_t nextBid_;
    std::uint64_t nextPageBid_ = 1;
    WrittenBlocks blocks_;
    std::vector<pst::NbtEntry> nodes_;
    std::vector<pst::NbtEntry> removed_;  // taken back; dropped from nodes_ when finalizing
    // The bytes of the value being added and what keeps them, when its caller gave an owner.
    std::span<const std::uint8_t> heldBytes_;
    std::shared_ptr<const void> heldOwner_;
    std::vector<std::uint8_t> scratch_;   // one compressed block's encoded bytes
    std::vector<std::uint8_t> deflated_;  // one block's zlib stream
    State state_ = State::Open;
};

}  // namespace velmarq::store
