// The "Advance Scan" where a literal reading of its design loses data or loops: moved records keep
// exact child counts, no record ends up below itself, children met before their parent are kept,
// a damaged encoding byte is guessed around, page pointers back up the tree end, a damaged first
// child does not make its parent a leaf, and no page yields more entries than it has room for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pst/core/endian.h"
#include "tests/support/damage.h"
#include "tests/support/layout_params.h"
#include "tests/support/pst_builder.h"
#include "tests/support/synthetic_store.h"
#include "tests/support/tree_walk_run.h"

namespace velmarq::pst {
namespace {

using platform::ScanOutcome;
using test::BTree;
using test::PlacedPage;
using test::PstBuilder;

class TreeWalkFaults : public ::testing::TestWithParam<const Layout*> {
  protected:
    const Layout& layout() const { return *GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Layouts, TreeWalkFaults, test::everyLayoutParam(), test::layoutParamName);

std::uint64_t nextPageIb(const std::vector<std::uint8_t>& file, const Layout& layout) {
    return (file.size() + layout.page.size - 1) / layout.page.size * layout.page.size;
}

// A node-tree leaf page with these entries at ib (its trailer is not looked at).
void plantNodeLeaf(std::vector<std::uint8_t>& file, const Layout& layout, std::uint64_t ib,
                   const std::vector<NbtEntry>& entries) {
    std::vector<std::uint8_t> page(layout.page.size, 0);
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        encodeNbtEntry(layout, page, i, entries[i]);
    test::overwrite(file, ib, page);
}

// A node-tree entry met again on a later leaf page (a newer copy of the page, linked from the
// root) with another parent moves the record: no second record, the blocks and parent id of the
// newer entry, and both parents count their children exactly. The engine descends by cChildren.
TEST_P(TreeWalkFaults, RepeatedNodeMovesItsRecordAndKeepsChildCountsExact) {
    PstBuilder builder(layout(), NDB_CRYPT_PERMUTE);
    const auto nodes = test::addMailbox(builder, {3, 2});  // 12 nodes
    builder.setMaxEntriesPerPage(5);
    const std::uint64_t newerBlock = builder.addBlock(test::heapBlockFor(1));
    auto file = builder.build();
    const auto& map = builder.map();
    const PlacedPage& root = map.root(BTree::Node);
    ASSERT_EQ(root.cLevel, 1);

    const std::uint32_t oldFolder = test::kFirstFolderNid;
    const std::uint32_t newFolder = test::kFirstFolderNid + 2 * test::kNidStep;
    const NbtEntry moved{test::kFirstMessageNid, newerBlock, 0, newFolder};
    const NbtEntry next = test::entryOf(nodes, test::kFirstMessageNid + test::kNidStep);
    const std::uint64_t copyIb = nextPageIb(file, layout());
    plantNodeLeaf(file, layout(), copyIb, {moved, next});
    test::appendEntry(file, map, root, moved.nid, copyIb);

    const auto run = test::runTreeWalk(layout(), file);
    const NodeTree& tree = run->index.nodes();
    test::expectSoundTree(tree);
    EXPECT_EQ(tree.size(), nodes.size());
    const NodeIndex m = tree.findFirst(moved.nid);
    ASSERT_NE(m, kNoNode);
    ASSERT_NE(tree[m].pParent, kNoNode);
    EXPECT_EQ(tree[tree[m].pParent].nid, newFolder);
    EXPECT_EQ(tree[m].nidParent, newFolder);
    EXPECT_EQ(run->index.block(tree[m].dataBlock).bid, newerBlock);
    EXPECT_EQ(tree[tree.findFirst(oldFolder)].cChildren, 1u);
    EXPECT_EQ(tree[tree.findFirst(newFolder)].cChildren, 4u)
        << "two messages, a folder, the moved one";
}

// A record waits for a parent that names it as its own parent (A waits for B, B below A): it is
// not attached below its own child, which would cut both off in a loop; A goes to the top level
// with B below it. On one leaf page and on two.
TEST_P(TreeWalkFaults, RecordIsNeverAttachedBelowItsOwnChild) {
    for (const std::uint32_t maxEntries : {16u, 3u}) {
        PstBuilder builder(layout(), NDB_CRYPT_PERMUTE);
        auto nodes = test::addMailbox(builder, {2, 0});
        const std::uint32_t a = 0x8422, b = 0x8442;
        builder.addNode({a, builder.addBlock(test::heapBlockFor(a)), 0, b});
        builder.addNode({b, builder.addBlock(test::heapBlockFor(b)), 0, a});
        builder.setMaxEntriesPerPage(maxEntries);
        const auto run = test::runTreeWalk(layout(), builder.build());
        const NodeTree& tree = run->index.nodes();
        test::expectSoundTree(tree);
        EXPECT_EQ(tree.size(), nodes.size() + 2);
        const NodeIndex ra = tree.findFirst(a), rb = tree.findFirst(b);
        EXPECT_EQ(tree[ra].pParent, kNoNode) << maxEntries;
        EXPECT_EQ(tree[rb].pParent, ra) << maxEntries;
        EXPECT_EQ(run->report.orphansAtTopLevel, 1u);
    }
}

// Children met before their parent, on the same leaf page or on earlier ones (a folder moved into
// a folder made after it), are attached to it when it comes, every one of them, in the order
// met; a record whose parent never comes goes to the top level.
TEST_P(TreeWalkFaults, ChildrenMetBeforeTheirParentAreKept) {
    for (const std::uint32_t maxEntries : {64u, 2u}) {
        PstBuilder builder(layout(), NDB_CRYPT_PERMUTE);
        auto nodes = test::addMailbox(builder, {1, 0});
        const std::uint32_t parent = 0x8822;
        std::vector<std::uint64_t> children;
        for (std::uint32_t nid = 0x8422; nid < 0x8422 + 3 * test::kNidStep; nid += test::kNidStep) {
            children.push_back(nid);
            nodes.push_back({nid, builder.addBlock(test::heapBlockFor(nid)), 0, parent});
        }
        nodes.push_back(
            {parent, builder.addBlock(test::heapBlockFor(parent)), 0, test::kRootFolderNid});
        nodes.push_back({0x8842, builder.addBlock(test::heapBlockFor(0x8842)), 0, 0x9922});
        for (const auto& e : nodes)
            if (e.nid >= 0x8422)
                builder.addNode(e);
        builder.setMaxEntriesPerPage(maxEntries);
        const auto run = test::runTreeWalk(layout(), builder.build());

        EXPECT_EQ(test::nodeFacts(run->index), test::expectedFacts(nodes)) << maxEntries;
        test::expectSoundTree(run->index.nodes());
        const NodeTree& tree = run->index.nodes();
        std::vector<std::uint64_t> attached;
        for (NodeIndex c = tree[tree.findFirst(parent)].pFirstChild; c != kNoNode;
             c = tree[c].pNext)
            attached.push_back(tree[c].nid);
        EXPECT_EQ(attached, children);
        EXPECT_EQ(run->report.orphansAtTopLevel, 1u) << "0x8842, whose parent never comes";
        EXPECT_EQ(tree[tree.last()].nid, 0x8842u);
    }
}

// A header whose encoding byte names no known encoding: the encoding is guessed from the node
// data, as the normal scan does, instead of leaving every block undecoded.
TEST_P(TreeWalkFaults, UnknownEncodingByteFallsBackToTheGuess) {
    for (const CryptMethod crypt : {NDB_CRYPT_NONE, NDB_CRYPT_PERMUTE, NDB_CRYPT_CYCLIC}) {
        test::MailboxFile store(layout(), crypt, {3, 3});
        auto& file = store.bytes;
        file[layout().header.cryptMethod] = 7;
        const auto run = test::runTreeWalk(layout(), file);
        EXPECT_EQ(run->report.outcome, ScanOutcome::Ok);
        EXPECT_EQ(run->report.headerCryptMethod, 7);
        EXPECT_TRUE(run->report.cryptMethodGuessed);
        EXPECT_EQ(run->index.cryptMethod(), crypt) << int(crypt);
    }
}

// A page pointer back to the page itself or to an ancestor, with the very key the page begins
// with, so that the first-key test passes: the walk does not go round, reads each page a bounded
// number of times and yields every entry once, losing only the subtree whose pointer was replaced.
TEST_P(TreeWalkFaults, PagePointersBackUpTheTreeEnd) {
    enum class Target { Itself, Ancestor };
    for (const BTree tree : {BTree::Block, BTree::Node}) {
        for (const Target target : {Target::Itself, Target::Ancestor}) {
            SCOPED_TRACE(::testing::Message() << (tree == BTree::Block ? "block" : "node")
                                              << (target == Target::Itself ? " itself" : " up"));
            test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {6, 4}, 3);
            const auto& nodes = store.nodes;
            auto& file = store.bytes;
            const auto& map = store.map();
            const PlacedPage& root = map.root(tree);
            ASSERT_GE(root.cLevel, 2);
            // The pointer in entry 0 of the root (to itself) or of its first child (to the root).
            const PlacedPage& holder =
                target == Target::Itself ? root : map.pages[root.children[0]];
            const PlacedPage& replaced = map.pages[holder.children[0]];
            test::rewriteEntry(file, map, holder, 0, BtEntry{holder.keys[0], root.bid, root.ib});

            const auto expected =
                test::expectedWalkWithout(map, nodes, tree, test::leafKeysBelow(map, replaced));
            const auto run = test::runTreeWalk(layout(), file);
            EXPECT_EQ(test::blockIds(run->index), expected.bids);
            EXPECT_EQ(test::nodeFacts(run->index), expected.nodes);
            test::expectSoundTree(run->index.nodes());
            EXPECT_LE(run->report.pagesRead, map.pages.size() + 4 * (layout().btEntryMax + 2));
        }
    }
}

// The first child page of the root is damaged before any leaf entry has been found: the next
// children are tried, find the leaf depth, and everything they hold is found; the root is not
// taken for a leaf page (which would make garbage of its entries and lose the rest).
TEST_P(TreeWalkFaults, DamagedFirstChildDoesNotMakeItsParentALeaf) {
    for (const BTree tree : {BTree::Block, BTree::Node}) {
        SCOPED_TRACE(tree == BTree::Block ? "block tree" : "node tree");
        test::MailboxFile store(layout(), NDB_CRYPT_PERMUTE, {4, 3}, 4);
        const auto& nodes = store.nodes;
        auto& file = store.bytes;
        const auto& map = store.map();
        const PlacedPage& first = *map.pagesAt(tree, 0).front();
        test::zeroRange(file, first.ib, layout().page.size);
        const auto expected =
            test::expectedWalkWithout(map, nodes, tree, test::leafKeysBelow(map, first));
        const auto run = test::runTreeWalk(layout(), file);
        EXPECT_EQ(test::blockIds(run->index), expected.bids);
        EXPECT_EQ(test::nodeFacts(run->index), expected.nodes);
        const std::uint8_t depth =
            tree == BTree::Block ? run->index.bBbtLeafDepth : run->index.bNbtLeafDepth;
        EXPECT_EQ(depth, map.root(tree).cLevel);
    }
}

// Bytes just past the last entry a page has room for (its unused tail and the page trailer) that
// happen to read as one more entry: never taken. In a full block-tree leaf page that entry would
// be a block; in a full intermediate page it would name a page of nodes planted at the end.
TEST_P(TreeWalkFaults, NoPageYieldsMoreEntriesThanItHasRoomFor) {
    const Layout& l = layout();
    for (const BTree tree : {BTree::Block, BTree::Node}) {
        SCOPED_TRACE(tree == BTree::Block ? "full block-tree leaf" : "full intermediate page");
        PstBuilder builder(l, NDB_CRYPT_NONE);
        const auto heap = test::heapBlockFor(0);
        std::uint64_t lastId = 0;
        if (tree == BTree::Block) {
            builder.addNode({0x21, 4, 0, 0});
            for (std::uint32_t i = 0; i < l.bbtLeafMax; ++i)
                lastId = builder.addBlock(heap);
        } else {
            builder.addBlock(heap);
            lastId = 0x21;
            for (std::uint32_t i = 0; i < l.nbtLeafMax * l.btEntryMax; ++i, lastId += 0x20)
                builder.addNode({lastId, 4, 0, 0});
            lastId -= 0x20;
        }
        auto file = builder.build();
        const auto& map = builder.map();
        const PlacedPage& full = map.root(tree);
        ASSERT_EQ(full.keys.size(), tree == BTree::Block ? l.bbtLeafMax : l.btEntryMax);
        ASSERT_EQ(full.cLevel, tree == BTree::Block ? 0 : 1);

        const std::uint64_t extraId = lastId + 0x40;
        std::vector<std::uint8_t> entry;
        if (tree == BTree::Block) {
            entry.resize(l.bbtEntrySize);
            storeIdLe(entry, 0, l.idWidth, extraId);
            storeIdLe(entry, l.idWidth, l.idWidth, map.block(4).ib);
            storeLe<std::uint16_t>(entry, 2 * l.idWidth, 32);
        } else {
            const std::uint64_t planted = nextPageIb(file, l);
            plantNodeLeaf(file, l, planted, {{extraId, 4, 0, 0}});
            entry.resize(l.btEntrySize);
            storeIdLe(entry, 0, l.idWidth, extraId);
            storeIdLe(entry, 2 * l.idWidth, l.idWidth, planted);
        }
        const std::uint32_t capacity = tree == BTree::Block ? l.bbtLeafMax : l.btEntryMax;
        test::overwrite(file, full.ib + capacity * entry.size(), entry);

        const auto run = test::runTreeWalk(l, file);
        const auto ids = test::blockIds(run->index);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), extraId), 0);
        EXPECT_EQ(run->index.FindNodeTreeEntry(extraId), kNoNode);
        EXPECT_EQ(ids.size(), map.blocks.size());
        EXPECT_EQ(run->index.nodes().size(),
                  tree == BTree::Block ? 1u : l.nbtLeafMax * l.btEntryMax);
    }
}

}  // namespace
}  // namespace velmarq::pst
