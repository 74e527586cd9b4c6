// Block access: reads a block that a scan indexed, expands XBLOCK/XXBLOCK data trees into one
// buffer, inflates compressed blocks and undoes the file's encoding. Everything above it obtains
// block bytes only through here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/read_ahead.h"
#include "platform/source_file.h"
#include "pst/index/pst_index.h"
#include "pst/ndb/header.h"

namespace velmarq::pst {

struct BlockData {
    std::vector<std::uint8_t> bytes;  // empty: nothing could be read
    bool partial = false;             // a data tree of which only a prefix could be gathered
    bool damaged = false;  // some bytes are zeros from read errors, or an inflate stopped short

    std::size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
};

// What a recovery wants to tell its user about the blocks it read.
struct BlockReadCounters {
    std::uint64_t partialTrees = 0;      // data trees missing part of their data
    std::uint64_t inflateFailures = 0;   // compressed blocks that did not inflate completely
    std::uint64_t unreadableBlocks = 0;  // blocks with bytes the disk refused
};

class BlockReader {
  public:
    // The file and the index must outlive the reader. One reader per worker.
    BlockReader(platform::SourceFile& file, const PstIndex& index)
        : file_(file), ahead_(file), index_(index) {}

    // Reads cb bytes at ib. With decode, a compressed block is inflated (Unicode layouts), then
    // an encoded one decoded (unless it plainly holds a heap); with expand, an XBLOCK or XXBLOCK is
    // replaced by the concatenation of its children. The block id keys the cyclic decoding.
    BlockData ReadScannedBlock(std::uint64_t ib, std::uint32_t cb, bool decode, bool expand,
                               std::uint64_t bid);
    // Reads the data block (never a tree) at ib, decoded as ReadScannedBlock does, onto the end of
    // out, without a buffer of its own: a large value's blocks are gathered straight into its
    // bytes. Gives how many bytes were added; 0 when nothing could be read.
    std::size_t appendDecodedLeaf(std::uint64_t ib, std::uint32_t cb, std::uint64_t bid,
                                  std::vector<std::uint8_t>& out, bool& damaged);
    // Reads an internal block (an SLBLOCK or SIBLOCK): never encoded, but inflated when stored
    // compressed, as any block of a 4 KB-page file may be.
    BlockData ReadInternalBlock(std::uint64_t ib, std::uint32_t cb);
    // Looks the id up in the index first; empty when it is not there.
    BlockData readBlock(std::uint64_t bid, bool decode, bool expand);

    // Follows the first child of XBLOCKs (01 01) down to the first data block of a tree.
    BlockHandle FirstLeafBlock(BlockHandle entry);

    const BlockReadCounters& counters() const { return counters_; }
    const PstIndex& index() const { return index_; }
    std::uint64_t fileSize() const { return file_.size(); }

    // No data tree is gathered beyond this many bytes: a damaged tree that lists children over and
    // over must not exhaust memory. Larger than any attachment Outlook stores in a PST.
    static constexpr std::uint64_t kMaxTreeBytes = std::uint64_t{1} << 31;
    // A compressed block inflates to at most this much in any layout; each layout bounds it
    // further by its largest block (Layout::maxReadableBlock).
    static constexpr std::size_t kMaxInflatedBlock = Layout::kMaxAnyBlock;
    // The deepest data tree the format has is an XXBLOCK over XBLOCKs; cLevel up to 5 is accepted.
    static constexpr int kMaxTreeLevel = 5;

  private:
    struct TreeWalk;
    BlockData readOne(std::uint64_t ib, std::uint32_t cb, bool decode, int depthBudget,
                      std::uint64_t bid, TreeWalk& walk);
    void expandTree(const std::vector<std::uint8_t>& header, std::uint64_t ib, bool decode,
                    int childBudget, TreeWalk& walk, BlockData& out);
    void decodeInPlace(BlockData& data, std::uint64_t bid);
    void inflateInPlace(BlockData& data);
    // Undoes the file's encoding, unless the bytes plainly hold a heap stored without it.
    void undoEncoding(std::span<std::uint8_t> bytes, std::uint64_t bid) const;
    // Reads out.size() bytes at ib into out; true when some could not be read (zeros there).
    bool readInto(std::uint64_t ib, std::span<std::uint8_t> out);
    std::vector<std::uint8_t> readRaw(std::uint64_t ib, std::uint32_t cb, bool& damaged);

    platform::SourceFile& file_;
    platform::ReadAhead ahead_;  // the blocks of a large value mostly lie one after another
    const PstIndex& index_;
    BlockReadCounters counters_;
};

// True when the bytes begin with a plausible heap-on-node header (bSig 0xEC, a property or table
// context client signature, ibHnpm inside the block, hidUserRoot a heap id): such a block was
// stored without encoding.
bool looksLikePlainHeap(std::span<const std::uint8_t> bytes);

// The header at the file's start (zeros stand for bytes past the end of a short file); nothing
// when it is not a PST header.
std::optional<PstHeader> ReadFileHeader(platform::SourceFile& file, const Layout& layout);

// Plain positioned reads of a page or block for the tree walkers: never decoded or expanded; bytes
// past the end of the file are zeros.
std::vector<std::uint8_t> ReadPstBlock64(platform::SourceFile& file, std::uint64_t ib,
                                         std::uint32_t size);
std::vector<std::uint8_t> ReadPstBlock32(platform::SourceFile& file, std::uint32_t ib,
                                         std::uint32_t size);

}  // namespace velmarq::pst
