// B-tree pages (BTPAGE and PAGETRAILER) and their three kinds of entries, for every layout.
#pragma once

#include <cstdint>
#include <span>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

// The bookkeeping bytes at the end of a B-tree page. In 4 KB pages cEnt and cEntMax are 2 bytes
// wide; the other layouts have 1 byte each.
struct BtPageTrailer {
    std::uint16_t cEnt = 0;
    std::uint16_t cEntMax = 0;
    std::uint8_t cbEnt = 0;
    std::uint8_t cLevel = 0;
    std::uint8_t ptype = 0;
    std::uint8_t ptypeRepeat = 0;
    std::uint16_t wSig = 0;
    std::uint32_t dwCrc = 0;
    std::uint64_t bid = 0;
};

struct BtEntry {  // intermediate pages of both trees
    std::uint64_t btkey = 0;
    std::uint64_t bid = 0;
    std::uint64_t ib = 0;
};

struct BbtEntry {  // leaf pages of the block tree
    std::uint64_t bid = 0;
    std::uint64_t ib = 0;
    std::uint16_t cb = 0;
    std::uint16_t cRef = 0;
    // 4 KB layout only: the block's inflated size, between cb and cRef (libpst reads it there to
    // inflate Outlook 2013's blocks). 0 elsewhere.
    std::uint16_t cbInflated = 0;
};

struct NbtEntry {  // leaf pages of the node tree
    std::uint64_t nid = 0;
    std::uint64_t bidData = 0;
    std::uint64_t bidSub = 0;
    std::uint32_t nidParent = 0;
};

// Reads the trailer of a whole page (layout.page.size bytes; fails on fewer). No field is judged.
Expected<BtPageTrailer> parseBtPageTrailer(const Layout& layout, std::span<const std::uint8_t> page,
                                           std::uint64_t fileOffset = 0);

// Entry i of a page; the entry must lie inside the page's entry area.
Expected<BtEntry> parseBtEntry(const Layout& layout, std::span<const std::uint8_t> page,
                               std::uint32_t index, std::uint64_t fileOffset = 0);
Expected<BbtEntry> parseBbtEntry(const Layout& layout, std::span<const std::uint8_t> page,
                                 std::uint32_t index, std::uint64_t fileOffset = 0);
Expected<NbtEntry> parseNbtEntry(const Layout& layout, std::span<const std::uint8_t> page,
                                 std::uint32_t index, std::uint64_t fileOffset = 0);

// Writers. Entries go at their index; the trailer is written last, by finishBtPage, which fills in
// wSig (from the page's file offset and bid) and dwCRC (over the bytes before the PAGETRAILER).
void encodeBtEntry(const Layout& layout, std::span<std::uint8_t> page, std::uint32_t index,
                   const BtEntry& entry);
void encodeBbtEntry(const Layout& layout, std::span<std::uint8_t> page, std::uint32_t index,
                    const BbtEntry& entry);
void encodeNbtEntry(const Layout& layout, std::span<std::uint8_t> page, std::uint32_t index,
                    const NbtEntry& entry);
void encodeBtPageTrailer(const Layout& layout, std::span<std::uint8_t> page,
                         const BtPageTrailer& trailer);
// Sets wSig and dwCRC of an otherwise complete page and writes its trailer.
void finishBtPage(const Layout& layout, std::span<std::uint8_t> page, std::uint64_t ib,
                  BtPageTrailer trailer);

}  // namespace velmarq::pst
