// XBLOCK and XXBLOCK, the internal blocks of a data tree: an XBLOCK lists, in order, the data
// blocks that hold a node's data; an XXBLOCK lists XBLOCKs. Both are stored unencoded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

inline constexpr std::uint8_t kXBlockBtype = 0x01;
inline constexpr std::uint8_t kXBlockLevel = 1;        // children are data blocks
inline constexpr std::uint8_t kXXBlockLevel = 2;       // children are XBLOCKs
inline constexpr std::uint32_t kXBlockHeaderSize = 8;  // btype, cLevel, cEnt, lcbTotal

struct XBlock {
    std::uint8_t btype = 0;
    std::uint8_t cLevel = 0;
    std::uint16_t cEnt = 0;  // as stored; read as a signed count
    std::uint32_t lcbTotal = 0;
    std::vector<std::uint64_t> children;
    bool childrenCut = false;  // cEnt named more children than the bytes hold
};

// The most child ids one block of the layout can list.
std::uint32_t xblockCapacity(const Layout& layout);

// The stored bytes of an XBLOCK (cLevel 1) or XXBLOCK (cLevel 2). More children than
// xblockCapacity is a programming error.
std::vector<std::uint8_t> encodeXBlock(const Layout& layout, std::uint8_t cLevel,
                                       std::uint32_t lcbTotal,
                                       std::span<const std::uint64_t> children);

// Reads an XBLOCK or XXBLOCK. A damaged cEnt never leads past the bytes given: a count of 0 or
// below (as a signed 16-bit value) lists no children, a larger one is cut to the ids present.
// Fails on fewer than 8 bytes (ShortBuffer) and on a btype other than 0x01 (XBlockBadBtype).
Expected<XBlock> parseXBlock(const Layout& layout, std::span<const std::uint8_t> bytes,
                             std::uint64_t fileOffset = 0);

}  // namespace velmarq::pst
