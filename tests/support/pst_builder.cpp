#include "tests/support/pst_builder.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/header.h"
#include "pst/ndb/xblock.h"
#include "store/pst/btree_layout.h"
#include "store/pst/data_tree.h"
#include "store/pst/file_space.h"
#include "store/pst/output_sink.h"
#include "tests/support/zlib_bytes.h"

namespace velmarq::test {

namespace {

constexpr std::uint64_t kBidStep = 4;  // bit 0 is not part of an id; bit 1 is a flag
constexpr std::uint64_t kInternalBit = 2;
constexpr std::uint16_t kOneReference = 1;  // cRef: each block is used once

// Pages of both trees, placed back to back by the shared layout code and recorded in the map.
class MappedPages : public store::BTreePageTarget {
  public:
    MappedPages(store::FileSpace& space, store::MemorySink& sink, BuildMap& map)
        : space_(space), sink_(sink), map_(map) {}

    store::PageRef placePage() override { return {nextPageBid_++, space_.placePage()}; }

    void writePage(const store::LaidOutPage& page) override {
        sink_.writeAt(page.at.ib, page.bytes);
        const std::size_t index = map_.pages.size();
        PlacedPage placed{page.at.bid,
                          page.at.ib,
                          page.ptype == pst::kPtypeBbt ? BTree::Block : BTree::Node,
                          page.cLevel,
                          {page.keys.begin(), page.keys.end()},
                          {},
                          kNoPage};
        for (const store::PageRef& child : page.children) {
            const std::size_t childIndex = byBid_.at(child.bid);
            placed.children.push_back(childIndex);
            map_.pages[childIndex].parent = index;
        }
        map_.pages.push_back(std::move(placed));
        byBid_[page.at.bid] = index;
    }

    std::size_t indexOf(const store::PageRef& page) const { return byBid_.at(page.bid); }
    std::uint64_t nextPageBid() const { return nextPageBid_; }

  private:
    store::FileSpace& space_;
    store::MemorySink& sink_;
    BuildMap& map_;
    std::uint64_t nextPageBid_ = 1;  // pages count on their own, apart from blocks
    std::map<std::uint64_t, std::size_t> byBid_;
};

// Data trees cut by the shared code, their blocks added as any others.
class BuilderTree : public store::DataTreeTarget {
  public:
    explicit BuilderTree(PstBuilder& builder) : builder_(builder) {}
    std::uint64_t addLeaf(std::span<const std::uint8_t> plain) override {
        return builder_.addBlock(plain);
    }
    std::uint64_t addInternal(std::uint8_t cLevel, std::uint32_t lcbTotal,
                              std::span<const std::uint64_t> children) override {
        return cLevel == pst::kXXBlockLevel ? builder_.addXXBlock(children, lcbTotal)
                                            : builder_.addXBlock(children, lcbTotal);
    }

