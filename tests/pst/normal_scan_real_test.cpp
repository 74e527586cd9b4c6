// The normal scan on real files: it finds what the files' own trees list, and more where they
// are broken.
#include <gtest/gtest.h>

#include <map>

#include "pst/scan/normal_scan.h"
#include "tests/support/fixtures.h"
#include "tests/support/live_btree.h"

namespace velmarq::pst {
namespace {

const Layout& layoutOf(const std::string& name) {
    return name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode();
}

bool hasNode(const PstScanIndex& index, std::uint64_t nid) {
    return index.nodes().findFirst(nid) != kNoNode;
}

// Every node the file's node tree lists whose data block its block tree lists (16 bytes or more)
// is found by the scan, with a record for the live copy of its block; and the encoding is guessed
// right.
TEST(NormalScanReal, FindsEveryLiveNodeOfHealthyFiles) {
    for (const auto& name : test::fixturePsts({"ansi", "unicode"})) {
        const Layout& layout = layoutOf(name);
        const auto bytes = test::readFixture(name);
        const auto live = test::readLiveTrees(layout, bytes);
        ASSERT_TRUE(live.complete) << name;
        std::map<std::uint64_t, BbtEntry> liveBlocks;
        for (const auto& b : live.blocks)
            liveBlocks.emplace(blockKey(b.bid), b);

        PstScanIndex index(layout);
        platform::StopToken stop;
        const auto report = BuildScanIndex(test::fixturePath(name).string(), index, stop, nullptr);
        EXPECT_EQ(report.outcome, platform::ScanOutcome::Ok) << name;
        EXPECT_EQ(index.cryptMethod(), NDB_CRYPT_PERMUTE) << name;

        int compared = 0;
        for (const auto& n : live.nodes) {
            auto b = liveBlocks.find(blockKey(n.bidData));
            if (b == liveBlocks.end() || b->second.cb < 16)
                continue;
            ++compared;
            // Stale copies of a block stay in the index: one record per copy, the live one among
            // them.
            bool liveCopy = false;
            for (NodeIndex r : index.nodes().recordsOf(n.nid)) {
                const BlockHandle h = index.nodes()[r].dataBlock;
                liveCopy |= h != kNoBlock && index.block(h).ib == b->second.ib;
            }
            EXPECT_TRUE(liveCopy) << name << " nid " << std::hex << n.nid;
        }
        EXPECT_GT(compared, 10) << name;
    }
}

// An offline file of the 4 KB-page layout stores blocks of up to 65,512 bytes (its attachments of
// 80 to 95 KB lie in such blocks): the scan finds every block its block tree lists, the large ones
// included, at the place the tree gives.
TEST(NormalScanReal, FindsEveryBlockOfA4kPageFileHoweverLarge) {
    const std::string name = "4k/pst-extractor-outlook-com.ost";
    const Layout& layout = Layout::unicode4k();
    const auto bytes = test::readFixture(name);
    const auto live = test::readLiveTrees(layout, bytes);
    ASSERT_TRUE(live.complete);

    PstScanIndex index(layout);
    platform::StopToken stop;
    const auto report = BuildScanIndex(test::fixturePath(name).string(), index, stop, nullptr);
    ASSERT_EQ(report.outcome, platform::ScanOutcome::Ok);
    std::size_t large = 0;
    for (const auto& b : live.blocks) {
        if (b.cb < 16)
            continue;
        large += b.cb > Layout::kMaxSmallPageBlock;
        const BlockHandle h = index.findBlock(b.bid);
        ASSERT_NE(h, kNoBlock) << "block " << std::hex << b.bid << " of " << std::dec << b.cb
                               << " bytes";
        EXPECT_EQ(index.block(h).ib, b.ib) << std::hex << b.bid;
        EXPECT_EQ(index.block(h).cb, b.cb) << std::hex << b.bid;
    }
    EXPECT_EQ(large, 25u);
}

// Its block-tree root is overwritten (both Debian readers give up), and a task sits on a leaf
// page the live node tree no longer reaches: the scan still finds the task and its data.
TEST(NormalScanReal, RecoversWhatTheBrokenTreesHide) {
    const std::string name = "damaged/aspose-bbt-root-overwritten.pst";
    PstScanIndex index(Layout::unicode());
    platform::StopToken stop;
    const auto report = BuildScanIndex(test::fixturePath(name).string(), index, stop, nullptr);
    ASSERT_EQ(report.outcome, platform::ScanOutcome::Ok);
    constexpr std::uint64_t kTaskNid = 0x200024;
    const NodeIndex task = index.nodes().findFirst(kTaskNid);
    ASSERT_NE(task, kNoNode);
    ASSERT_NE(index.nodes()[task].dataBlock, kNoBlock);
    EXPECT_EQ(index.block(index.nodes()[task].dataBlock).bid, 0x78u);
    ASSERT_NE(index.nodes()[task].subnodeBlock, kNoBlock);
    EXPECT_TRUE(hasNode(index, 0x21)) << "the message store";
    EXPECT_TRUE(hasNode(index, 0x122)) << "the root folder";
    EXPECT_EQ(index.cryptMethod(), NDB_CRYPT_PERMUTE);
}

}  // namespace
}  // namespace velmarq::pst
