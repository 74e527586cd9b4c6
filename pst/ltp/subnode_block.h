// SLBLOCK and SIBLOCK, the blocks of a node's sub-node tree ([MS-PST] 2.2.2.8.3.3): an SLBLOCK
// lists sub-nodes with their data and sub-node blocks, an SIBLOCK lists SLBLOCKs when one is not
// enough. Both are stored unencoded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

inline constexpr std::uint8_t kSubnodeBlockBtype = 0x02;
inline constexpr std::uint8_t kSlBlockLevel = 0;  // SLBLOCK: entries are sub-nodes
inline constexpr std::uint8_t kSiBlockLevel = 1;  // SIBLOCK: entries are SLBLOCKs

struct SlEntry {
    std::uint64_t nid = 0;  // stored at the file's width; only the low 32 bits name a sub-node
    std::uint64_t bidData = 0;
    std::uint64_t bidSub = 0;
};

struct SiEntry {
    std::uint64_t nid = 0;  // the first sub-node of the SLBLOCK
    std::uint64_t bid = 0;  // the SLBLOCK
};

struct SubnodeBlock {
    bool intermediate = false;      // an SIBLOCK
    std::uint16_t cEnt = 0;         // as stored; read as a signed count
    std::vector<SlEntry> entries;   // SLBLOCK
    std::vector<SiEntry> children;  // SIBLOCK
    bool entriesCut = false;        // cEnt named more entries than were taken
};

// Bytes before the first entry: btype, cLevel, cEnt, and 4 bytes of padding in Unicode files.
std::uint32_t subnodeBlockHeaderSize(const Layout& layout);
// The most entries read from (and written to) one block. One fewer than the largest block holds:
// 339 and 680 SLBLOCK entries in Unicode and ANSI files; a larger cEnt is damage.
std::uint32_t slBlockCapacity(const Layout& layout);
std::uint32_t siBlockCapacity(const Layout& layout);

// Reads either kind. A count of 0 or below (as a signed 16-bit value) lists nothing; a larger one
// is cut to the capacity and to the entries the bytes hold. Fails on bytes shorter than the
// header (ShortBuffer) and on any btype and cLevel other than 02 00 and 02 01
// (SubnodeBlockBadBtype).
Expected<SubnodeBlock> parseSubnodeBlock(const Layout& layout, std::span<const std::uint8_t> bytes,
                                         std::uint64_t fileOffset = 0);

// The stored bytes of an SLBLOCK or SIBLOCK. More entries than the capacity is a programming
// error.
std::vector<std::uint8_t> encodeSlBlock(const Layout& layout, std::span<const SlEntry> entries);
std::vector<std::uint8_t> encodeSiBlock(const Layout& layout, std::span<const SiEntry> entries);

}  // namespace velmarq::pst