  private:
    PstBuilder& builder_;
};

}  // namespace

PstBuilder::PstBuilder(const pst::Layout& layout, pst::CryptMethod cryptMethod)
    : layout_(layout), cryptMethod_(cryptMethod) {}

std::uint64_t PstBuilder::takeBid(bool internal) {
    const std::uint64_t bid = internal ? nextBid_ | kInternalBit : nextBid_;
    nextBid_ += kBidStep;
    return bid;
}

std::uint64_t PstBuilder::addPending(PendingBlock block) {
    if (block.stored.size() > layout_.maxBlockData)
        fixtureMisuse("more stored bytes than one block of the layout holds");
    blocks_.push_back(std::move(block));
    return blocks_.back().bid;
}

std::uint64_t PstBuilder::addBlock(std::span<const std::uint8_t> plain) {
    const std::uint64_t bid = takeBid(false);
    std::vector<std::uint8_t> stored(plain.begin(), plain.end());
    pst::EncodePstBlock(stored, cryptMethod_, bid);
    return addPending({bid, BlockKind::Data, std::move(stored), {plain.begin(), plain.end()}, 0});
}

std::uint64_t PstBuilder::addRawBlock(std::uint64_t bid, std::span<const std::uint8_t> stored) {
    if (layout_.isAnsi() && bid > 0xFFFFFFFFu)
        fixtureMisuse("an ANSI block id has 32 bits");
    std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
    return addPending({bid, BlockKind::Raw, bytes, bytes, 0});
}

std::uint64_t PstBuilder::addSubnodeBlock(std::span<const std::uint8_t> stored) {
    std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
    return addPending({takeBid(true), BlockKind::Raw, bytes, bytes, 0});
}

std::uint64_t PstBuilder::addCompressed(std::uint64_t bid, std::span<const std::uint8_t> plain,
                                        bool encode) {
    if (layout_.isUnicode4k() && plain.size() > 0xFFFF)
        fixtureMisuse("cbInflated has 16 bits");
    const auto cbInflated = static_cast<std::uint16_t>(layout_.isUnicode4k() ? plain.size() : 0);
    // The stream holds the encoded bytes: readers inflate, then decode.
    std::vector<std::uint8_t> encoded(plain.begin(), plain.end());
    if (encode)
        pst::EncodePstBlock(encoded, cryptMethod_, bid);
    return addPending({bid,
                       BlockKind::Compressed,
                       zlibCompress(encoded),
                       {plain.begin(), plain.end()},
                       cbInflated});
}

std::uint64_t PstBuilder::addCompressedBlock(std::span<const std::uint8_t> plain) {
    return addCompressed(takeBid(false), plain, true);
}

std::uint64_t PstBuilder::addCompressedSubnodeBlock(std::span<const std::uint8_t> plain) {
    return addCompressed(takeBid(true), plain, false);
}

std::uint64_t PstBuilder::addInternal(BlockKind kind, std::uint8_t cLevel,
                                      std::span<const std::uint64_t> children,
                                      std::uint32_t lcbTotal) {
    if (children.size() > pst::xblockCapacity(layout_))
        fixtureMisuse("more children than one XBLOCK of the layout lists");
    const auto stored = pst::encodeXBlock(layout_, cLevel, lcbTotal, children);
    return addPending({takeBid(true), kind, stored, stored, 0});
}

std::uint64_t PstBuilder::addXBlock(std::span<const std::uint64_t> children,
                                    std::uint32_t lcbTotal) {
    return addInternal(BlockKind::XBlock, pst::kXBlockLevel, children, lcbTotal);
}

std::uint64_t PstBuilder::addXXBlock(std::span<const std::uint64_t> xblocks,
                                     std::uint32_t lcbTotal) {
    return addInternal(BlockKind::XXBlock, pst::kXXBlockLevel, xblocks, lcbTotal);
}

std::uint64_t PstBuilder::addDataTree(std::span<const std::uint8_t> plain, DataTreeShape shape) {
    if (plain.size() > 0xFFFFFFFFu)
        fixtureMisuse("lcbTotal has 32 bits");
    if (plain.size() > store::DataTreeWriter::capacity(layout_, shape))
        fixtureMisuse("more data than an XXBLOCK of this shape reaches");
    BuilderTree target(*this);
    store::DataTreeWriter tree(layout_, target, shape);
    tree.append(plain);
    return tree.finish();
}

void PstBuilder::addNode(const pst::NbtEntry& node) {
    nodes_.push_back(node);
}

void PstBuilder::setMaxEntriesPerPage(std::uint32_t entries) {
    maxEntriesPerPage_ = entries;
}

void PstBuilder::placeBlocks(store::FileSpace& space, store::MemorySink& sink) {
    std::vector<std::uint8_t> encoded;
    for (const auto& block : blocks_) {
        const auto cb = static_cast<std::uint32_t>(block.stored.size());
        const std::uint64_t span = layout_.blockSpan(cb);
        const std::uint64_t ib = space.placeBlock(span);
        encoded.resize(span);
        pst::encodeBlock(layout_, ib, block.bid, block.stored, encoded, block.cbInflated);
        sink.writeAt(ib, encoded);
        map_.blocks.push_back({block.bid, ib, cb, span, block.kind, block.plain});
    }
}

std::vector<std::uint8_t> PstBuilder::build() {
    // With one entry per intermediate page the levels would never meet in a root.
    if (maxEntriesPerPage_ < 2)
        fixtureMisuse("B-tree pages need room for two entries at least");
    map_ = BuildMap{};
    map_.layout = &layout_;
    map_.cryptMethod = cryptMethod_;
    store::MemorySink sink;
    store::FileSpace space(layout_, sink, store::AllocationMaps::Absent);
    placeBlocks(space, sink);

    std::vector<pst::BbtEntry> blockEntries;
    for (const PlacedBlock& b : map_.blocks)
        blockEntries.push_back({b.bid, b.ib, static_cast<std::uint16_t>(b.cb), kOneReference});
    std::stable_sort(blockEntries.begin(), blockEntries.end(),
                     [](const auto& a, const auto& b) { return a.bid < b.bid; });
    std::vector<pst::NbtEntry> nodes = nodes_;
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto& a, const auto& b) { return a.nid < b.nid; });

    MappedPages pages(space, sink, map_);
    const store::PageRef bbtRoot =
        store::layOutBlockTree(layout_, blockEntries, maxEntriesPerPage_, pages);
    map_.bbtRoot = pages.indexOf(bbtRoot);
    const store::PageRef nbtRoot = store::layOutNodeTree(layout_, nodes, maxEntriesPerPage_, pages);
    map_.nbtRoot = pages.indexOf(nbtRoot);
    const store::SpaceSummary summary = space.finish();

    if (layout_.isAnsi() && summary.fileEof > 0xFFFFFFFFu)
        fixtureMisuse("an ANSI file ends below 4 GB");
    pst::HeaderContents header;
    header.roots = {nbtRoot.ib, bbtRoot.bid, bbtRoot.ib, cryptMethod_};
    header.nbtRootBid = nbtRoot.bid;
    header.fileEof = summary.fileEof;
    header.amapLast = summary.amapLast;
    header.amapValid = false;  // no allocation maps are written: readers must not trust them
    header.nextBid = nextBid_;
    header.nextPageBid = pages.nextPageBid();
    sink.writeAt(0, pst::encodeHeader(layout_, header));
    std::vector<std::uint8_t> file = sink.take();
    map_.fileSize = file.size();
    return file;
}

}  // namespace velmarq::test
