// HNIDs ([MS-PST] 2.3.3.2): a value's bytes named by a heap id or by a sub-node's nid.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ltp/heap.h"
#include "pst/ltp/value_source.h"

namespace velmarq::pst {

// The bytes an HNID names: a heap item (a view into its page) or a sub-node's data (held here,
// shared with the node's cache of sub-node reads).
struct HeapItemRange {
    std::span<const std::uint8_t> bytes;
    std::shared_ptr<std::vector<std::uint8_t>> owner;  // set for a sub-node's data
    bool partial = false;                              // a sub-node's data tree read in part

    bool fromSubnode() const { return owner != nullptr; }
};

// The HNID's low five bits are a NID type: 0 is a heap id resolved in the heap, anything else a
// sub-node read through `values` (rowSize as ValueSource::subnodeData takes it). Fails as the
// heap or the source fails.
Expected<HeapItemRange> ResolveHnid(const HeapOnNode& heap, ValueSource& values, std::uint32_t hnid,
                                    std::uint32_t rowSize = 0);

}  // namespace velmarq::pst
