// Placement of blocks and pages around the allocation maps, and the maps and totals that result.
#include "store/pst/file_space.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "pst/core/endian.h"
#include "store/pst/write_error.h"

namespace velmarq::store {
namespace {

using pst::Layout;

// Keeps the map pages written (and where the last byte went); drops everything else, so that a
// test can place gigabytes.
class MapPageSink : public OutputSink {
  public:
    // A map page is recognised by its length alone, 512 bytes or the 4 KB layout's page size. A
    // second write at the same offset replaces the first, and since end is a maximum, writes may
    // come in any order.
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        if (bytes.size() == kMapPageSize ||
            bytes.size() == mapGeometry(Layout::unicode4k()).pageSize)
            pages[offset].assign(bytes.begin(), bytes.end());
        end = std::max(end, offset + bytes.size());
    }
    void sync() override {}
    void commit() override {}
    void discard() noexcept override {}

    // Keyed by file offset. Tests check count() before indexing, because operator[] on an absent
    // offset would insert an empty page, and reading its bytes would run out of bounds.
    std::map<std::uint64_t, std::vector<std::uint8_t>> pages;
    std::uint64_t end = 0;
};

// Fits only the layouts with 512-byte map pages, whose bits begin at an offset set by the layout.
// The 4 KB test builds its view itself, from the page's first byte and with its own length.
ConstMapBits bitsOf(const Layout& layout, const std::vector<std::uint8_t>& page) {
    return ConstMapBits(page.data() + mapBitsOffset(layout), kMapBitsSize);
}

// Takes 128 units of 64 bytes, or 16 units of 512 bytes in the 4 KB layout.
constexpr std::uint64_t kLargest = 8192;  // the span of a full block

TEST(FileSpace, StructuresAvoidTheMapPagesAndTheMapsRecordThem) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        MapPageSink sink;
        FileSpace space(*layout, sink, AllocationMaps::Written);
        // The first section opens at 0x4400 with an AMap and a PMap of 0x200 bytes each, so
        // content starts at 0x4800.
        EXPECT_EQ(space.placeBlock(64), 0x4800u);
        // The block ends at 0x4840, which is rounded up to the next multiple of 0x200. The seven
        // units skipped stay clear in the map, and the next block goes after the page, not into
        // the gap.
        EXPECT_EQ(space.placePage(), 0x4A00u) << "pages lie on page boundaries";
        EXPECT_EQ(space.placeBlock(128), 0x4C00u);
        std::uint64_t last = 0;
        for (int i = 0; i < 29; ++i)
            last = space.placeBlock(kLargest);
        EXPECT_EQ(last, 0x4C80u + 28 * kLargest);
        EXPECT_TRUE(sink.pages.empty()) << "a section's maps are written as the file leaves it";
        // 0x42400 - 0x3EC80 = 14,208 bytes are left: one more full block fits, the next does not.
        EXPECT_EQ(space.placeBlock(kLargest), 0x3EC80u);
        // Thirty full blocks end at 0x40C80, leaving 6,016 bytes, so a block of 8,192 moves on to
        // the next section. That one opens with an AMap only, hence 0x42400 + 0x200.
        EXPECT_EQ(space.placeBlock(kLargest), 0x42600u) << "after the second section's AMap";
        ASSERT_EQ(sink.pages.count(0x4400), 1u);
        ASSERT_EQ(sink.pages.count(0x4600), 1u);

        const auto& amap = sink.pages[0x4400];
        EXPECT_EQ(amap[layout->page.ptype], kPtypeAMap);
        EXPECT_EQ(pst::loadLe<std::uint16_t>(amap.data() + layout->page.wSig), 0);
        const ConstMapBits bits = bitsOf(*layout, amap);
        // Units: AMap and PMap 0-15, block 16, page 24-31, block 32-33, then 30 blocks of 128.
        for (std::uint32_t u = 0; u < 34 + 30 * 128; ++u)
            EXPECT_EQ(unitSet(bits, u), u < 17 || u >= 24) << "unit " << u;
        // The tail is 3,968 - 3,874 = 94 units, the 6,016 bytes that no full block could use.
        for (std::uint32_t u = 34 + 30 * 128; u < kUnitsPerSection; ++u)
            EXPECT_FALSE(unitSet(bits, u)) << "unit " << u;
        for (std::uint8_t b : bitsOf(*layout, sink.pages[0x4600]))
            EXPECT_EQ(b, 0xFF) << "no page is set aside in the page map";

