// Where the allocation maps lie and what their pages hold, against the rules of the format and
// the map pages of real files.
#include "store/pst/allocation_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pst/core/endian.h"
#include "pst/ndb/header.h"
#include "tests/support/fixtures.h"

namespace velmarq::store {
namespace {

using pst::Layout;

struct SectionCase {
    std::uint64_t section;
    std::uint64_t amap, pmap, fmap, fpmap;  // 0: none
};

// Sections 128 and 8192 are where the header's free maps stop covering the file.
const SectionCase kSections[] = {
    {0, 0x4400, 0x4600, 0, 0},
    {1, 0x42400, 0, 0, 0},
    {7, 0x1B6400, 0, 0, 0},
    {8, 0x1F4400, 0x1F4600, 0, 0},
    {127, 0x1EC6400, 0, 0, 0},
    {128, 0x1F04400, 0x1F04600, 0x1F04800, 0},
    {129, 0x1F42400, 0, 0, 0},
    {624, 0x9724400, 0x9724600, 0x9724800, 0},
    {625, 0x9762400, 0, 0, 0},
    {8191, 0x7BFC6400, 0, 0, 0},
    {8192, 0x7C004400, 0x7C004600, 0, 0x7C004800},
    {8192 + 496 * 8, 0xB8104400, 0xB8104600, 0, 0},
    {8192 + 31744, 0x25C804400, 0x25C804600, 0, 0x25C804800},
};

TEST(AllocationMap, MapPagesOpenTheirSections) {
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(std::to_string(c.section));
        const SectionMaps maps = mapsOfSection(c.section);
        EXPECT_EQ(sectionStart(c.section), c.amap);
        EXPECT_EQ(sectionOf(c.amap), c.section);
        EXPECT_EQ(sectionOf(c.amap + kSectionSize - 1), c.section);
        EXPECT_EQ(maps.pageIb(c.section, kPtypeAMap), c.amap);
        EXPECT_EQ(maps.pageIb(c.section, kPtypePMap), c.pmap);
        EXPECT_EQ(maps.pageIb(c.section, kPtypeFMap), c.fmap);
        EXPECT_EQ(maps.pageIb(c.section, kPtypeFPMap), c.fpmap);
        EXPECT_EQ(maps.pageCount(), 1u + (c.pmap != 0) + (c.fmap != 0) + (c.fpmap != 0));
    }
}

TEST(AllocationMap, CoverageFollowsFromThePageSize) {
    EXPECT_EQ(kSectionSize, 253952u);
    EXPECT_EQ(kSectionSize * kSectionsPerPMap, 2031616u);
    // The header's 128 bytes of free page map cover 1,024 PMaps: the last byte of an ANSI file.
    EXPECT_EQ(sectionStart(kFirstFPMapSection), 0x7C004400u);
    EXPECT_EQ(mapBitsOffset(Layout::ansi()), 4u);
    EXPECT_EQ(mapBitsOffset(Layout::unicode()), 0u);
    for (const Layout* layout : {&Layout::ansi(), &Layout::unicode()}) {
        const MapGeometry& g = mapGeometry(*layout);
        EXPECT_EQ(g.sectionSize(), kSectionSize);
        EXPECT_EQ(g.sectionStart(8), sectionStart(8));
        EXPECT_EQ(g.firstContent(), 0x4800u);
        EXPECT_TRUE(g.pageMaps);
    }
}

// The 4 KB layout: one AMap page of 4,072 bytes of bits, one bit per 512 bytes, every 16,678,912
// bytes from 0x22000, and no other map pages.
TEST(AllocationMap, FourKilobytePagesHaveAMapsOnly) {
    const MapGeometry& g = mapGeometry(Layout::unicode4k());
    EXPECT_EQ(g.sectionSize(), 16678912u);
    EXPECT_EQ(g.sectionStart(0), 0x22000u);
    EXPECT_EQ(g.sectionStart(2), 0x22000u + 2 * 16678912u);
    EXPECT_EQ(g.sectionOf(0x22000 + 16678912 - 1), 0u);
    EXPECT_EQ(g.unitsPerPage(), 8u);
    EXPECT_EQ(g.firstContent(), 0x23000u);
    EXPECT_EQ(mapBitsOffset(Layout::unicode4k()), 0u);
    for (std::uint64_t section : {0u, 8u, 128u, 8192u}) {
        const SectionMaps maps = g.mapsOf(section);
        EXPECT_EQ(maps.pageCount(), 1u);
        EXPECT_EQ(maps.pageIb(section, kPtypeAMap), g.sectionStart(section));
        EXPECT_EQ(maps.pageIb(section, kPtypePMap), 0u);
    }
}

// Outlook's 4 KB AMap page (fragments/allocation_table.3) names 0x22000 as its bid and marks
// itself with its first eight bits; the encoder gives it back to the byte from its bits.
TEST(AllocationMap, EncoderReproducesOutlooks4kMapPage) {
    const auto real = test::readFixture("fragments/allocation_table.3");
    ASSERT_EQ(real.size(), 4096u);
    const Layout& layout = Layout::unicode4k();
    const MapGeometry& g = mapGeometry(layout);
    const ConstMapBits bits(real.data(), g.bitsSize);
    EXPECT_EQ(bits[0], 0xFF);
    std::vector<std::uint8_t> ours(g.pageSize);
    encodeMapPage(layout, kPtypeAMap, g.sectionStart(0), bits, ours);
    EXPECT_EQ(ours, real);
}

TEST(AllocationMap, UnitsRunFromTheHighBitDown) {
    std::array<std::uint8_t, kMapBitsSize> bits{};
    setUnits(bits, 0, 8);
    setUnits(bits, 9, 2);
    setUnits(bits, kUnitsPerSection - 1, 1);
    EXPECT_EQ(bits[0], 0xFF);
    EXPECT_EQ(bits[1], 0x60);
    EXPECT_EQ(bits[kMapBitsSize - 1], 0x01);
    EXPECT_TRUE(unitSet(bits, 9));
    EXPECT_FALSE(unitSet(bits, 8));
    EXPECT_EQ(clearUnitCount(bits), kUnitsPerSection - 11);
    // The longest run: from unit 11 to the second last.
    EXPECT_EQ(longestClearRun(bits), kUnitsPerSection - 12);
    bits.fill(0xFF);
    EXPECT_EQ(longestClearRun(bits), 0u);
    EXPECT_EQ(clearUnitCount(bits), 0u);
}

// Runs of units set at any bit position and of any length, against a unit-by-unit reading: the
// bits set, the units still clear and the longest clear run agree.
TEST(AllocationMap, RunsOfUnitsAgreeWithUnitByUnit) {
    std::array<std::uint8_t, kMapBitsSize> bits{};
    std::vector<bool> reference(kUnitsPerSection);
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t first = next() % kUnitsPerSection;
        const std::uint32_t count =
            1 + next() % std::min<std::uint32_t>(70, kUnitsPerSection - first);
        setUnits(bits, first, count);
        for (std::uint32_t u = first; u < first + count; ++u)
            reference[u] = true;
        std::uint32_t run = 0, longest = 0, clear = 0;
        for (std::uint32_t u = 0; u < kUnitsPerSection; ++u) {
            ASSERT_EQ(unitSet(bits, u), reference[u]) << u;
            run = reference[u] ? 0 : run + 1;
            longest = std::max(longest, run);
            clear += reference[u] ? 0 : 1;
        }
        ASSERT_EQ(clearUnitCount(bits), clear);
        ASSERT_EQ(longestClearRun(bits), longest);
    }
}

