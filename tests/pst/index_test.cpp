// Both indexes: block lookups by id, alternative copies, node trees and their release.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "tests/support/probes/node_tree_check.h"

namespace velmarq::pst {
namespace {

// Lookups clear bit 0 and keep all 64 bits, in both indexes.
template <class Index>
void fileInto(Index& index, std::uint64_t bid, std::uint64_t ib, std::uint32_t cb) {
    if constexpr (std::is_same_v<Index, PstScanIndex>)
        index.fileBlock(bid, ib, cb);
    else
        index.appendBlock(bid, ib, cb);
}

template <class Index>
class BlockLookup : public ::testing::Test {};
using IndexKinds = ::testing::Types<PstScanIndex, PstTreeIndex>;
TYPED_TEST_SUITE(BlockLookup, IndexKinds);

TYPED_TEST(BlockLookup, ClearsBitZeroAndKeepsAllSixtyFourBits) {
    TypeParam index(Layout::unicode());
    const std::uint64_t stored[] = {4, 0x9, 0xFFFE, 0x10000, 0x1'0000'0008ull, 0x8, 0x1234'5678ull};
    for (std::uint64_t i = 0; i < std::size(stored); ++i)
        fileInto(index, stored[i], 0x1000 * (i + 1), 100);

    struct Case {
        std::uint64_t lookup;
        std::int64_t foundIb;  // -1: nothing
    };
    const Case cases[] = {
        {0, -1},
        {4, 0x1000},
        {5, 0x1000},  // bit 0 is not part of the id
        {9, 0x6000},  // key 8: the block stored with the odd id 9 is never found
        {8, 0x6000},
        {0xFFFF, 0x3000},            // key 0xFFFE
        {0x10001, 0x4000},           // key 0x10000
        {0x1'0000'0008ull, 0x5000},  // an id at or above 2^32 finds its own block
        {0x1'0000'0009ull, 0x5000},
        {0x2'0000'0008ull, -1},  // and never the block of its low 32 bits
        {0x1234'5679ull, 0x7000},
    };
    for (const auto& c : cases) {
        const BlockHandle h = index.findBlock(c.lookup);
        if (c.foundIb < 0) {
            EXPECT_EQ(h, kNoBlock) << std::hex << c.lookup;
        } else {
            ASSERT_NE(h, kNoBlock) << std::hex << c.lookup;
            EXPECT_EQ(index.block(h).ib, static_cast<std::uint64_t>(c.foundIb))
                << std::hex << c.lookup;
        }
    }
}

TYPED_TEST(BlockLookup, FirstAcceptedCopyWins) {
    TypeParam index(Layout::ansi());
    fileInto(index, 0x1234, 0x8000, 100);
    fileInto(index, 0x1234, 0x20000, 100);
    fileInto(index, 0x1234, 0x30000, 120);
    EXPECT_EQ(index.block(index.findBlock(0x1234)).ib, 0x8000u);
    // Additions after a lookup are seen by the next lookup.
    fileInto(index, 0x2000, 0x40000, 64);
    EXPECT_EQ(index.block(index.findBlock(0x2001)).ib, 0x40000u);
}

// Records are kept packed; whatever the file said comes back whole, starts and sizes past what a
// packed record holds included.
TEST(ScanIndex, EveryFieldComesBackWhole) {
    const BlockRef blocks[] = {
        {4, 0x4400, 100, false, false},
        {8, 0x4440, 0xFFFF, true, false},
        {0xC, (std::uint64_t{1} << 46) - 2, 1, false, true},
        {0x10, (std::uint64_t{1} << 46) - 1, 64, true, true},  // the packed form's marker value
        {0x14, std::uint64_t{1} << 46, 64, false, true},
        {0x18, ~std::uint64_t{0}, 0x10000, true, false},
        {0x1C, 0x8000, 0xFFFF'FFFF, false, false},
        {~std::uint64_t{3}, 0, 0, true, true},
    };
    PstScanIndex index(Layout::unicode());
    for (const BlockRef& b : blocks)
        index.fileBlock(b.bid, b.ib, b.cb, b.crcFails, b.sigFails);
    ASSERT_EQ(index.blocks().size(), std::size(blocks));
    for (BlockHandle h = 0; h < std::size(blocks); ++h) {
        const BlockRef got = index.block(h), want = blocks[h];
        EXPECT_EQ(std::tie(got.bid, got.ib, got.cb, got.crcFails, got.sigFails),
                  std::tie(want.bid, want.ib, want.cb, want.crcFails, want.sigFails))
            << h;
        EXPECT_EQ(index.FindIdInRangeTrees(want.bid), h);
    }
}

// The packed table against a plain list: ids close together and ids spanning more than 32 bits in
// one group, copies of one id accepted far apart, records too large to pack, and blocks added
// after lookups. Every handle must give its block in id order, copies first accepted first, and
// every id its exact run of handles.
TEST(BlockTable, PackedTableAnswersAsAPlainList) {
    std::mt19937_64 random(41);
    const auto pick = [&](std::uint64_t n) { return random() % n; };
    BlockTable table;
    std::vector<BlockRef> accepted;
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<BlockRef> want = accepted;
        std::ranges::stable_sort(want, {}, &BlockRef::bid);
        ASSERT_EQ(table.size(), want.size());
        for (BlockHandle h = 0; h < want.size(); ++h) {
            const BlockRef got = table[h];
            ASSERT_EQ(
                std::tie(got.bid, got.ib, got.cb, got.crcFails, got.sigFails),
                std::tie(want[h].bid, want[h].ib, want[h].cb, want[h].crcFails, want[h].sigFails))
                << h;
            const auto same = table.withId(got.bid);
            const auto first = std::ranges::lower_bound(want, got.bid, {}, &BlockRef::bid);
            const auto last = std::ranges::upper_bound(want, got.bid, {}, &BlockRef::bid);
            ASSERT_EQ(same.front(), static_cast<BlockHandle>(first - want.begin())) << h;
            ASSERT_EQ(same.size(), static_cast<std::size_t>(last - first)) << h;
            if ((got.bid & 1) == 0) {
                ASSERT_EQ(table.findFirst(got.bid | 1), same.front()) << h;
            }
        }
        for (const std::uint64_t absent :
             {std::uint64_t{2}, std::uint64_t{1} << 40, ~std::uint64_t{1}})
            if (std::ranges::find(want, absent, &BlockRef::bid) == want.end()) {
                EXPECT_TRUE(table.withId(absent).empty()) << absent;
            }
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3000; ++i) {
            BlockRef b;
            switch (pick(8)) {
                case 0:  // far from the rest: its group spans more than 32 bits of ids
                    b.bid = random() & ~std::uint64_t{1};
                    break;
                case 1:  // another copy of an id already accepted
                    b.bid = accepted.empty() ? 4 : accepted[pick(accepted.size())].bid;
                    break;
                default:
                    b.bid = 4 * (1 + pick(20000)) + (pick(16) == 0);
            }
            b.ib = pick(40) == 0 ? (std::uint64_t{1} << 44) + pick(1000) : 64 * pick(1u << 30);
            b.cb = pick(40) == 0 ? 0x10000 + static_cast<std::uint32_t>(pick(100))
                                 : static_cast<std::uint32_t>(pick(0x10000));
            b.crcFails = pick(2) != 0;
            b.sigFails = pick(3) == 0;
            accepted.push_back(b);
            table.add(b);
        }
        check("after adding");
        table.settle();
        check("after settling");
    }
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(table.withId(4).empty());
    EXPECT_EQ(table.findFirst(4), kNoBlock);
}

TEST(ScanIndex, AlternativeCopiesNewestFirstWithoutTheFirstsTwin) {
    PstScanIndex index(Layout::unicode());
    index.fileBlock(0x1234, 0x8000, 100);
    index.fileBlock(0x1234, 0x20000, 100);
    index.fileBlock(0x1234, 0x8000, 100);  // same place and size as the first: no alternative
    index.fileBlock(0x1234, 0x30000, 100);
    index.fileBlock(0x1234, 0x8000, 90);  // same place, other size: an alternative
    const BlockHandle first = index.FindIdInRangeTrees(0x1234);
    ASSERT_NE(first, kNoBlock);
    EXPECT_EQ(index.block(first).ib, 0x8000u);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> chain;
    for (BlockHandle h : index.alternativeCopies(first))
        chain.emplace_back(index.block(h).ib, index.block(h).cb);
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> expected = {
        {0x8000, 90}, {0x30000, 100}, {0x20000, 100}};
    EXPECT_EQ(chain, expected);
    EXPECT_TRUE(index.alternativeCopies(kNoBlock).empty());
}

TEST(TreeIndex, ResetReleasesEverythingAndStartsANewGeneration) {
    PstTreeIndex index(Layout::unicode());
    EXPECT_TRUE(index.empty());
    index.reset();  // releasing an empty index does nothing harmful
    const auto generation = index.generation();
    index.appendBlock(4, 0x4400, 64);
    index.nodes().appendTopLevel({.nid = 0x21});
    index.bBbtLeafDepth = 2;
    index.ibNbtRoot = 0x9000;
    EXPECT_FALSE(index.empty());
    index.reset();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.findBlock(4), kNoBlock);
    EXPECT_EQ(index.bBbtLeafDepth, PstTreeIndex::kDepthUnknown);
    EXPECT_EQ(index.ibNbtRoot, 0u);
    EXPECT_NE(index.generation(), generation);
    EXPECT_NE(PstScanIndex(Layout::ansi()).generation(), PstScanIndex(Layout::ansi()).generation());
}

// root1 { a { b { c } }, d }, root2 { c' }: pre-order root1 a b c d root2 c'.
TEST(NodeTree, PreorderAndFirstRecordOfAnId) {
    NodeTree t;
    const NodeIndex root1 = t.appendTopLevel({.nid = 1});
    const NodeIndex root2 = t.appendTopLevel({.nid = 2});
    const NodeIndex a = t.appendChild(root1, {.nid = 10});
    const NodeIndex d = t.appendChild(root1, {.nid = 13});
    const NodeIndex cLate = t.appendChild(root2, {.nid = 12});  // added before the deep one
    const NodeIndex b = t.appendChild(a, {.nid = 11});
    const NodeIndex c = t.appendChild(b, {.nid = 12});

    std::vector<NodeIndex> order;
    for (NodeIndex i = t.first(); i != kNoNode; i = t.nextInPreorder(i))
        order.push_back(i);
    EXPECT_EQ(order, (std::vector<NodeIndex>{root1, a, b, c, d, root2, cLate}));

    EXPECT_EQ(t.findFirst(12), c) << "the deep record comes first in pre-order";
    EXPECT_EQ(t.findFirst(13), d) << "found by climbing back through the ancestors' siblings";
    EXPECT_EQ(t.findFirst(99), kNoNode);
    EXPECT_EQ(t[root1].cChildren, 2u);
    EXPECT_EQ(t[c].pParent, b);
    EXPECT_EQ(t[root1].pLastChild, d);
    EXPECT_EQ(t[d].pPrev, a);
    EXPECT_TRUE(t.precedesInPreorder(root1, c));
    EXPECT_FALSE(t.precedesInPreorder(c, b));
    EXPECT_EQ(t.recordsOf(12), (std::vector<NodeIndex>{c, cLate}));
}

// Links agree both ways, child counts are exact, and a walk from first() meets `linked` records.
void expectConsistent(const NodeTree& t, std::size_t linked) {
    const auto shape = test::checkNodeTree(t);
    EXPECT_EQ(shape.problem, "");
    EXPECT_EQ(shape.linked, linked);
}

std::vector<std::uint64_t> childNids(const NodeTree& t, NodeIndex parent) {
    std::vector<std::uint64_t> out;
    for (NodeIndex c = parent == kNoNode ? t.first() : t[parent].pFirstChild; c != kNoNode;
         c = t[c].pNext)
        out.push_back(t[c].nid);
    return out;
}

// a { b { c }, d }, e: moving b (with c) below e, then d to the top level.
TEST(NodeTree, MoveKeepsChildCountsExactAndAppendsAtTheEnd) {
    NodeTree t;
    const NodeIndex a = t.appendTopLevel({.nid = 1});
    const NodeIndex e = t.appendTopLevel({.nid = 5});
    const NodeIndex b = t.appendChild(a, {.nid = 2});
    const NodeIndex c = t.appendChild(b, {.nid = 3});
    const NodeIndex d = t.appendChild(a, {.nid = 4});
    const NodeIndex f = t.appendChild(e, {.nid = 6});

    ASSERT_TRUE(t.move(b, e));
    EXPECT_EQ(t[a].cChildren, 1u);
    EXPECT_EQ(t[e].cChildren, 2u);
    EXPECT_EQ(childNids(t, e), (std::vector<std::uint64_t>{6, 2})) << "appended at the end";
    EXPECT_EQ(t[c].pParent, b) << "the subtree moves along";
    ASSERT_TRUE(t.move(d, kNoNode));
    EXPECT_EQ(t[a].cChildren, 0u);
    EXPECT_EQ(t[a].pFirstChild, kNoNode);
    EXPECT_EQ(childNids(t, kNoNode), (std::vector<std::uint64_t>{1, 5, 4}));
    expectConsistent(t, 6);
    // Link order still answers "first in pre-order" after moves: a, e, f, b, c, d, c2; then with d
    // moved below f: a, e, f, d, c2, b, c.
    const NodeIndex c2 = t.appendChild(d, {.nid = 3});
    EXPECT_EQ(t.findFirst(3), c);
    ASSERT_TRUE(t.move(d, f));
    EXPECT_EQ(t.findFirst(3), c2);
    EXPECT_TRUE(t.precedesInPreorder(c2, c));
}

TEST(NodeTree, MoveNeverPutsARecordBelowItself) {
    NodeTree t;
    const NodeIndex a = t.appendTopLevel({.nid = 1});
    const NodeIndex b = t.appendChild(a, {.nid = 2});
    const NodeIndex c = t.appendChild(b, {.nid = 3});
    EXPECT_FALSE(t.move(a, a));
    EXPECT_FALSE(t.move(a, b));
    EXPECT_FALSE(t.move(a, c));
    EXPECT_FALSE(t.move(b, c));
    EXPECT_FALSE(t.move(a, 99)) << "no such parent";
    EXPECT_EQ(t[a].cChildren, 1u);
    expectConsistent(t, 3);
    EXPECT_TRUE(t.move(c, a)) << "moving up is fine";
    expectConsistent(t, 3);
}

// Below a chain deeper than the climb may go, a record with children is not moved; a record
// without children is, since nothing lies below it.
TEST(NodeTree, MoveBelowAVeryDeepRecordIsRefusedOnlyWhenItCouldLoop) {
    NodeTree t;
    NodeIndex deepest = t.appendTopLevel({.nid = 1});
    for (std::uint32_t i = 0; i <= NodeTree::kMaxMoveClimb; ++i)
        deepest = t.appendChild(deepest, {.nid = 100 + i});
    const NodeIndex x = t.appendTopLevel({.nid = 2});
    const NodeIndex child = t.appendChild(x, {.nid = 3});
    EXPECT_FALSE(t.move(x, deepest));
    EXPECT_TRUE(t.move(child, deepest));
    expectConsistent(t, t.size());
}

// A detached record, and what is moved below it, stay out of walks until it is moved in.
TEST(NodeTree, DetachedRecordsJoinTheTreeWhenMoved) {
    NodeTree t;
    const NodeIndex a = t.appendTopLevel({.nid = 1});
    const NodeIndex w = t.addDetached({.nid = 7});
    const NodeIndex u = t.addDetached({.nid = 8});
    ASSERT_TRUE(t.move(u, w));
    EXPECT_EQ(t[w].cChildren, 1u);
    expectConsistent(t, 1);
    EXPECT_EQ(t.findFirst(8), u) << "lookups by id reach detached records";
    ASSERT_TRUE(t.move(w, a));
    expectConsistent(t, 3);
    t.detach(w);
    EXPECT_EQ(t[a].cChildren, 0u);
    expectConsistent(t, 1);
    t.detach(w);  // detaching twice changes nothing
    t.detach(a);
    EXPECT_EQ(t.first(), kNoNode);
    EXPECT_EQ(t.last(), kNoNode);
    ASSERT_TRUE(t.move(w, kNoNode));
    ASSERT_TRUE(t.move(a, kNoNode));
    EXPECT_EQ(childNids(t, kNoNode), (std::vector<std::uint64_t>{7, 1}));
    expectConsistent(t, 3);
}

// A chain a million records deep, and a million siblings: built, searched and released with
// bounded work and no recursion.
TEST(NodeTree, MillionDeepAndWideTreesAreCheap) {
    constexpr std::uint32_t kCount = 1'000'000;
    NodeTree deep;
    NodeIndex at = deep.appendTopLevel({.nid = 0});
    for (std::uint32_t i = 1; i < kCount; ++i)
        at = deep.appendChild(at, {.nid = i});
    EXPECT_EQ(deep.findFirst(kCount - 1), at);
    deep.clear();
    EXPECT_TRUE(deep.empty());

    PstScanIndex index(Layout::unicode());
    for (std::uint32_t i = 0; i < kCount; ++i) {
        index.fileBlock(4ull * (i + 1), 0x4400 + 64ull * i, 64);
        index.nodes().appendTopLevel({.nid = 0x21ull + 32 * i});
    }
    EXPECT_EQ(index.block(index.findBlock(4ull * kCount)).ib, 0x4400 + 64ull * (kCount - 1));
    EXPECT_EQ(index.nodes().findFirst(0x21), index.nodes().first());
    index.reset();
    EXPECT_TRUE(index.empty());
}

}  // namespace
}  // namespace velmarq::pst
