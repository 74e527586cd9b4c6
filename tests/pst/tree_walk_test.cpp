// The "Advance Scan" on synthetic files of every layout: healthy trees of one to several levels,
// the damage its trial walk tolerates, the header's outcomes, progress and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "pst/core/endian.h"
#include "tests/support/damage.h"
#include "tests/support/layout_params.h"
#include "tests/support/pst_builder.h"
#include "tests/support/synthetic_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_walk_run.h"

namespace velmarq::pst {
namespace {

using platform::ProgressBar;
using platform::ScanOutcome;
using test::BTree;
using test::MailboxShape;
using test::PlacedPage;
using test::PstBuilder;

constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();

class TreeWalk : public ::testing::TestWithParam<const Layout*> {
  protected:
    const Layout& layout() const { return *GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Layouts, TreeWalk, test::everyLayoutParam(), test::layoutParamName);

// A page offset a few pages past the end of the file.
std::uint64_t pagePastTheEnd(const std::vector<std::uint8_t>& file, const Layout& layout) {
    return (file.size() / layout.page.size + 8) * layout.page.size;
}

// Trees of one level (the roots are leaf pages), two and several levels, in each encoding: every
// block and node, each node below its parent, the leaf depths found, the encoding from the header.
TEST_P(TreeWalk, HealthyTreesOfOneToSeveralLevelsAreWalkedWhole) {
    struct Case {
        std::uint32_t maxEntriesPerPage;
        MailboxShape shape;
        CryptMethod crypt;
    };
    const Case cases[] = {
        {kNoLimit, {4, 2}, NDB_CRYPT_NONE},
        {3, {4, 2}, NDB_CRYPT_PERMUTE},
        {2, {6, 3}, NDB_CRYPT_CYCLIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at most " << c.maxEntriesPerPage << " per page");
        test::MailboxFile store(layout(), c.crypt, c.shape, c.maxEntriesPerPage);
        const auto& nodes = store.nodes;
        const auto& file = store.bytes;
        const auto& map = store.map();
        const auto run = test::runTreeWalk(layout(), file);
        const PstTreeIndex& index = run->index;

        EXPECT_EQ(run->report.outcome, ScanOutcome::Ok);
        EXPECT_TRUE(run->report.blockTreeWalked);
        EXPECT_EQ(test::blockIds(index), test::blockIds(map));
        EXPECT_EQ(test::nodeFacts(index), test::expectedFacts(nodes));
        test::expectSoundTree(index.nodes());
        EXPECT_EQ(run->report.orphansAtTopLevel, 0u);
        EXPECT_EQ(index.bBbtLeafDepth, map.root(BTree::Block).cLevel);
        EXPECT_EQ(index.bNbtLeafDepth, map.root(BTree::Node).cLevel);
        EXPECT_EQ(index.ibBbtRoot, map.root(BTree::Block).ib);
        EXPECT_EQ(index.ibNbtRoot, map.root(BTree::Node).ib);
        EXPECT_EQ(index.cryptMethod(), c.crypt);
        EXPECT_FALSE(run->report.cryptMethodGuessed);

        // Lookups on the result: bit 0 of a block id is ignored; a message three levels deep.
        const BlockHandle four = index.FindBlockListEntry(5);
        ASSERT_NE(four, kNoBlock);
        EXPECT_EQ(index.block(four).bid, 4u);
        const NodeIndex message = index.FindNodeTreeEntry(test::kFirstMessageNid);
        ASSERT_NE(message, kNoNode);
        std::vector<std::uint64_t> ancestors;
        for (NodeIndex p = index.nodes()[message].pParent; p != kNoNode;
             p = index.nodes()[p].pParent)
            ancestors.push_back(index.nodes()[p].nid);
        const std::uint32_t lastFolder =
            test::kFirstFolderNid + test::kNidStep * (c.shape.folders - 1);
        EXPECT_EQ(ancestors, (std::vector<std::uint64_t>{test::kFirstFolderNid, lastFolder,
                                                         test::kRootFolderNid}));
    }
}

// A block-tree root that is a leaf page is first read as an intermediate page; its children fail
// and it is read again as a leaf, whose first block id must be 4. When it is not, the block tree
// is lost, and the nodes are still listed.
TEST_P(TreeWalk, LeafRootOfTheBlockTreeMustBeginWithBlockFour) {
    test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE);
    const auto& nodes = store.nodes;
    auto& file = store.bytes;
    const auto& map = store.map();
    const PlacedPage& root = map.root(BTree::Block);
    ASSERT_EQ(root.cLevel, 0);
    const auto& first = map.block(4);
    test::rewriteEntry(file, map, root, 0, BbtEntry{2, first.ib, std::uint16_t(first.cb), 1});

    const auto run = test::runTreeWalk(layout(), file);
    EXPECT_FALSE(run->report.blockTreeWalked);
    EXPECT_EQ(run->report.outcome, ScanOutcome::Corrupt);
    EXPECT_EQ(run->index.blocks().size(), 0u);
    EXPECT_EQ(run->index.bBbtLeafDepth, 0);
    EXPECT_EQ(run->index.nodes().size(), nodes.size());
    test::expectSoundTree(run->index.nodes());
}

// A node-tree root whose first key is not 0x21 is read again as a leaf page; when its first node
// id is not 0x21 either, nothing is found.
TEST_P(TreeWalk, NodeTreeMustBeginWithNode0x21) {
    for (const std::uint32_t maxEntries : {kNoLimit, 2u}) {
        PstBuilder builder(layout(), NDB_CRYPT_PERMUTE);
        for (std::uint64_t nid = 0x61; nid < 0x61 + 8 * test::kNidStep; nid += test::kNidStep)
            builder.addNode({nid, builder.addBlock(test::heapBlockFor(nid)), 0, 0});
        builder.setMaxEntriesPerPage(maxEntries);
        const auto run = test::runTreeWalk(layout(), builder.build());
        EXPECT_EQ(run->report.outcome, ScanOutcome::Empty) << maxEntries;
        EXPECT_TRUE(run->index.empty());
        EXPECT_EQ(run->index.bNbtLeafDepth, 0);
        EXPECT_EQ(run->index.blocks().size(), 8u) << "the block tree is walked all the same";
    }
}

// Once leaf entries have been found, a child page that cannot be walked (its first key is not the
// one its parent gave, its offset lies past the end of the file or off the page grid) is skipped:
// everything else is still found.
TEST_P(TreeWalk, ChildPageThatCannotBeWalkedIsSkipped) {
    enum class Damage { WrongFirstKey, PastTheEnd, OffTheGrid };
    for (const BTree tree : {BTree::Block, BTree::Node}) {
        for (const Damage damage :
             {Damage::WrongFirstKey, Damage::PastTheEnd, Damage::OffTheGrid}) {
            SCOPED_TRACE(::testing::Message() << (tree == BTree::Block ? "block" : "node")
                                              << " tree, damage " << static_cast<int>(damage));
            test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {4, 3}, 4);
            const auto& nodes = store.nodes;
            auto& file = store.bytes;
            const auto& map = store.map();
            const auto leaves = map.pagesAt(tree, 0);
            ASSERT_GE(leaves.size(), 3u);
            const PlacedPage& lost = *leaves[1];
            const PlacedPage& parent = map.pages[lost.parent];
            const std::size_t slot = std::find(parent.children.begin(), parent.children.end(),
                                               &lost - map.pages.data()) -
                                     parent.children.begin();
            if (damage == Damage::WrongFirstKey) {
                if (tree == BTree::Block) {
                    const auto& b = map.block(lost.keys[0]);
                    test::rewriteEntry(file, map, lost, 0,
                                       BbtEntry{b.bid + 4, b.ib, std::uint16_t(b.cb), 1});
                } else {
                    NbtEntry e = test::entryOf(nodes, lost.keys[0]);
                    e.nid += 1;
                    test::rewriteEntry(file, map, lost, 0, e);
                }
            } else {
                const std::uint64_t ib =
                    damage == Damage::PastTheEnd ? pagePastTheEnd(file, layout()) : lost.ib + 8;
                test::rewriteEntry(file, map, parent, static_cast<std::uint32_t>(slot),
                                   BtEntry{lost.keys[0], lost.bid, ib});
            }
            const auto run = test::runTreeWalk(layout(), file);

            const auto expected =
                test::expectedWalkWithout(map, nodes, tree, test::leafKeysBelow(map, lost));
            EXPECT_EQ(test::blockIds(run->index), expected.bids);
            EXPECT_EQ(test::nodeFacts(run->index), expected.nodes);
            test::expectSoundTree(run->index.nodes());
        }
    }
}

// A pointer left past the last entry of a page (as Outlook leaves them) that names a leaf page now
// used elsewhere in the tree, with the key of the entry before it: walking it takes nothing, and
// the page is still walked from its rightful parent later.
TEST_P(TreeWalk, LeftoverPointerDoesNotHideAPageFromItsParent) {
    for (const BTree tree : {BTree::Block, BTree::Node}) {
        test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {6, 4}, 3);
        const auto& nodes = store.nodes;
        auto& file = store.bytes;
        const auto& map = store.map();
        const PlacedPage& root = map.root(tree);
        ASSERT_EQ(root.cLevel, 3);
        auto lastBelow = [&](const PlacedPage* p, std::uint8_t level) {
            while (p->cLevel > level)
                p = &map.pages[p->children.back()];
            return p;
        };
        const PlacedPage& holder = *lastBelow(&map.pages[root.children[0]], 1);
        const PlacedPage* reused = &map.pages[root.children[1]];
        while (reused->cLevel > 0)
            reused = &map.pages[reused->children.front()];
        test::appendEntry(file, map, holder, holder.keys.back(), reused->ib);

        const auto run = test::runTreeWalk(layout(), file);
        const auto expected = test::expectedWalkWithout(map, nodes, tree, {});
        EXPECT_EQ(test::blockIds(run->index), expected.bids);
        EXPECT_EQ(test::nodeFacts(run->index), expected.nodes);
    }
}

// Block ids and node ids at or above 0x7FFFFFFF are not walked.
TEST_P(TreeWalk, IdsAtOrAboveTheRootBoundAreNotWalked) {
    for (const std::uint32_t maxEntries : {kNoLimit, 3u}) {
        PstBuilder builder(layout(), NDB_CRYPT_NONE);
        auto nodes = test::addMailbox(builder, {2, 1});
        const auto heap = test::heapBlockFor(0);
        const std::uint64_t low = builder.addRawBlock(0x7FFFFFFC, heap);
        builder.addRawBlock(0x80000000, heap);
        std::vector<std::uint64_t> bigNids = {0x7FFFFFFF, 0x80000024, 0xFFFFFFE4};
        if (!layout().isAnsi()) {
            builder.addRawBlock(0x1'0000'0004ull, heap);
            bigNids.push_back(0x1'0000'0021ull);
        }
        for (std::uint64_t nid : bigNids)
            builder.addNode({nid, low, 0, 0});
        builder.addNode({0x7FFFFFE4, low, 0, 0});
        nodes.push_back({0x7FFFFFE4, low, 0, 0});
        builder.setMaxEntriesPerPage(maxEntries);
        const auto file = builder.build();

        const auto run = test::runTreeWalk(layout(), file);
        auto bids = test::blockIds(builder.map());
        std::erase_if(bids, [](std::uint64_t b) { return b >= 0x7FFFFFFF; });
        EXPECT_EQ(test::blockIds(run->index), bids) << maxEntries;
        EXPECT_EQ(test::nodeFacts(run->index), test::expectedFacts(nodes)) << maxEntries;
    }
}

// Block ids never decrease within a leaf page: 4, 8, 6 yields 4 and 8, and the page ends there.
TEST_P(TreeWalk, DecreasingBlockIdEndsTheLeafPage) {
    test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE);
    auto nodes = store.nodes;
    auto& file = store.bytes;
    const auto& map = store.map();
    ASSERT_EQ(map.root(BTree::Block).cLevel, 0);
    const auto& third = map.block(12);
    test::rewriteEntry(file, map, map.root(BTree::Block), 2,
                       BbtEntry{6, third.ib, std::uint16_t(third.cb), 1});

