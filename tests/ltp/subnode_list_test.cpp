// Sub-node blocks and the sub-node tree: round trips of the writers, the damaged counts and
// entries a reader meets, nested lists in order, SIBLOCKs, cycles, scoped lookups.
#include "pst/ltp/subnode_list.h"

#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/ltp/subnode_block.h"
#include "tests/ltp/ltp_test_support.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/opened_pst.h"
#include "tests/support/test_bytes.h"
#include "tests/support/zlib_bytes.h"

namespace velmarq::pst {
namespace {

using test::addSubnodeList;
using test::ltpVariants;
using test::OpenedPst;
using test::PstBuilder;
using test::variantName;

std::vector<std::uint32_t> nidsOf(const SubnodeList& list) {
    std::vector<std::uint32_t> out;
    for (const auto& e : list.entries())
        out.push_back(e.nid);
    return out;
}

TEST(SubnodeBlock, WritersAndReaderRoundTripInEveryLayout) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        const std::uint64_t wide = layout->isAnsi() ? 0x692 : 0x100000692ull;
        const std::vector<SlEntry> sl{{0x671, 0x104, 0}, {wide, 0x108, 0x10E}};
        auto parsed = parseSubnodeBlock(*layout, encodeSlBlock(*layout, sl));
        ASSERT_TRUE(parsed) << layoutName(layout->kind);
        EXPECT_FALSE(parsed->intermediate);
        ASSERT_EQ(parsed->entries.size(), 2u);
        EXPECT_EQ(parsed->entries[1].nid, wide);
        EXPECT_EQ(parsed->entries[1].bidSub, 0x10Eu);
        const std::vector<SiEntry> si{{0x21, 0x202}, {0x8025, 0x206}};
        auto parent = parseSubnodeBlock(*layout, encodeSiBlock(*layout, si));
        ASSERT_TRUE(parent);
        EXPECT_TRUE(parent->intermediate);
        ASSERT_EQ(parent->children.size(), 2u);
        EXPECT_EQ(parent->children[1].bid, 0x206u);
        EXPECT_EQ(parent->children[1].nid, 0x8025u);
    }
    EXPECT_EQ(slBlockCapacity(Layout::unicode()), 339u);
    EXPECT_EQ(slBlockCapacity(Layout::ansi()), 680u);
}

// The stored count against the block: capped, cut to the entries present, negative as none.
TEST(SubnodeBlock, CountsAreBoundedByCapAndBytes) {
    struct Case {
        const Layout* layout;
        std::uint8_t btype, level;
        std::size_t entriesPresent;
        std::uint16_t cEnt;
        std::size_t bytesCut;  // bytes removed from the end
        bool parses;
        std::size_t expected;
    };
    const Case cases[] = {
        {&Layout::unicode(), 2, 0, 340, 500, 0, true, 339},
        {&Layout::ansi(), 2, 0, 681, 700, 0, true, 680},
        {&Layout::unicode(), 2, 0, 3, 0xFFFF, 0, true, 0},  // -1
        {&Layout::ansi(), 2, 0, 3, 0x8000, 0, true, 0},     // most negative
        {&Layout::unicode(), 2, 0, 3, 5, 0, true, 3},       // more than present
        {&Layout::unicode(), 2, 0, 3, 3, 1, true, 2},       // last entry cut short
        {&Layout::unicode(), 2, 1, 3, 3, 0, true, 3},       // an SIBLOCK: its children
        {&Layout::unicode(), 2, 2, 3, 3, 0, false, 0},
        {&Layout::ansi(), 1, 0, 3, 3, 0, false, 0},
        {&Layout::ansi(), 2, 0, 0, 0, 1, false, 0},  // shorter than the header
    };
    for (const Case& c : cases) {
        std::vector<SlEntry> entries(c.entriesPresent, SlEntry{0x41, 0x40, 0});
        auto bytes = encodeSlBlock(
            *c.layout, std::vector<SlEntry>(std::min<std::size_t>(entries.size(), 339)));
        // Build the bytes by hand past the writer's capacity.
        const std::uint32_t header = subnodeBlockHeaderSize(*c.layout);
        const std::uint32_t size = c.level == 1 ? 2 * c.layout->idWidth : 3 * c.layout->idWidth;
        bytes.assign(header + c.entriesPresent * size - c.bytesCut, 0);
        bytes[0] = c.btype;
        bytes[1] = c.level;
        if (bytes.size() >= 4)
            storeLe<std::uint16_t>(bytes, 2, c.cEnt);
        auto parsed = parseSubnodeBlock(*c.layout, bytes, 0x4000);
        ASSERT_EQ(parsed.has_value(), c.parses) << c.cEnt << " " << int(c.level);
        if (!parsed) {
            EXPECT_EQ(parsed.error().fileOffset, 0x4000u);
            continue;
        }
        EXPECT_EQ(parsed->entries.size() + parsed->children.size(), c.expected) << c.cEnt;
    }
}

