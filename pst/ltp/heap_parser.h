// The one heap parser: a node's heap pages (one page for a single block) into a property
// context's row or a table context's rows. Values outside the heap come through a ValueSource.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "pst/core/expected.h"
#include "pst/ltp/decode_options.h"
#include "pst/ltp/heap.h"
#include "pst/ltp/property_row.h"
#include "pst/ltp/value_source.h"

namespace velmarq::pst {

struct HeapParseSettings {
    DecodeOptions options;
    std::uint8_t rowIndexEntrySize = 4;  // a row index record's dwRowIndex: 4 bytes, 2 in ANSI
    std::shared_ptr<const NameToIdMap> names;  // may be null: ids from 0x8000 stay as stored
    unsigned hidBlockShift = kHidBlockShift;   // where a heap id's page begins (hidBlockShift())
};

// Fails when the heap or its root structures cannot be read (HNHDR, BTHHEADER, TCINFO), when the
// client signature is neither a property nor a table context, and when the node's work cap is
// reached. Damage below the roots costs only what it touches: cells are dropped or left without
// a value, and the stats count them.
Expected<NodeProperties> parseHeapNode(std::span<const HeapPage> pages, ValueSource& values,
                                       const HeapParseSettings& settings, WorkBudget& budget);

}  // namespace velmarq::pst