    const auto run = test::runTreeWalk(layout(), file);
    EXPECT_EQ(test::blockIds(run->index), (std::vector<std::uint64_t>{4, 8}));
    for (auto& e : nodes)
        if (e.bidData > 8)
            e.bidData = 0;
    EXPECT_EQ(test::nodeFacts(run->index), test::expectedFacts(nodes));
}

// What the header alone decides: no walk, an empty index and the outcome the shell turns into its
// message.
TEST_P(TreeWalk, HeaderOutcomes) {
    test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE);
    const auto& healthy = store.bytes;
    struct Case {
        const char* what;
        std::uint32_t zeroAt;  // a header field to clear, or 0
        std::uint64_t size;    // the file's size
        bool badMagic;
        ScanOutcome outcome;
    };
    const auto& h = layout().header;
    const Case cases[] = {
        {"no \"!BDN\"", 0, healthy.size(), true, ScanOutcome::NotPst},
        {"block tree root 0", h.bbtRootIb, healthy.size(), false, ScanOutcome::Corrupt},
        {"node tree root 0", h.nbtRootIb, healthy.size(), false, ScanOutcome::Corrupt},
        {"only the first 100 bytes", 0, 100, false, ScanOutcome::Corrupt},
        {"an empty file", 0, 0, false, ScanOutcome::NotPst},
    };
    for (const auto& c : cases) {
        auto file = healthy;
        if (c.badMagic)
            file[0] ^= 0xFF;
        if (c.zeroAt != 0)
            test::zeroRange(file, c.zeroAt, layout().idWidth);
        test::truncateFile(file, c.size);
        const auto run = test::runTreeWalk(layout(), file);
        EXPECT_EQ(run->report.outcome, c.outcome) << c.what;
        EXPECT_TRUE(run->index.empty()) << c.what;
        EXPECT_EQ(run->index.blocks().size(), 0u) << c.what;
        EXPECT_EQ(run->report.pagesRead, 0u) << c.what;
    }
    const auto missing = test::runTreeWalk(layout(), test::TempDir().path() / "none.pst");
    EXPECT_EQ(missing->report.outcome, ScanOutcome::OpenFailed);
}

