// Each damage helper does what it says, and only that, in every layout.
#include "tests/support/damage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pst/core/endian.h"
#include "tests/support/pst_builder.h"
#include "tests/support/structure_checks.h"

namespace velmarq::test {
namespace {

using pst::Layout;

const Layout* const kLayouts[] = {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()};

struct Built {
    std::vector<std::uint8_t> file;
    BuildMap map;
};

// Eight nodes over eight blocks and a compressed block; three entries a page, so both trees have
// leaves under an intermediate root.
Built smallFile(const Layout& layout) {
    PstBuilder builder(layout, pst::NDB_CRYPT_CYCLIC);
    builder.setMaxEntriesPerPage(3);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const std::vector<std::uint8_t> data(200 + 40 * i, static_cast<std::uint8_t>(i + 1));
        builder.addNode({0x21 + 0x20 * i, builder.addBlock(data), 0, 0});
    }
    builder.addCompressedBlock(std::vector<std::uint8_t>(3000, 'x'));
    auto file = builder.build();
    return {std::move(file), builder.map()};
}

std::uint64_t pastTheEnd(const std::vector<std::uint8_t>& file, std::uint64_t alignment) {
    return (file.size() / alignment + 2) * alignment;  // leaves a gap after the last byte
}

TEST(Damage, ZeroRangeClearsTheBytesAndBreaksTheBlocksCrc) {
    for (const Layout* layout : kLayouts) {
        auto [file, map] = smallFile(*layout);
        const auto size = file.size();
        const PlacedBlock& block = map.blocks[2];
        zeroRange(file, block.ib, block.cb);
        EXPECT_TRUE(std::all_of(file.begin() + block.ib, file.begin() + block.ib + block.cb,
                                [](std::uint8_t b) { return b == 0; }));
        const BlockCheck check = checkBlock(*layout, file, block.ib, block.cb);
        EXPECT_TRUE(check.sigMatches);
        EXPECT_FALSE(check.crcMatches);
        EXPECT_TRUE(checkBlock(*layout, file, map.blocks[3].ib, map.blocks[3].cb).valid());
        EXPECT_EQ(file.size(), size);
    }
}

TEST(Damage, OverwriteReplacesBytesAndGrowsTheFile) {
    auto [file, map] = smallFile(Layout::unicode());
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    overwrite(file, 0x4800, bytes);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + 0x4800));

    const auto size = file.size();
    overwrite(file, size + 10, bytes);
    EXPECT_EQ(file.size(), size + 13);
    EXPECT_TRUE(std::all_of(file.begin() + size, file.begin() + size + 10,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(file.back(), 3);
}

TEST(Damage, TruncateCutsOffTheNodeRoot) {
    for (const Layout* layout : kLayouts) {
        auto [file, map] = smallFile(*layout);
        const std::uint64_t rootIb = map.root(BTree::Node).ib;
        EXPECT_TRUE(checkPage(*layout, file, rootIb).valid());
        truncateFile(file, rootIb + 100);
        EXPECT_EQ(file.size(), rootIb + 100);
        EXPECT_FALSE(checkPage(*layout, file, rootIb).present);
    }
}

TEST(Damage, PlantedPageCopyIsValidAtItsNewOffset) {
    for (const Layout* layout : kLayouts) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        auto [file, map] = smallFile(*layout);
        const PlacedPage& leaf = *map.pagesAt(BTree::Node, 0)[1];
        const auto original = checkPage(*layout, file, leaf.ib).trailer;

        // A newer-looking copy: its first entry names another node.
        const std::uint64_t refreshedIb = pastTheEnd(file, layout->page.size);
        std::vector<std::uint8_t> nid(layout->idWidth);
        pst::storeIdLe(nid, 0, layout->idWidth, 0x7777);
        const Patch patches[] = {{0, nid}};
        plantCopy(file, map, leaf, refreshedIb, patches);
        const PageCheck refreshed = checkPage(*layout, file, refreshedIb);
        EXPECT_TRUE(refreshed.valid());
        EXPECT_EQ(refreshed.trailer.bid, leaf.bid);
        EXPECT_EQ(refreshed.trailer.cEnt, original.cEnt);
        EXPECT_EQ(pst::parseNbtEntry(*layout, std::span(file).subspan(refreshedIb), 0)->nid,
                  0x7777u);
        EXPECT_EQ(pst::parseNbtEntry(*layout, std::span(file).subspan(leaf.ib), 0)->nid,
                  leaf.keys[0])
            << "the original stays";

        // A stale copy keeps the signature of its old offset.
        const std::uint64_t staleIb = refreshedIb + layout->page.size;
        plantCopy(file, map, leaf, staleIb, {}, CopyTrailer::Stale);
        const PageCheck stale = checkPage(*layout, file, staleIb);
        EXPECT_TRUE(stale.crcMatches);
        EXPECT_FALSE(stale.sigMatches);
        EXPECT_EQ(stale.trailer.wSig, original.wSig);
    }
}

