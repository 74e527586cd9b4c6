// The allocation maps of a PST file, as [MS-PST] places them for 512-byte pages (ANSI and
// Unicode):
// - the file after 0x4400 is cut into sections of 253,952 bytes; each starts with an AMap page
//   whose 496 bytes hold one bit per 64 bytes of the section, the first bit for the first 64 bytes
//   (bit 7 of byte 0: bits run from the most significant down; Outlook's files show it). The map
//   pages at a section's start are allocated in its own AMap;
// - every eighth section (0, 8, ...) has a PMap page next: one bit per 512-byte page of the eight
//   sections it starts. A zero bit is a page set aside for B-tree pages but not yet used;
// - the header's 128-byte free map covers the first 128 sections; from section 128 on, every
//   496th section has an FMap page next, one byte per section from its own on: the longest run of
//   free 64-byte units in that section's AMap, at most 255;
// - the header's 128-byte free page map covers 1,024 PMaps (1,024 * 8 sections, about 2 GB); from
//   the section of PMap 1,024 on, every 3,968th PMap's section has an FPMap page next, one bit per
//   PMap from its own on: 1 when that PMap has no free page.
// Map pages end in a PAGETRAILER with ptype twice, wSig 0, the CRC of the bytes before it, and as
// bid the page's own offset.
//
// The 4 KB-page layout, which [MS-PST] does not describe, scales the same plan by eight, as
// Outlook 2013's files and libpff's format notes show: the first AMap lies at 0x22000 (its own
// bid in a real map page), its 4,072 bytes hold one bit per 512 bytes (a real page marks itself
// with exactly its first 8 bits), so a section spans 16,678,912 bytes. No PMap, FMap or FPMap page
// has been seen in such files; none is written, and the header's free maps stay at 0xFF.
#pragma once

#include <cstdint>
#include <span>

#include "pst/ndb/layout.h"

namespace velmarq::store {

// The 512-byte-page plan.
inline constexpr std::uint64_t kFirstAMapIb = 0x4400;
inline constexpr std::uint32_t kMapPageSize = 512;
inline constexpr std::uint32_t kMapBitsSize = 496;  // rgbAMapBits and its kin
inline constexpr std::uint32_t kAMapUnit = 64;      // bytes per AMap bit
inline constexpr std::uint32_t kUnitsPerSection = kMapBitsSize * 8;
inline constexpr std::uint64_t kSectionSize = std::uint64_t{kUnitsPerSection} * kAMapUnit;
inline constexpr std::uint32_t kUnitsPerPage = kMapPageSize / kAMapUnit;
inline constexpr std::uint64_t kSectionsPerPMap = 8;
inline constexpr std::uint64_t kHeaderFMapSections = 128;
inline constexpr std::uint64_t kSectionsPerFMap = kMapBitsSize;
inline constexpr std::uint64_t kHeaderFPMapPMaps = 128 * 8;
inline constexpr std::uint64_t kPMapsPerFPMap = kMapBitsSize * 8;
// The first section that would need an FPMap page: an ANSI file, whose header maps only the
// first 1,024 PMaps, ends before it (its "2 GB" limit).
inline constexpr std::uint64_t kFirstFPMapSection = kHeaderFPMapPMaps * kSectionsPerPMap;

inline constexpr std::uint8_t kPtypeFMap = 0x82;
inline constexpr std::uint8_t kPtypePMap = 0x83;
inline constexpr std::uint8_t kPtypeAMap = 0x84;
inline constexpr std::uint8_t kPtypeFPMap = 0x85;

// The bits (or FMap bytes) of one map page; their count gives the units of a section.
using MapBits = std::span<std::uint8_t>;
using ConstMapBits = std::span<const std::uint8_t>;

struct MapGeometry;

// Which map pages open a section; they follow each other in this order from its start.
struct SectionMaps {
    const MapGeometry* geometry = nullptr;
    bool pmap = false;
    bool fmap = false;
    bool fpmap = false;

    std::uint32_t pageCount() const { return 1u + pmap + fmap + fpmap; }
    // Where the page of that ptype lies when the section has one.
    std::uint64_t pageIb(std::uint64_t section, std::uint8_t ptype) const;
};

// Where the maps of a layout lie and what one bit covers.
struct MapGeometry {
    std::uint64_t firstAMapIb;  // also where the first section starts
    std::uint32_t pageSize;     // a map page has the B-tree page size
    std::uint32_t bitsSize;     // map bytes in a page
    std::uint32_t unit;         // bytes per AMap bit
    bool pageMaps;              // PMaps, FMaps and FPMaps (512-byte pages only)

    std::uint32_t unitsPerSection() const { return bitsSize * 8; }
    std::uint32_t unitsPerPage() const { return pageSize / unit; }
    std::uint64_t sectionSize() const { return std::uint64_t{unitsPerSection()} * unit; }
    std::uint64_t sectionStart(std::uint64_t section) const {
        return firstAMapIb + section * sectionSize();
    }
    // The section a file offset at or after firstAMapIb lies in.
    std::uint64_t sectionOf(std::uint64_t ib) const { return (ib - firstAMapIb) / sectionSize(); }
    SectionMaps mapsOf(std::uint64_t section) const;
    // The first byte after the map pages of section 0: where content starts.
    std::uint64_t firstContent() const {
        return sectionStart(0) + mapsOf(0).pageCount() * pageSize;
    }
};

const MapGeometry& mapGeometry(const pst::Layout& layout);

// The 512-byte-page plan as free functions, for the callers that know it is theirs.
constexpr std::uint64_t sectionStart(std::uint64_t section) {
    return kFirstAMapIb + section * kSectionSize;
}
constexpr std::uint64_t sectionOf(std::uint64_t ib) {
    return (ib - kFirstAMapIb) / kSectionSize;
}
SectionMaps mapsOfSection(std::uint64_t section);

// The map bits as they lie in a map page: at 0, or after 4 bytes of padding in ANSI pages.
std::uint32_t mapBitsOffset(const pst::Layout& layout);

// A whole map page: the bits in place, a trailer as above. page holds the layout's page size and
// bits its geometry's bitsSize.
void encodeMapPage(const pst::Layout& layout, std::uint8_t ptype, std::uint64_t ib,
                   ConstMapBits bits, std::span<std::uint8_t> page);

// Unit `unit` of a map (bit 7 of byte 0 is unit 0).
bool unitSet(ConstMapBits bits, std::uint32_t unit);
void setUnits(MapBits bits, std::uint32_t first, std::uint32_t count);
std::uint32_t clearUnitCount(ConstMapBits bits);
std::uint32_t longestClearRun(ConstMapBits bits);

}  // namespace velmarq::store
