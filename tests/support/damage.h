// Damage done to a built file, for tests of what a reader makes of it. Offsets are file offsets;
// the helpers that take a placed page or block find its bytes through the build map. A region
// outside the file, or a copy planted off its alignment, is a misuse of the helpers and stops
// the test.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "tests/support/build_map.h"

namespace velmarq::test {

void zeroRange(std::vector<std::uint8_t>& file, std::uint64_t offset, std::uint64_t length);
// Bytes reaching past the end grow the file (with zeros in any gap).
void overwrite(std::vector<std::uint8_t>& file, std::uint64_t offset,
               std::span<const std::uint8_t> bytes);
void truncateFile(std::vector<std::uint8_t>& file, std::uint64_t size);

// Make the trailer of the page, or of the block laid out like `block`, at ib valid again after
// its bytes changed: wSig computed for ib and its id, dwCRC over its current bytes.
void refinishPage(std::vector<std::uint8_t>& file, const BuildMap& map, std::uint64_t ib);
void refinishBlock(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedBlock& block,
                   std::uint64_t ib);

// Bytes to change in a copy, at an offset from the copied structure's start.
struct Patch {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
};

enum class CopyTrailer {
    Stale,      // as copied: wSig still names the old offset, dwCRC the unpatched bytes
    Refreshed,  // wSig and dwCRC valid for the new offset and the patched bytes
};

// Plants a copy of a page or block (an older version, as a damaged file may hold one) at ib,
// which must be a multiple of the page size or block alignment. Grows the file when needed.
void plantCopy(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
               std::uint64_t ib, std::span<const Patch> patches = {},
               CopyTrailer trailer = CopyTrailer::Refreshed);
void plantCopy(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedBlock& block,
               std::uint64_t ib, std::span<const Patch> patches = {},
               CopyTrailer trailer = CopyTrailer::Refreshed);

// Rewrites entry `index` of a page (a child pointer at the page itself or an ancestor, an odd id,
// an id above 32 bits, ...) and refinishes the page, so that only the entry is wrong.
void rewriteEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                  std::uint32_t index, const pst::BtEntry& entry);
void rewriteEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                  std::uint32_t index, const pst::BbtEntry& entry);
void rewriteEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                  std::uint32_t index, const pst::NbtEntry& entry);

// Adds one more entry after the last of an intermediate page (a pointer left over from an older
// tree, or a link to a planted page), naming the page at ib with that key.
void appendEntry(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page,
                 std::uint64_t key, std::uint64_t ib);

// Inverts the stored dwCRC, so that it no longer matches; wSig stays valid.
void corruptCrc(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedPage& page);
void corruptCrc(std::vector<std::uint8_t>& file, const BuildMap& map, const PlacedBlock& block);

}  // namespace velmarq::test