        // Closes the section still being filled, so its AMap at 0x42400 is in the sink afterwards
        // and the totals cover both sections.
        const SpaceSummary summary = space.finish();
        EXPECT_EQ(summary.fileEof, 0x42400u + kSectionSize);
        EXPECT_EQ(sink.end, summary.fileEof) << "the file reaches the end of its last section";
        EXPECT_EQ(summary.amapLast, 0x42400u);
        // The 7 are the units skipped ahead of the page. They count as free although nothing was
        // placed there later: 94 + 7 = 101 units, or 6,464 bytes.
        const std::uint64_t freeFirst = (kUnitsPerSection - 34 - 30 * 128 + 7) * kAMapUnit;
        const std::uint64_t freeSecond = kSectionSize - kMapPageSize - kLargest;
        EXPECT_EQ(summary.amapFree, freeFirst + freeSecond);
        EXPECT_EQ(summary.pmapFree, 0u);
        // An entry is the longest clear run of its section, not the sum: 94 here, though 101 units
        // are free.
        EXPECT_EQ(summary.freeMap[0], kUnitsPerSection - 34 - 30 * 128) << "the tail";
        EXPECT_EQ(summary.freeMap[1], 0xFF) << "runs longer than 255 units show as 255";
        EXPECT_EQ(summary.freeMap[2], 0) << "no section, nothing free";
        EXPECT_EQ(summary.freePageMap, pst::HeaderContents::filledFreeMap());
        ASSERT_EQ(sink.pages.count(0x42400), 1u);
        // Once finished, the space takes no further structures.
        EXPECT_THROW(space.placeBlock(64), std::logic_error);
    }
}

// Past the first 128 sections an FMap page holds the free runs of the sections from its own on;
// past 1,024 PMaps an FPMap page opens its section, and an ANSI file can grow no further.
TEST(FileSpace, FreeMapsBeyondTheHeaderAndTheAnsiLimit) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        MapPageSink sink;
        FileSpace space(*layout, sink, AllocationMaps::Written);
        // The start of the section after the first one with an FPMap. Reaching it means that
        // section has been left, so its map pages are written.
        const std::uint64_t target = sectionStart(kFirstFPMapSection + 1);
        bool stopped = false;
        try {
            while (space.end() < target)
                space.placeBlock(kLargest);
        } catch (const PstWriteError&) {
            stopped = true;
        }
        // Only the ANSI layout may end in the exception; the Unicode run must get to the target.
        EXPECT_EQ(stopped, layout->isAnsi());
        if (layout->isAnsi()) {
            EXPECT_LE(space.end(), sectionStart(kFirstFPMapSection));
            continue;
        }
        ASSERT_EQ(sink.pages.count(0x7C004800), 1u);
        const auto& fpmap = sink.pages[0x7C004800];
        EXPECT_EQ(fpmap[layout->page.ptype], kPtypeFPMap);
        for (std::uint8_t b : bitsOf(*layout, fpmap))
            EXPECT_EQ(b, 0xFF);

        const SpaceSummary summary = space.finish();
        // Thirty full blocks fit a section; what stays free depends on its map pages.
        auto freeRun = [](std::uint64_t s) {
            // The map pages lie at the section's start and the blocks follow without gaps, so the
            // free space is one run at the end. Section 0 has two map pages: 253,952 - 1,024 -
            // 245,760 = 7,168 bytes, or 112 units. Section 127 has one, giving 120. These stay
            // below the cap of 255.
            return (kSectionSize - mapsOfSection(s).pageCount() * kMapPageSize - 30 * kLargest) /
                   kAMapUnit;
        };
        EXPECT_EQ(summary.freeMap[0], freeRun(0));
        EXPECT_EQ(summary.freeMap[127], freeRun(127));
        ASSERT_EQ(sink.pages.count(0x1F04800), 1u);
        const auto& fmap = sink.pages[0x1F04800];
        EXPECT_EQ(fmap[layout->page.ptype], kPtypeFMap);
        const ConstMapBits runs = bitsOf(*layout, fmap);
        for (std::uint64_t j = 0; j < kMapBitsSize; ++j)
            ASSERT_EQ(runs[j], freeRun(128 + j)) << "section " << 128 + j;
        // An FMap has 496 entries, one byte a section, so after the first at section 128 another
        // follows every 496 sections. This one, at 8,064, covers the end of the file.
        const std::uint64_t lastFMapSection = 128 + 496 * 16;
        ASSERT_EQ(
            sink.pages.count(mapsOfSection(lastFMapSection).pageIb(lastFMapSection, kPtypeFMap)),
            1u);
        const auto& lastFMap =
            sink.pages[mapsOfSection(lastFMapSection).pageIb(lastFMapSection, kPtypeFMap)];
        const std::uint64_t sections = sectionOf(summary.fileEof - 1) + 1;
        // Entries count from the FMap's own section. The last section holds only the block that
        // ended the loop, so the one before it is the last with thirty blocks.
        EXPECT_EQ(bitsOf(*layout, lastFMap)[sections - lastFMapSection - 2], freeRun(sections - 2));
        EXPECT_EQ(bitsOf(*layout, lastFMap)[sections - lastFMapSection - 1], 0xFF)
            << "the last section holds one block";
        EXPECT_EQ(bitsOf(*layout, lastFMap)[sections - lastFMapSection], 0) << "past the end";
    }
}