// A root offset past the end of the file: the Unicode walker fails the block tree at once, the
// ANSI one reads zeros there; either way no block is found and the nodes are kept. The node tree
// reads zeros, which hold no 0x21.
TEST_P(TreeWalk, RootPastTheEndOfTheFile) {
    test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {4, 3}, 4);
    const auto& nodes = store.nodes;
    const auto& healthy = store.bytes;
    for (const BTree tree : {BTree::Block, BTree::Node}) {
        auto file = healthy;
        const auto at =
            tree == BTree::Block ? layout().header.bbtRootIb : layout().header.nbtRootIb;
        storeIdLe(file, at, layout().idWidth, pagePastTheEnd(file, layout()));
        const auto run = test::runTreeWalk(layout(), file);
        if (tree == BTree::Block) {
            EXPECT_EQ(run->report.blockTreeWalked, layout().isAnsi());
            EXPECT_EQ(run->report.outcome, ScanOutcome::Corrupt);
            EXPECT_EQ(run->index.blocks().size(), 0u);
            EXPECT_EQ(run->index.nodes().size(), nodes.size());
        } else {
            EXPECT_EQ(run->report.outcome, ScanOutcome::Empty);
            EXPECT_EQ(run->index.blocks().size(), store.map().blocks.size());
        }
    }
}

