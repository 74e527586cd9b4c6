// The "Advance Scan" on real files and against the normal scan: on healthy files it finds exactly
// what their own trees list, and every node it finds the normal scan finds too; on a file whose
// block tree is broken it says so and keeps the nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "pst/scan/normal_scan.h"
#include "tests/support/fixtures.h"
#include "tests/support/layout_params.h"
#include "tests/support/live_btree.h"
#include "tests/support/pst_builder.h"
#include "tests/support/synthetic_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_walk_run.h"

namespace velmarq::pst {
namespace {

using platform::ScanOutcome;

const Layout& layoutOf(const std::string& name) {
    return name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode();
}

// (nid, parent id, data block id, subnode block id) as the walk linked them.
using Linked = std::tuple<std::uint64_t, std::uint32_t, std::uint64_t, std::uint64_t>;

std::vector<Linked> linkedNodes(const PstTreeIndex& index) {
    std::vector<Linked> out;
    const NodeTree& t = index.nodes();
    auto bidOf = [&](BlockHandle h) { return h == kNoBlock ? 0 : index.block(h).bid; };
    for (NodeIndex i = 0; i < t.size(); ++i)
        out.emplace_back(t[i].nid, t[i].nidParent, bidOf(t[i].dataBlock), bidOf(t[i].subnodeBlock));
    std::sort(out.begin(), out.end());
    return out;
}

// The two procedures differ on purpose in how they file the root folder, which names itself as
// its parent: the normal scan records no parent.
std::vector<test::NodeFact> withoutSelfParents(std::vector<test::NodeFact> facts) {
    for (auto& f : facts)
        if (f.nidParent == f.nid)
            f.nidParent = 0;
    std::sort(facts.begin(), facts.end());
    return facts;
}

// Every block and node the file's own trees list, linked as they say, in the encoding the header
// names. The walk may find more: it does not trust a page's entry count, so entries left past the
// count that still fit the page's key range are taken too.
TEST(TreeWalkReal, HealthyFilesGiveEverythingTheirTreesList) {
    for (const auto& name : test::fixturePsts({"ansi", "unicode"})) {
        const Layout& layout = layoutOf(name);
        const auto live = test::readLiveTrees(layout, test::readFixture(name));
        ASSERT_TRUE(live.complete) << name;
        const auto run = test::runTreeWalk(layout, test::fixturePath(name));
        const PstTreeIndex& index = run->index;
        EXPECT_EQ(run->report.outcome, ScanOutcome::Ok) << name;
        EXPECT_EQ(index.cryptMethod(), NDB_CRYPT_PERMUTE) << name;
        test::expectSoundTree(index.nodes());

        for (const auto& b : live.blocks) {
            const BlockHandle h = index.FindBlockListEntry(b.bid);
            ASSERT_NE(h, kNoBlock) << name << " block " << std::hex << b.bid;
            EXPECT_EQ(index.block(h).ib, b.ib) << name << " block " << std::hex << b.bid;
        }
        const auto walked = linkedNodes(index);
        auto linkedBid = [&](std::uint64_t bid) {
            const BlockHandle h = index.FindBlockListEntry(bid);
            return h == kNoBlock ? 0 : index.block(h).bid;
        };
        for (const auto& n : live.nodes) {
            const Linked expected{n.nid, n.nidParent, linkedBid(n.bidData), linkedBid(n.bidSub)};
            EXPECT_TRUE(std::binary_search(walked.begin(), walked.end(), expected))
                << name << " nid " << std::hex << n.nid;
        }
        EXPECT_EQ(walked.size(), live.nodes.size()) << name << ": no stale node entries here";
    }
}

// Every (node id, parent id, data block) the walk returns is also found by the normal scan, once
// what the two treat differently on purpose is set aside: nodes without a data block or with one
// under 16 bytes (the normal scan keeps neither), the self-parented root folder, and the stale
// copies only the normal scan keeps (it may find more; never less).
TEST(TreeWalkReal, EveryNodeOfHealthyFilesIsFoundByTheNormalScanToo) {
    for (const auto& name : test::fixturePsts({"ansi", "unicode"})) {
        const Layout& layout = layoutOf(name);
        const auto path = test::fixturePath(name);
        const auto run = test::runTreeWalk(layout, path);
        PstScanIndex scan(layout);
        platform::StopToken stop;
        ASSERT_EQ(BuildScanIndex(path.string(), scan, stop, nullptr).outcome, ScanOutcome::Ok);

        auto key = [](const test::NodeFact& f) {
            return std::tuple(f.nid, f.nidParent, blockKey(f.dataBid));
        };
        std::set<std::tuple<std::uint64_t, std::uint32_t, std::uint64_t>> found;
        for (const auto& f : test::nodeFacts(scan))
            found.insert(key(f));
        int compared = 0;
        for (const auto& f : withoutSelfParents(test::nodeFacts(run->index))) {
            const BlockHandle data = run->index.FindBlockListEntry(f.dataBid);
            if (data == kNoBlock || run->index.block(data).cb < 16)
                continue;
            ++compared;
            EXPECT_TRUE(found.contains(key(f))) << name << " nid " << std::hex << f.nid;
        }
        EXPECT_GT(compared, 10) << name;
    }
}

// On synthetic files of every layout and encoding, with trees of several levels and no stale
// copies, both procedures build the same tree: the same records below the same parents.
class TreeWalkAgainstNormalScan : public ::testing::TestWithParam<const Layout*> {};
INSTANTIATE_TEST_SUITE_P(Layouts, TreeWalkAgainstNormalScan, test::everyLayoutParam(),
                         test::layoutParamName);

TEST_P(TreeWalkAgainstNormalScan, SyntheticTreesAgreeExactly) {
    const Layout& layout = *GetParam();
    struct Case {
        std::uint32_t maxEntriesPerPage;
        test::MailboxShape shape;
        CryptMethod crypt;
    };
    const Case cases[] = {
        {1000, {5, 4}, NDB_CRYPT_PERMUTE},
        {3, {7, 5}, NDB_CRYPT_NONE},
        {2, {9, 3}, NDB_CRYPT_CYCLIC},
    };
    for (const auto& c : cases) {
        const test::MailboxFile store(layout, c.crypt, c.shape, c.maxEntriesPerPage);
        test::TempDir dir;
        const auto path = dir.write("store.pst", store.bytes);
        const auto run = test::runTreeWalk(layout, path);
        PstScanIndex scan(layout);
        platform::StopToken stop;
        ASSERT_EQ(BuildScanIndex(path.string(), scan, stop, nullptr).outcome, ScanOutcome::Ok);
        // The normal scan files a parent met after its child twice: once ahead, once in order.
        auto scanned = test::nodeFacts(scan);
        scanned.erase(std::unique(scanned.begin(), scanned.end()), scanned.end());
        EXPECT_EQ(withoutSelfParents(test::nodeFacts(run->index)), scanned) << c.maxEntriesPerPage;
        EXPECT_EQ(run->index.cryptMethod(), scan.cryptMethod());
    }
}

// Block-tree root overwritten (both Debian readers give up on it), node tree intact but listing
// folders only: the damaged block tree is the outcome, and every node the node tree lists is kept.
TEST(TreeWalkReal, BrokenBlockTreeIsReportedAndTheNodesAreKept) {
    const std::string name = "damaged/aspose-bbt-root-overwritten.pst";
    const auto live = test::readLiveTrees(Layout::unicode(), test::readFixture(name));
    ASSERT_GT(live.nodes.size(), 10u);
    const auto run = test::runTreeWalk(Layout::unicode(), test::fixturePath(name));
    EXPECT_EQ(run->report.outcome, ScanOutcome::Corrupt);
    EXPECT_EQ(run->index.blocks().size(), 0u);
    EXPECT_EQ(run->index.nodes().size(), live.nodes.size());
    for (const auto& n : live.nodes)
        EXPECT_NE(run->index.FindNodeTreeEntry(n.nid), kNoNode) << std::hex << n.nid;
    test::expectSoundTree(run->index.nodes());
}

// A million nodes in a thousand folders (some moved into folders made after them), each page read
// about once: the work grows with the size of the trees, not with its square.
TEST(TreeWalkScale, MillionNodesAreWalkedWithWorkLinearInTheirNumber) {
    constexpr std::uint32_t kNodes = 1'000'000;
    constexpr std::uint32_t kFolders = 1000;
    const Layout& layout = Layout::unicode();
    test::PstBuilder builder(layout, NDB_CRYPT_PERMUTE);
    test::addLargeStore(builder, kNodes, kFolders, 16);
    const auto file = builder.build();
    const auto pages = builder.map().pages.size();

    const auto run = test::runTreeWalk(layout, file);
    EXPECT_EQ(run->report.outcome, ScanOutcome::Ok);
    EXPECT_EQ(run->index.nodes().size(), kNodes);
    EXPECT_EQ(run->report.orphansAtTopLevel, 0u);
    EXPECT_LE(run->report.pagesRead, pages + 2 * (layout.btEntryMax + 2));
    test::expectSoundTree(run->index.nodes());
}

}  // namespace
}  // namespace velmarq::pst