TEST(Damage, PlantedBlockCopyIsFoundWithAValidTrailer) {
    for (const Layout* layout : kLayouts) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        auto [file, map] = smallFile(*layout);
        for (const PlacedBlock& block : {map.blocks[1], map.blocks.back()}) {
            const std::uint64_t ib = pastTheEnd(file, layout->blockAlignment);
            const Patch patches[] = {{5, {0xAB}}};
            plantCopy(file, map, block, ib, patches);
            const BlockCheck copy = checkBlock(*layout, file, ib, block.cb);
            EXPECT_TRUE(copy.valid());
            EXPECT_EQ(copy.trailer.bid, block.bid);
            EXPECT_EQ(copy.trailer.cbInflated,
                      checkBlock(*layout, file, block.ib, block.cb).trailer.cbInflated);
            EXPECT_EQ(copy.stored[5], 0xAB);

            const std::uint64_t staleIb = pastTheEnd(file, layout->blockAlignment);
            plantCopy(file, map, block, staleIb, patches, CopyTrailer::Stale);
            const BlockCheck stale = checkBlock(*layout, file, staleIb, block.cb);
            EXPECT_TRUE(stale.present && stale.plausible && stale.startMatches);
            EXPECT_FALSE(stale.sigMatches);
            EXPECT_FALSE(stale.crcMatches) << "the patch is not in the old CRC";
        }
    }
}

TEST(Damage, RewrittenEntryLeavesAnOtherwiseValidPage) {
    for (const Layout* layout : kLayouts) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        auto [file, map] = smallFile(*layout);
        const std::uint64_t high = layout->isAnsi() ? 0 : 0x1'0000'0000ull;
        const PlacedPage& bbtRoot = map.root(BTree::Block);
        const PlacedPage& nbtRoot = map.root(BTree::Node);
        const PlacedPage& bbtLeaf = *map.pagesAt(BTree::Block, 0)[0];
        const PlacedPage& nbtLeaf = *map.pagesAt(BTree::Node, 0)[0];

        // A child pointer back at the page itself.
        const pst::BtEntry loop{bbtRoot.keys[1], bbtRoot.bid, bbtRoot.ib};
        rewriteEntry(file, map, bbtRoot, 1, loop);
        // A child pointer at the root from the last entry of the node root.
        const pst::BtEntry toRoot{nbtRoot.keys.back(), nbtRoot.bid, nbtRoot.ib};
        rewriteEntry(file, map, nbtRoot, static_cast<std::uint32_t>(nbtRoot.keys.size() - 1),
                     toRoot);
        // An odd block id and one above 32 bits.
        const pst::BbtEntry odd{5, map.blocks[0].ib, 100, 1};
        const pst::BbtEntry wide{high + 8, map.blocks[1].ib, 100, 1};
        rewriteEntry(file, map, bbtLeaf, 0, odd);
        rewriteEntry(file, map, bbtLeaf, 1, wide);
        const pst::NbtEntry node{0x21, high + 0x11, 0, 0x21};
        rewriteEntry(file, map, nbtLeaf, 0, node);

        for (const PlacedPage* page : {&bbtRoot, &nbtRoot, &bbtLeaf, &nbtLeaf})
            EXPECT_TRUE(checkPage(*layout, file, page->ib).valid()) << page->ib;
        const auto at = [&](const PlacedPage& page) { return std::span(file).subspan(page.ib); };
        EXPECT_EQ(pst::parseBtEntry(*layout, at(bbtRoot), 1)->ib, bbtRoot.ib);
        EXPECT_EQ(pst::parseBtEntry(*layout, at(bbtRoot), 0)->ib, map.pages[bbtRoot.children[0]].ib)
            << "other entries stay";
        EXPECT_EQ(pst::parseBtEntry(*layout, at(nbtRoot), nbtRoot.keys.size() - 1)->bid,
                  nbtRoot.bid);
        EXPECT_EQ(pst::parseBbtEntry(*layout, at(bbtLeaf), 0)->bid, 5u);
        EXPECT_EQ(pst::parseBbtEntry(*layout, at(bbtLeaf), 1)->bid, high + 8);
        EXPECT_EQ(pst::parseNbtEntry(*layout, at(nbtLeaf), 0)->bidData, high + 0x11);
    }
}

TEST(Damage, CorruptCrcBreaksOnlyTheCrc) {
    for (const Layout* layout : kLayouts) {
        auto [file, map] = smallFile(*layout);
        const PlacedPage& page = map.root(BTree::Block);
        const PlacedBlock& block = map.blocks[4];
        corruptCrc(file, map, page);
        corruptCrc(file, map, block);
        const PageCheck pageCheck = checkPage(*layout, file, page.ib);
        EXPECT_TRUE(pageCheck.present && pageCheck.sigMatches);
        EXPECT_FALSE(pageCheck.crcMatches);
        const BlockCheck blockCheck = checkBlock(*layout, file, block.ib, block.cb);
        EXPECT_TRUE(blockCheck.present && blockCheck.plausible && blockCheck.sigMatches);
        EXPECT_FALSE(blockCheck.crcMatches);
    }
}

}  // namespace
}  // namespace velmarq::test
