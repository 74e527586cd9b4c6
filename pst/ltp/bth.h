// The BTree-on-heap ([MS-PST] 2.3.2): sorted records in heap allocations, with bIdxLevels levels
// of index records (key and the heap id of the next level down) above the leaf records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ltp/heap.h"

namespace velmarq::pst {

inline constexpr std::uint32_t kBthHeaderSize = 8;  // bType, cbKey, cbEnt, bIdxLevels, hidRoot
// A heap holds at most a few megabytes; records of 6 bytes or more fill no more than 4 levels.
inline constexpr std::uint8_t kMaxBthLevels = 8;

// The record shape a caller expects: a property context's records are always 2 + 6 bytes, a row
// index's 4 + 4 (2 in ANSI files). The header's own cbKey and cbEnt are not trusted over it.
struct BthShape {
    std::uint8_t cbKey;
    std::uint8_t cbEnt;
};

struct BthRecords {
    std::uint32_t recordSize = 0;
    std::vector<std::span<const std::uint8_t>> records;  // leaf records in stored order
    std::uint8_t levels = 0;                             // bIdxLevels
    bool partial = false;  // an index record named an allocation that could not be read
};

// Reads the BTHHEADER at hid and every leaf record below it. hidRoot 0 is an empty tree. Each
// allocation is visited once, so index records that name one another cannot loop. Fails when the
// header's allocation is missing or shorter than 8 bytes, bType is not 0xB5, bIdxLevels is above
// kMaxBthLevels, or the root allocation cannot be read.
Expected<BthRecords> readBth(const HeapOnNode& heap, std::uint32_t hid, BthShape shape);

}  // namespace velmarq::pst