TEST(FileSpace, WithoutMapsStructuresLieBackToBack) {
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode(), &Layout::unicode4k()}) {
        SCOPED_TRACE(pst::layoutName(layout->kind));
        MapPageSink sink;
        FileSpace space(*layout, sink, AllocationMaps::Absent);
        std::uint64_t expected = FileSpace::kFirstContent;
        for (int i = 0; i < 100; ++i) {
            const std::uint64_t span = layout->blockSpan(8000);
            EXPECT_EQ(space.placeBlock(span), expected);
            expected += span;
        }
        // Rounds up to the layout's page size; an end already on a boundary stays where it is.
        expected = (expected + layout->page.size - 1) / layout->page.size * layout->page.size;
        EXPECT_EQ(space.placePage(), expected);
        const SpaceSummary summary = space.finish();
        EXPECT_EQ(summary.fileEof, expected + layout->page.size);
        // Still reports the place of the first AMap, though none was written.
        EXPECT_EQ(summary.amapLast, kFirstAMapIb);
        EXPECT_TRUE(sink.pages.empty());
        // Neither placing nor finishing writes anything to the sink when maps are absent.
        EXPECT_EQ(sink.end, 0u);
    }
}

// With 4 KB pages content starts after the one AMap page at 0x22000; an AMap bit stands for 512
// bytes, a new AMap opens each 16,678,912 bytes, and no other map page is written.
TEST(FileSpace, FourKilobytePagesKeepOneAMapPerSection) {
    const Layout& layout = Layout::unicode4k();
    const MapGeometry& g = mapGeometry(layout);
    MapPageSink sink;
    FileSpace space(layout, sink, AllocationMaps::Written);
    EXPECT_EQ(space.placeBlock(512), 0x23000u);
    EXPECT_EQ(space.placePage(), 0x24000u) << "pages lie on page boundaries";
    EXPECT_EQ(space.placeBlock(1024), 0x25000u);
    std::uint64_t ib = 0;
    // Stops at the first block that starts in the second section; ib keeps its offset for the
    // check below.
    while ((ib = space.placeBlock(kLargest)) < g.sectionStart(1)) {
    }
    EXPECT_EQ(ib, g.sectionStart(1) + g.pageSize) << "after the second section's AMap";
    ASSERT_EQ(sink.pages.count(0x22000), 1u);
    const auto& amap = sink.pages[0x22000];
    EXPECT_EQ(amap[layout.page.ptype], kPtypeAMap);
    // An AMap page carries its own file offset as its bid.
    EXPECT_EQ(pst::loadLe<std::uint64_t>(amap.data() + layout.page.bid), 0x22000u);
    const ConstMapBits bits(amap.data(), g.bitsSize);
    // Units: AMap 0-7, block 8, page 16-23, block 24-25, then blocks of 16 units each.
    for (std::uint32_t u = 0; u < 26 + 16 * 10; ++u)
        EXPECT_EQ(unitSet(bits, u), u < 9 || u >= 16) << "unit " << u;

    const SpaceSummary summary = space.finish();
    EXPECT_EQ(sink.pages.size(), 2u) << "AMaps only";
    EXPECT_EQ(summary.fileEof, g.sectionStart(2));
    EXPECT_EQ(sink.end, summary.fileEof);
    EXPECT_EQ(summary.amapLast, g.sectionStart(1));
    const ConstMapBits second(sink.pages[g.sectionStart(1)].data(), g.bitsSize);
    // Taken are 8 units for the 4 KB AMap and 16 for the single full block.
    EXPECT_EQ(clearUnitCount(second), g.unitsPerSection() - 8 - 16);
    EXPECT_EQ(summary.amapFree,
              std::uint64_t{clearUnitCount(bits) + clearUnitCount(second)} * g.unit);
    EXPECT_EQ(summary.pmapFree, 0u);
    EXPECT_EQ(summary.freeMap, pst::HeaderContents::filledFreeMap()) << "no FMaps to stand for";
}

TEST(FileSpace, RefusesSizesThatAreNotStructures) {
    MapPageSink sink;
    FileSpace space(Layout::unicode(), sink, AllocationMaps::Written);
    // Refused are an empty block, a size that is no multiple of the 64-byte unit, and one that
    // cannot fit a section beside its AMap.
    EXPECT_THROW(space.placeBlock(0), std::invalid_argument);
    EXPECT_THROW(space.placeBlock(100), std::invalid_argument);
    EXPECT_THROW(space.placeBlock(kSectionSize), std::invalid_argument);
    // The refused calls have not moved the position, so the first valid block still gets the first
    // content offset.
    EXPECT_EQ(space.placeBlock(64), FileSpace::kFirstContent);
}

}  // namespace
}  // namespace velmarq::store