// The tree reads in pre-order: A, A's own sub-nodes, B.
TEST(SubnodeList, NestedListsFollowTheirEntry) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto d1 = b.addBlock(test::noise(40, 1)), d2 = b.addBlock(test::noise(40, 2));
        const auto d3 = b.addBlock(test::noise(40, 3)), d4 = b.addBlock(test::noise(40, 4));
        const auto inner = addSubnodeList(b, *v.layout, {{0x21, d3, 0}, {0x41, d4, 0}});
        const auto top = addSubnodeList(b, *v.layout, {{0x8025, d1, inner}, {0x8045, d2, 0}});
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto list = ReadSubnodeList(r, o.handle(top));
        ASSERT_TRUE(list) << variantName(v);
        EXPECT_EQ(nidsOf(*list), (std::vector<std::uint32_t>{0x8025, 0x21, 0x41, 0x8045}));
        EXPECT_EQ((*list)[1].parent, 0u);
        EXPECT_EQ((*list)[0].subtreeEnd, 3u);
        EXPECT_EQ((*list)[3].parent, SubnodeList::kTopLevel);
        EXPECT_EQ(o.index->block((*list)[2].dataBlock).bid, d4);
        EXPECT_EQ(list->stats().blocksRead, 2u);
    }
}

// Damage to single entries costs those entries only.
TEST(SubnodeList, DamagedEntriesAreLeftOut) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto d1 = b.addBlock(test::noise(40, 1)), d2 = b.addBlock(test::noise(40, 2));
        const auto d4 = b.addBlock(test::noise(40, 4)), d5 = b.addBlock(test::noise(40, 5));
        const auto nested = addSubnodeList(b, *v.layout, {{0x61, d1, 0}});
        const std::uint64_t wideNid = v.layout->isAnsi() ? 0x692 : 0x100000692ull;
        const auto top = addSubnodeList(b, *v.layout,
                                        {{0x21, d1, 0},
                                         {wideNid, d2, 0},
                                         {0x41, 0, 0},             // bidData 0
                                         {0x81, 0x7FFF8, nested},  // unknown data: list too
                                         {0xA1, d4, 0},
                                         {0xC1, d5, 0}});
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto list = ReadSubnodeList(r, o.handle(top));
        ASSERT_TRUE(list) << variantName(v);
        // A zero bidData within cEnt is damage to that entry, not the end of the list.
        EXPECT_EQ(nidsOf(*list), (std::vector<std::uint32_t>{0x21, 0x692, 0xA1, 0xC1}))
            << variantName(v);
        EXPECT_EQ(list->stats().entriesWithoutData, 2u);
        EXPECT_EQ(list->stats().blocksRead, 1u) << "the unknown entry's list is not read";
    }
}

// A list that names its own block, or a longer loop of blocks, ends; so does a chain deeper
// than any real one.
TEST(SubnodeList, CyclesEnd) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto data = b.addBlock(test::noise(40, 1));  // id 4
        // The builder hands out ids in steps of 4, internal ones with bit 1 set: the three
        // lists below get these, so each can name a list written after it.
        const std::uint64_t idA = 0x8 | 2, idB = 0xC | 2, idSelf = 0x10 | 2;
        ASSERT_EQ(addSubnodeList(b, *v.layout, {{0x21, data, idB}}), idA);
        ASSERT_EQ(addSubnodeList(b, *v.layout, {{0x41, data, idA}}), idB);
        ASSERT_EQ(addSubnodeList(b, *v.layout, {{0x61, data, idSelf}}), idSelf);
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto loop = ReadSubnodeList(r, o.handle(idA));
        ASSERT_TRUE(loop) << variantName(v);
        EXPECT_EQ(nidsOf(*loop), (std::vector<std::uint32_t>{0x21, 0x41}));
        EXPECT_EQ(loop->stats().cyclesCut, 1u);
        auto self = ReadSubnodeList(r, o.handle(idSelf));
        ASSERT_TRUE(self);
        EXPECT_EQ(nidsOf(*self), (std::vector<std::uint32_t>{0x61}));
        EXPECT_EQ(self->stats().cyclesCut, 1u);
    }
}

