// Whole small synthetic PST files for tests, in any of the three layouts and three encodings, with
// a map of where everything landed. Blocks, B-tree pages and the header are laid out by the PST
// writer's own code (store/pst), in memory and without allocation maps.
//
// Placement (what map() reports, and what tests may rely on):
// - the header at 0, zeros up to 0x4800: 0x4400 is where Outlook keeps its first allocation map
//   and 0x4600 its first page map; both stay empty here. Starting there also puts every page's
//   format-detection window past 0x47F0;
// - the blocks in the order they were added, each at the next multiple of the block alignment;
// - from the next page boundary, the block tree's pages, then the node tree's: each tree's leaves
//   in key order, then each level above them, its root last. The file ends with the node root.
// Block ids come from one counter starting at 4 and stepping by 4; internal blocks (XBLOCK,
// XXBLOCK) take the counter's value with bit 1 set. Pages have their own counter.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "pst/ndb/layout.h"
#include "store/pst/data_tree.h"
#include "store/pst/file_space.h"
#include "store/pst/output_sink.h"
#include "tests/support/build_map.h"

namespace velmarq::test {

using store::DataTreeShape;

class PstBuilder {
  public:
    PstBuilder(const pst::Layout& layout, pst::CryptMethod cryptMethod);

    // A data block, encoded with the file's method (cyclic key: low 32 bits of its id).
    std::uint64_t addBlock(std::span<const std::uint8_t> plain);
    // Exactly these stored bytes under any id (odd, above 32 bits, used twice): for damage tests.
    std::uint64_t addRawBlock(std::uint64_t bid, std::span<const std::uint8_t> stored);
    // A zlib stream of plain, stored unencoded; the 4 KB trailer's cbInflated gives plain's size.
    // Any layout takes it, so that tests can show what a reader of that layout does with it.
    std::uint64_t addCompressedBlock(std::span<const std::uint8_t> plain);
    // An SLBLOCK or SIBLOCK as given: an internal id, never encoded.
    std::uint64_t addSubnodeBlock(std::span<const std::uint8_t> stored);
    // The same stored as a zlib stream of those bytes, as 4 KB-page files store any block.
    std::uint64_t addCompressedSubnodeBlock(std::span<const std::uint8_t> plain);
    // Internal blocks with the given children and lcbTotal, never encoded.
    std::uint64_t addXBlock(std::span<const std::uint64_t> children, std::uint32_t lcbTotal);
    std::uint64_t addXXBlock(std::span<const std::uint64_t> xblocks, std::uint32_t lcbTotal);
    // Plain as one data block when it fits, else as an XBLOCK over blocks of the shape's size, or
    // an XXBLOCK over such XBLOCKs. Returns the id of the tree's top block.
    std::uint64_t addDataTree(std::span<const std::uint8_t> plain, DataTreeShape shape = {});

    void addNode(const pst::NbtEntry& node);
    // Fewer entries per B-tree page than the layout allows, to get trees of several levels.
    void setMaxEntriesPerPage(std::uint32_t entries);

    // The whole file. Building again gives the same bytes.
    std::vector<std::uint8_t> build();
    // Where everything landed in the last build.
    const BuildMap& map() const { return map_; }

  private:
    struct PendingBlock {
        std::uint64_t bid;
        BlockKind kind;
        std::vector<std::uint8_t> stored;
        std::vector<std::uint8_t> plain;
        std::uint16_t cbInflated;
    };

    std::uint64_t takeBid(bool internal);
    std::uint64_t addPending(PendingBlock block);
    std::uint64_t addCompressed(std::uint64_t bid, std::span<const std::uint8_t> plain,
                                bool encode);
    std::uint64_t addInternal(BlockKind kind, std::uint8_t cLevel,
                              std::span<const std::uint64_t> children, std::uint32_t lcbTotal);
    void placeBlocks(store::FileSpace& space, store::MemorySink& sink);

    const pst::Layout& layout_;
    pst::CryptMethod cryptMethod_;
    std::uint64_t nextBid_ = 4;
    std::uint32_t maxEntriesPerPage_ = std::numeric_limits<std::uint32_t>::max();
    std::vector<PendingBlock> blocks_;
    std::vector<pst::NbtEntry> nodes_;
    BuildMap map_;
};

}  // namespace velmarq::test