// Given the bits of each AMap and PMap page of real files, the encoder gives back their pages to
// the byte: padding, bit position, trailer and CRC.
TEST(AllocationMap, EncoderReproducesTheMapPagesOfRealFiles) {
    for (const std::string& name : test::fixturePsts({"ansi", "unicode"})) {
        SCOPED_TRACE(name);
        const auto file = test::readFixture(name);
        ASSERT_GT(file.size(), 0x4400u + kSectionSize - 1);
        const Layout& layout =
            file[10] == 14 || file[10] == 15 ? Layout::ansi() : Layout::unicode();
        const std::uint64_t sections = (file.size() - kFirstAMapIb) / kSectionSize;
        for (std::uint64_t s = 0; s < sections; ++s) {
            const SectionMaps maps = mapsOfSection(s);
            for (std::uint8_t ptype : {kPtypeAMap, kPtypePMap}) {
                const std::uint64_t ib = maps.pageIb(s, ptype);
                if (ib == 0)
                    continue;
                const std::span<const std::uint8_t> real(file.data() + ib, kMapPageSize);
                const ConstMapBits bits(real.data() + mapBitsOffset(layout), kMapBitsSize);
                std::array<std::uint8_t, kMapPageSize> ours;
                encodeMapPage(layout, ptype, ib, bits, ours);
                EXPECT_TRUE(std::equal(ours.begin(), ours.end(), real.begin()))
                    << "ptype " << int(ptype) << " at " << ib;
            }
        }
    }
}

}  // namespace
}  // namespace velmarq::store
