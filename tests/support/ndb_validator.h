// A structural check of a whole PST file's block layer (NDB), for the writer's tests: the header
// and its CRCs; both B-trees (every page's signature, CRC, type, level, counts, keys sorted and
// each intermediate key its child's first); every block the block tree lists (signature, CRC, id,
// place, at most the 8,180 stored bytes whole-file scans take); every block a node entry, XBLOCK,
// XXBLOCK, SLBLOCK or SIBLOCK names present, of the right kind, with lcbTotal summing up and cRef
// one more than the references; and the allocation maps: every map page where the format puts it,
// every page and block marked allocated and nothing else, no two structures sharing a byte, and the
// header's totals.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::test {

struct NdbFinding {
    std::uint64_t offset = 0;  // where the structure concerned lies; 0 for the header
    std::string what;
};

struct NdbValidatorOptions {
    // The deprecated free maps (the header's rgbFM and rgbFP, FMap and FPMap pages) must hold
    // exactly what the allocation maps imply. Some writers leave them at 0xFF.
    bool exactFreeMaps = true;
    // A file written without allocation maps must say so (fAMapValid 0) and has none checked.
    bool allocationMapsWritten = true;
};

struct NdbReport {
    std::vector<NdbFinding> findings;
    std::size_t pages = 0;     // B-tree pages walked
    std::size_t blocks = 0;    // block-tree entries
    std::size_t nodes = 0;     // node-tree entries
    std::size_t sections = 0;  // sections of the allocation maps

    bool ok() const { return findings.empty(); }
    // The first findings, one a line, for a test's failure message.
    std::string describe(std::size_t most = 20) const;
};

NdbReport validateNdb(const pst::Layout& layout, std::span<const std::uint8_t> file,
                      const NdbValidatorOptions& options = {});

// The layout a file's header names (wVer); nullptr when none.
const pst::Layout* layoutOfHeader(std::span<const std::uint8_t> file);

}  // namespace velmarq::test