class RecordingObserver : public platform::ScanObserver {
  public:
    void setRange(ProgressBar bar, int low, int high) override {
        ranges.emplace_back(bar, low, high);
    }
    void step(ProgressBar bar) override {
        ++(bar == ProgressBar::Main ? mainSteps : secondSteps);
        if (stopAtMainStep != 0 && mainSteps == stopAtMainStep)
            stop->requestStop();
    }
    void status(platform::ScanText text) override { texts.push_back(text); }
    void setPosition(ProgressBar bar, int position) override {
        positions.emplace_back(bar, position);
    }

    std::vector<std::tuple<ProgressBar, int, int>> ranges;
    std::vector<std::pair<ProgressBar, int>> positions;
    int mainSteps = 0, secondSteps = 0;
    std::vector<platform::ScanText> texts;
    int stopAtMainStep = 0;
    platform::StopToken* stop = nullptr;
};

// The main bar steps once per leaf page of either tree and once after the block tree; the second
// bar after the header, after the block tree and at the end.
TEST_P(TreeWalk, ProgressFollowsTheLeafPages) {
    test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {6, 3}, 3);
    const auto& file = store.bytes;
    const auto& map = store.map();
    RecordingObserver observer;
    const auto run = test::runTreeWalk(layout(), file, &observer);
    ASSERT_EQ(run->report.outcome, ScanOutcome::Ok);
    const auto leafPages = map.pagesAt(BTree::Block, 0).size() + map.pagesAt(BTree::Node, 0).size();
    EXPECT_EQ(observer.mainSteps, static_cast<int>(leafPages) + 1);
    EXPECT_EQ(observer.secondSteps, 3);
    EXPECT_EQ(observer.texts, (std::vector<platform::ScanText>{platform::ScanText::ScanningFile}));
    using R = std::tuple<ProgressBar, int, int>;
    EXPECT_EQ(observer.ranges,
              (std::vector<R>{R{ProgressBar::Main, 0, 500}, R{ProgressBar::Second, 0, 3}}));
    // However few the pages, the main bar stands at its end when the walk has ended.
    using P = std::pair<ProgressBar, int>;
    EXPECT_EQ(observer.positions, std::vector<P>{P(ProgressBar::Main, 500)});
}

// The stop request is polled before every page: after it, no page is read, and the index is
// emptied.
TEST_P(TreeWalk, StopEndsTheWalkAndEmptiesTheIndex) {
    test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {8, 4}, 3);
    const auto& file = store.bytes;
    const auto whole = test::runTreeWalk(layout(), file);

    platform::StopToken stop;
    RecordingObserver observer;
    observer.stop = &stop;
    observer.stopAtMainStep = 1;  // at the first leaf page
    const auto run = test::runTreeWalk(layout(), file, &observer, &stop);
    EXPECT_EQ(run->report.outcome, ScanOutcome::Stopped);
    EXPECT_TRUE(run->index.empty());
    EXPECT_EQ(run->index.blocks().size(), 0u);
    EXPECT_EQ(observer.mainSteps, 2) << "the leaf page, then the end of the block tree";
    EXPECT_LT(run->report.pagesRead, whole->report.pagesRead / 2);

    stop.requestStop();
    const auto before = test::runTreeWalk(layout(), file, nullptr, &stop);
    EXPECT_EQ(before->report.outcome, ScanOutcome::Stopped);
    EXPECT_EQ(before->report.pagesRead, 0u);
}

}  // namespace
}  // namespace velmarq::pst
