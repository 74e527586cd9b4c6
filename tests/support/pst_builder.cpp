#include "tests/support/pst_builder.h"

#include <algorithm>
#include <numeric>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/header.h"
#include "pst/ndb/xblock.h"
#include "tests/support/btree_writer.h"
#include "tests/support/zlib_bytes.h"

namespace velmarq::test {

namespace {

constexpr std::uint64_t kFirstAMap = 0x4400;
constexpr std::uint64_t kFirstContent = 0x4800;  // after the first allocation map and page map
constexpr std::uint64_t kBidStep = 4;            // bit 0 is not part of an id; bit 1 is a flag
constexpr std::uint64_t kInternalBit = 2;
constexpr std::uint16_t kOneReference = 1;  // cRef: each block is used once

struct TreeChild {
    std::uint64_t bid;
    std::uint64_t bytes;  // leaf data below it
};

std::vector<std::uint64_t> idsOf(std::span<const TreeChild> children) {
    std::vector<std::uint64_t> ids;
    for (const auto& c : children)
        ids.push_back(c.bid);
    return ids;
}

std::uint64_t bytesOf(std::span<const TreeChild> children) {
    std::uint64_t total = 0;
    for (const auto& c : children)
        total += c.bytes;
    return total;
}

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

std::uint64_t PstBuilder::addCompressedBlock(std::span<const std::uint8_t> plain) {
    if (layout_.isUnicode4k() && plain.size() > 0xFFFF)
        fixtureMisuse("cbInflated has 16 bits");
    const auto cbInflated = static_cast<std::uint16_t>(layout_.isUnicode4k() ? plain.size() : 0);
    return addPending({takeBid(false),
                       BlockKind::Compressed,
                       zlibCompress(plain),
                       {plain.begin(), plain.end()},
                       cbInflated});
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
    const std::size_t blockSize = shape.blockSize ? shape.blockSize : layout_.maxBlockData;
    const std::size_t fanout = shape.fanout ? shape.fanout : pst::xblockCapacity(layout_);
    if (plain.size() > 0xFFFFFFFFu)
        fixtureMisuse("lcbTotal has 32 bits");
    const auto total = static_cast<std::uint32_t>(plain.size());
    if (plain.size() <= blockSize)
        return addBlock(plain);

    std::vector<TreeChild> leaves;
    for (std::size_t at = 0; at < plain.size(); at += blockSize) {
        const auto piece = plain.subspan(at, std::min(blockSize, plain.size() - at));
        leaves.push_back({addBlock(piece), piece.size()});
    }
    if (leaves.size() <= fanout)
        return addXBlock(idsOf(leaves), total);

    std::vector<TreeChild> xblocks;
    for (std::size_t at = 0; at < leaves.size(); at += fanout) {
        const std::span<const TreeChild> group(leaves.data() + at,
                                               std::min(fanout, leaves.size() - at));
        const std::uint64_t bytes = bytesOf(group);
        xblocks.push_back({addXBlock(idsOf(group), static_cast<std::uint32_t>(bytes)), bytes});
    }
    if (xblocks.size() > fanout)
        fixtureMisuse("more data than an XXBLOCK of this shape reaches");
    return addXXBlock(idsOf(xblocks), total);
}

void PstBuilder::addNode(const pst::NbtEntry& node) {
    nodes_.push_back(node);
}

void PstBuilder::setMaxEntriesPerPage(std::uint32_t entries) {
    maxEntriesPerPage_ = entries;
}

void PstBuilder::placeBlocks(std::vector<std::uint8_t>& file) {
    for (const auto& block : blocks_) {
        // Every span is a multiple of the alignment, so the file's end is always a block start.
        const std::uint64_t ib = file.size();
        const auto cb = static_cast<std::uint32_t>(block.stored.size());
        const std::uint64_t span = layout_.blockSpan(cb);
        file.resize(ib + span);
        pst::encodeBlock(layout_, ib, block.bid, block.stored,
                         std::span<std::uint8_t>(file.data() + ib, span), block.cbInflated);
        map_.blocks.push_back({block.bid, ib, cb, span, block.kind, block.plain});
    }
}

std::vector<std::uint8_t> PstBuilder::build() {
    map_ = BuildMap{};
    map_.layout = &layout_;
    map_.cryptMethod = cryptMethod_;
    std::vector<std::uint8_t> file(kFirstContent);
    placeBlocks(file);

    BTreeWriter writer(layout_, file, map_, maxEntriesPerPage_);
    std::vector<std::size_t> byBid(map_.blocks.size());
    std::iota(byBid.begin(), byBid.end(), std::size_t{0});
    std::stable_sort(byBid.begin(), byBid.end(), [&](std::size_t a, std::size_t b) {
        return map_.blocks[a].bid < map_.blocks[b].bid;
    });
    BTreeLeaves blockLeaves{BTree::Block, {}, [&](auto page, std::uint32_t slot, std::size_t i) {
                                const PlacedBlock& b = map_.blocks[byBid[i]];
                                pst::encodeBbtEntry(
                                    layout_, page, slot,
                                    {b.bid, b.ib, static_cast<std::uint16_t>(b.cb), kOneReference});
                            }};
    for (std::size_t i : byBid)
        blockLeaves.keys.push_back(map_.blocks[i].bid);
    map_.bbtRoot = writer.write(blockLeaves);

    std::vector<pst::NbtEntry> nodes = nodes_;
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto& a, const auto& b) { return a.nid < b.nid; });
    BTreeLeaves nodeLeaves{BTree::Node, {}, [&](auto page, std::uint32_t slot, std::size_t i) {
                               pst::encodeNbtEntry(layout_, page, slot, nodes[i]);
                           }};
    for (const auto& node : nodes)
        nodeLeaves.keys.push_back(node.nid);
    map_.nbtRoot = writer.write(nodeLeaves);

    if (layout_.isAnsi() && file.size() > 0xFFFFFFFFu)
        fixtureMisuse("an ANSI file ends below 4 GB");
    const PlacedPage& bbtRoot = map_.root(BTree::Block);
    const PlacedPage& nbtRoot = map_.root(BTree::Node);
    pst::HeaderContents header;
    header.roots = {nbtRoot.ib, bbtRoot.bid, bbtRoot.ib, cryptMethod_};
    header.nbtRootBid = nbtRoot.bid;
    header.fileEof = file.size();
    header.amapLast = kFirstAMap;
    header.amapValid = false;  // no allocation maps are written: readers must not trust them
    header.nextBid = nextBid_;
    header.nextPageBid = writer.nextPageBid();
    const auto headerBytes = pst::encodeHeader(layout_, header);
    std::copy(headerBytes.begin(), headerBytes.end(), file.begin());
    map_.fileSize = file.size();
    return file;
}

}  // namespace velmarq::test
