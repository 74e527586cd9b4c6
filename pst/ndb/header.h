// The file header (HEADER): the few fields the readers use, and a writer for whole headers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

inline constexpr std::uint32_t kPstMagic = 0x4E444221;  // "!BDN"
// Bytes to read so that every field of either header width is present.
inline constexpr std::uint32_t kHeaderReadSize = 564;

struct PstHeader {
    std::uint64_t nbtRootIb = 0;   // BREFNBT.ib: offset of the node-tree root page
    std::uint64_t bbtRootBid = 0;  // BREFBBT.bid
    std::uint64_t bbtRootIb = 0;   // BREFBBT.ib: offset of the block-tree root page
    CryptMethod cryptMethod = NDB_CRYPT_NONE;
};

// Accepts any header whose first four bytes are "!BDN", whatever its version fields say.
Expected<PstHeader> parseHeader(const Layout& layout, std::span<const std::uint8_t> bytes);

inline constexpr std::uint32_t kNidTypeCount = 32;
inline constexpr std::uint32_t kHeaderFreeMapSize = 128;  // rgbFM and rgbFP

using NidCounters = std::array<std::uint32_t, kNidTypeCount>;  // rgnid, by node type
using HeaderFreeMap = std::array<std::uint8_t, kHeaderFreeMapSize>;

// The counters a new store starts with: the first nid each node type hands out.
NidCounters initialNidCounters();

// What a writer puts into a new header beyond PstHeader.
struct HeaderContents {
    PstHeader roots;
    std::uint64_t nbtRootBid = 0;   // BREFNBT.bid
    std::uint64_t fileEof = 0;      // ibFileEof
    std::uint64_t amapLast = 0;     // ibAMapLast
    std::uint64_t amapFree = 0;     // cbAMapFree: free bytes the allocation maps show
    std::uint64_t pmapFree = 0;     // cbPMapFree: free bytes the page maps show
    std::uint64_t nextBid = 4;      // bidNextB
    std::uint64_t nextPageBid = 1;  // bidNextP
    std::uint32_t unique = 0;       // dwUnique
    bool amapValid = true;          // fAMapValid
    NidCounters nidCounters = initialNidCounters();
    // The deprecated free maps of the first 128 allocation maps and 1024 page maps. 0xFF
    // throughout, as some writers leave them, unless a writer computes them.
    HeaderFreeMap freeMap = filledFreeMap();      // rgbFM
    HeaderFreeMap freePageMap = filledFreeMap();  // rgbFP

    static HeaderFreeMap filledFreeMap() {
        HeaderFreeMap m;
        m.fill(0xFF);
        return m;
    }
};

// A complete header (512 bytes for ANSI, 564 for Unicode) with its CRCs filled in.
std::vector<std::uint8_t> encodeHeader(const Layout& layout, const HeaderContents& contents);

// Every field encodeHeader writes, read back, with what the stored CRCs say of the bytes: for
// checking a written file. Fails on a short buffer or a wrong magic.
struct HeaderFields {
    HeaderContents contents;
    std::uint16_t wVer = 0;
    std::uint8_t sentinel = 0;       // bSentinel
    std::uint8_t amapValidByte = 0;  // fAMapValid as stored
    bool crcPartialMatches = false;  // dwCRCPartial
    bool crcFullMatches = false;     // dwCRCFull; true for ANSI, which has none
};
Expected<HeaderFields> parseHeaderFields(const Layout& layout, std::span<const std::uint8_t> bytes);

}  // namespace velmarq::pst