TEST(SubnodeList, ChainsDeeperThanAnyRealTreeAreCut) {
    const Layout& layout = Layout::unicode();
    PstBuilder b(layout, NDB_CRYPT_PERMUTE);
    const auto data = b.addBlock(test::noise(40, 1));
    std::uint64_t below = 0;
    for (int i = 0; i < 40; ++i)
        below =
            addSubnodeList(b, layout, {{static_cast<std::uint64_t>(0x21 + 32 * i), data, below}});
    OpenedPst o(b, false);
    auto r = o.reader();
    auto list = ReadSubnodeList(r, o.handle(below));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), SubnodeList::kMaxDepth);
    EXPECT_EQ(list->stats().cyclesCut, 1u);
}

// More sub-nodes than one SLBLOCK holds: an SIBLOCK over SLBLOCKs, read as one list.
TEST(SubnodeList, SiBlocksListTheirSlBlocksInOrder) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto data = b.addBlock(test::noise(40, 1));
        std::vector<SlEntry> first, second;
        for (std::uint32_t i = 0; i < 300; ++i)
            first.push_back({0x8005u + 32 * i, data, 0});
        for (std::uint32_t i = 300; i < 420; ++i)
            second.push_back({0x8005u + 32 * i, data, 0});
        const auto sl1 = addSubnodeList(b, *v.layout, first);
        const auto sl2 = addSubnodeList(b, *v.layout, second);
        const auto si = b.addSubnodeBlock(encodeSiBlock(
            *v.layout, std::vector<SiEntry>{{0x8005, sl1}, {0x8005 + 32 * 300, sl2}}));
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto list = ReadSubnodeList(r, o.handle(si));
        ASSERT_TRUE(list) << variantName(v);
        ASSERT_EQ(list->size(), 420u);
        EXPECT_EQ(list->entries().back().nid, 0x8005u + 32 * 419);
        EXPECT_EQ(list->entries().back().parent, SubnodeList::kTopLevel);
        EXPECT_TRUE(list->find(0x8005u + 32 * 350).has_value());
    }
}

// Sub-node ids are local to their node: the scope's own level answers first.
TEST(SubnodeList, LookupsLookAtTheirScopeFirst) {
    SubnodeList list;
    const auto attach = list.append(0x8025, 1, 2, SubnodeList::kTopLevel);
    const auto nestedA1 = list.append(0xA1, 3, kNoBlock, attach);
    list.closeSubtree(attach);
    const auto topA1 = list.append(0xA1, 4, kNoBlock, SubnodeList::kTopLevel);
    const auto only = list.append(0x692, 5, kNoBlock, SubnodeList::kTopLevel);
    list.finish();
    struct Case {
        std::uint32_t nid, scope;
        std::optional<std::uint32_t> index;
        bool fallback;
    };
    const Case cases[] = {
        {0xA1, SubnodeList::kTopLevel, topA1, false},
        {0xA1, attach, nestedA1, false},
        {0x692, attach, only, true},  // not the attachment's: the flat search still finds it
        {0x8025, SubnodeList::kTopLevel, attach, false},
        {0x999, attach, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto found = list.find(c.nid, c.scope);
        ASSERT_EQ(found.has_value(), c.index.has_value()) << std::hex << c.nid;
        if (!found)
            continue;
        EXPECT_EQ(found->index, *c.index) << std::hex << c.nid;
        EXPECT_EQ(found->fallback, c.fallback) << std::hex << c.nid;
    }
    const SubnodeList inner = list.subtree(attach);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].nid, 0xA1u);
    EXPECT_EQ(inner[0].parent, SubnodeList::kTopLevel);
}

TEST(SubnodeList, FindSubnodeListGivesOneSubnodesOwnList) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto data = b.addBlock(test::noise(40, 1));
        const auto deepest = addSubnodeList(b, *v.layout, {{0x692, data, 0}, {0x671, data, 0}});
        const auto middle = addSubnodeList(b, *v.layout, {{0x8045, data, deepest}});
        const auto top = addSubnodeList(
            b, *v.layout, {{0x8025, data, middle}, {0x8065, data, 0}, {0x80A5, data, 0}});
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        struct Case {
            std::uint32_t nid;
            bool found;
            std::vector<std::uint32_t> nids;
        };
        const Case cases[] = {
            {0x8025, true, {0x8045, 0x692, 0x671}},
            {0x8045, true, {0x692, 0x671}},  // found in a nested list
            {0x8065, false, {}},             // no list of its own
            {0x1234, false, {}},
        };
        for (const Case& c : cases) {
            auto list = FindSubnodeList(r, o.handle(top), c.nid);
            ASSERT_EQ(list.has_value(), c.found) << variantName(v) << std::hex << c.nid;
            if (list) {
                EXPECT_EQ(nidsOf(*list), c.nids);
            }
        }
    }
}

