/*
 * Computes where the map pages of a section lie, builds such pages, and sets and measures the bits
 * in them. The layout selects one of two constant geometries, from which section starts, page
 * positions and sizes follow. The bit functions work on bare map bits, most significant bit first,
 * and encodeMapPage places those bits in a page with its trailer.
 */
#include "store/pst/allocation_map.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "pst/core/endian.h"
#include "pst/ndb/crc.h"

namespace velmarq::store {

namespace {

constexpr MapGeometry kSmallPages{kFirstAMapIb, kMapPageSize, kMapBitsSize, kAMapUnit, true};
constexpr MapGeometry kLargePages{0x22000, 4096, 4072, 512, false};
// The 8 bytes after a 4 KB page's bid: 1 in every map and B-tree page of Outlook's seen so far.
constexpr std::uint64_t kLargePageTail = 1;

}  // namespace

const MapGeometry& mapGeometry(const pst::Layout& layout) {
    return layout.isUnicode4k() ? kLargePages : kSmallPages;
}

SectionMaps MapGeometry::mapsOf(std::uint64_t section) const {
    SectionMaps maps;
    maps.geometry = this;
    if (!pageMaps)
        return maps;
    // Section 8,192 shows the rules together: it is a multiple of 8 and starts PMap 1,024, so it
    // has a PMap and an FPMap, but 8,192 - 128 is no multiple of 496, so no FMap. The lower bounds
    // are tested first because the unsigned subtractions would wrap below them.
    maps.pmap = section % kSectionsPerPMap == 0;
    maps.fmap =
        section >= kHeaderFMapSections && (section - kHeaderFMapSections) % kSectionsPerFMap == 0;
    maps.fpmap = maps.pmap && section >= kFirstFPMapSection &&
                 (section / kSectionsPerPMap - kHeaderFPMapPMaps) % kPMapsPerFPMap == 0;
    return maps;
}

SectionMaps mapsOfSection(std::uint64_t section) {
    return kSmallPages.mapsOf(section);
}

// Steps over the pages present before the wanted one: in section 8,192 the FPMap lies 1,024 bytes
// in, after AMap and PMap. Returns 0 for an absent page or unknown ptype, which no real map page
// can have as its offset.
std::uint64_t SectionMaps::pageIb(std::uint64_t section, std::uint8_t ptype) const {
    const MapGeometry& g = geometry ? *geometry : kSmallPages;
    std::uint64_t ib = g.sectionStart(section);
    const std::pair<std::uint8_t, bool> order[] = {
        {kPtypeAMap, true}, {kPtypePMap, pmap}, {kPtypeFMap, fmap}, {kPtypeFPMap, fpmap}};
    for (const auto& [type, present] : order) {
        if (type == ptype)
            return present ? ib : 0;
        if (present)
            ib += g.pageSize;
    }
    return 0;
}

std::uint32_t mapBitsOffset(const pst::Layout& layout) {
    return layout.page.crcCovered - mapGeometry(layout).bitsSize;  // ANSI: dwPadding, the bits
}

void encodeMapPage(const pst::Layout& layout, std::uint8_t ptype, std::uint64_t ib,
                   ConstMapBits bits, std::span<std::uint8_t> page) {
    const MapGeometry& g = mapGeometry(layout);
    if (page.size() < g.pageSize || bits.size() != g.bitsSize)
        std::abort();
    // Clears the page before copying, so bits must not lie inside page. Bytes past the page size
    // stay untouched.
    std::fill_n(page.begin(), g.pageSize, std::uint8_t{0});
    std::copy(bits.begin(), bits.end(), page.begin() + mapBitsOffset(layout));
    // Only the PAGETRAILER: the count bytes of a B-tree page lie among the map bits here.
    const auto& p = layout.page;
    page[p.ptype] = ptype;
    page[p.ptype + 1] = ptype;
    pst::storeLe<std::uint16_t>(page, p.wSig, 0);
    pst::storeIdLe(page, p.bid, layout.idWidth, ib);
    if (layout.isUnicode4k())
        pst::storeLe<std::uint64_t>(page, p.bid + layout.idWidth, kLargePageTail);
    // Comes after the bits are in place, since the checksum covers them.
    pst::storeLe<std::uint32_t>(page, p.dwCrc, pst::ComputePstCrc(page.first(p.crcCovered)));
}

// Unit 10 is bit 5 of byte 1. The caller keeps unit within the map; it is not checked here.
bool unitSet(ConstMapBits bits, std::uint32_t unit) {
    return (bits[unit / 8] >> (7 - unit % 8)) & 1;
}

void setUnits(MapBits bits, std::uint32_t first, std::uint32_t count) {
    const auto units = static_cast<std::uint32_t>(bits.size() * 8);
    // Compares by subtraction because first + count could overflow. An empty range at the very end
    // is accepted.
    if (first > units || count > units - first)
        std::abort();
    std::uint32_t u = first;
    const std::uint32_t end = first + count;
    // Single units up to a byte boundary, then whole bytes, then the rest: 12 units from 6 on set
    // 6 and 7, byte 1, then 16 and 17.
    for (; u < end && u % 8 != 0; ++u)
        bits[u / 8] = static_cast<std::uint8_t>(bits[u / 8] | (0x80u >> (u % 8)));
    // Whole bytes at once: a block of a few kilobytes sets some dozens of units.
    for (; u + 8 <= end; u += 8)
        bits[u / 8] = 0xFF;
    for (; u < end; ++u)
        bits[u / 8] = static_cast<std::uint8_t>(bits[u / 8] | (0x80u >> (u % 8)));
}

std::uint32_t clearUnitCount(ConstMapBits bits) {
    std::uint32_t set = 0;
    for (std::uint8_t b : bits)
        set += static_cast<std::uint32_t>(std::popcount(b));
    return static_cast<std::uint32_t>(bits.size() * 8) - set;
}

// The run carries over from byte to byte: F0 00 0F gives 4 + 8 + 4 = 16. The result is not capped
// at the 255 an FMap byte can hold.
std::uint32_t longestClearRun(ConstMapBits bits) {
    std::uint32_t run = 0, longest = 0;
    for (const std::uint8_t byte : bits) {
        // Whole bytes set or clear, as most are, are taken at once.
        if (byte == 0xFF) {
            run = 0;
            continue;
        }
        if (byte == 0) {
            run += 8;
            longest = std::max(longest, run);
            continue;
        }
        for (int bit = 7; bit >= 0; --bit) {
            run = (byte >> bit) & 1 ? 0 : run + 1;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

}  // namespace velmarq::store
