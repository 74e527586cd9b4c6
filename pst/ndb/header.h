// The file header (HEADER): the few fields the readers use, and a writer for whole headers.
#pragma once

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

// What a writer puts into a new header beyond PstHeader.
struct HeaderContents {
    PstHeader roots;
    std::uint64_t nbtRootBid = 0;   // BREFNBT.bid
    std::uint64_t fileEof = 0;      // ibFileEof
    std::uint64_t amapLast = 0;     // ibAMapLast
    std::uint64_t nextBid = 4;      // bidNextB
    std::uint64_t nextPageBid = 1;  // bidNextP
    std::uint32_t unique = 0;       // dwUnique
    bool amapValid = true;          // fAMapValid
};

// A complete header (512 bytes for ANSI, 564 for Unicode) with its CRCs filled in.
std::vector<std::uint8_t> encodeHeader(const Layout& layout, const HeaderContents& contents);

}  // namespace velmarq::pst