// The fallback reader stands a top-level sub-node's data tree by its first block, and counts it.
TEST(SubnodeList, DirectReaderCutsTopLevelDataTreesAndCountsIt) {
    for (const auto& v : ltpVariants()) {
        PstBuilder b(*v.layout, v.crypt);
        const auto tree = b.addDataTree(test::noise(20000, 1), {4000, 0});
        const auto leaf = b.addBlock(test::noise(40, 2));
        const auto nested = addSubnodeList(b, *v.layout, {{0x41, tree, 0}});
        const auto top = addSubnodeList(b, *v.layout, {{0x21, tree, nested}, {0x61, leaf, 0}});
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        auto direct = ReadSubnodeListDirect(r, o.handle(top));
        ASSERT_TRUE(direct) << variantName(v);
        ASSERT_EQ(direct->size(), 3u);
        EXPECT_NE(o.index->block((*direct)[0].dataBlock).bid, tree);
        EXPECT_EQ(o.index->block((*direct)[1].dataBlock).bid, tree) << "nested lists as listed";
        EXPECT_EQ(o.index->block((*direct)[2].dataBlock).bid, leaf);
        EXPECT_EQ(direct->stats().firstLeafSubstitutions, 1u);
        auto normal = ReadSubnodeList(r, o.handle(top));
        ASSERT_TRUE(normal);
        EXPECT_EQ(o.index->block((*normal)[0].dataBlock).bid, tree);
    }
}

// Unicode files, and 4 KB-page files above all, may store any block compressed, sub-node blocks
// too: such a tree reads as its plain copy does. A stream cut short keeps the entries that
// inflated and is counted as damage.
TEST(SubnodeList, CompressedBlocksReadAsPlainOnes) {
    for (const auto& v : ltpVariants()) {
        if (v.layout->isAnsi())
            continue;  // the ANSI layout has no compression
        PstBuilder b(*v.layout, v.crypt);
        const auto d1 = b.addBlock(test::noise(40, 1)), d2 = b.addBlock(test::noise(40, 2));
        const auto d3 = b.addBlock(test::noise(40, 3));
        const auto inner = b.addCompressedSubnodeBlock(
            encodeSlBlock(*v.layout, std::vector<SlEntry>{{0x21, d3, 0}}));
        const auto sl = b.addCompressedSubnodeBlock(
            encodeSlBlock(*v.layout, std::vector<SlEntry>{{0x8025, d1, inner}, {0x8045, d2, 0}}));
        const auto si = b.addCompressedSubnodeBlock(
            encodeSiBlock(*v.layout, std::vector<SiEntry>{{0x8025, sl}}));
        std::vector<SlEntry> many;
        for (std::uint32_t i = 0; i < 200; ++i)
            many.push_back({0x8005u + 32 * i, d1, 0});
        const auto whole = test::zlibCompress(encodeSlBlock(*v.layout, many));
        const auto cut = b.addRawBlock(0x10002, std::span(whole).first(whole.size() / 2));
        OpenedPst o(b, v.treeIndex);
        auto r = o.reader();
        for (const auto top : {sl, si}) {
            auto list = ReadSubnodeList(r, o.handle(top));
            ASSERT_TRUE(list) << variantName(v);
            EXPECT_EQ(nidsOf(*list), (std::vector<std::uint32_t>{0x8025, 0x21, 0x8045}))
                << variantName(v);
            EXPECT_EQ(o.index->block((*list)[1].dataBlock).bid, d3);
            EXPECT_EQ(list->stats().damagedBlocks, 0u);
        }
        auto partly = ReadSubnodeList(r, o.handle(cut));
        if (v.layout->isUnicode4k()) {
            // Only there is a stream taken for compression whatever becomes of it.
            ASSERT_TRUE(partly) << variantName(v);
            EXPECT_GT(partly->size(), 0u);
            EXPECT_LT(partly->size(), many.size());
            EXPECT_EQ(partly->stats().damagedBlocks, 1u);
        } else {
            EXPECT_FALSE(partly) << variantName(v);
        }
    }
}

TEST(SubnodeList, UnreadableRootIsAFailure) {
    PstBuilder b(Layout::unicode(), NDB_CRYPT_PERMUTE);
    const auto data = b.addBlock(test::noise(40, 1));
    OpenedPst o(b, false);
    auto r = o.reader();
    auto notAList = ReadSubnodeList(r, o.handle(data));
    ASSERT_FALSE(notAList);
    EXPECT_EQ(notAList.error().code, ErrorCode::SubnodeBlockBadBtype);
    auto none = ReadSubnodeList(r, kNoBlock);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ErrorCode::SubnodeMissing);
}

}  // namespace
}  // namespace velmarq::pst
