// Filling one cell of a property or table context: the name map, inline values, and values
// reached through an HNID. Shared by the property and table context readers.
#pragma once

#include <cstdint>
#include <span>

#include "pst/core/expected.h"
#include "pst/ltp/heap.h"
#include "pst/ltp/heap_parser.h"

namespace velmarq::pst {

struct ParseContext {
    const HeapOnNode& heap;
    ValueSource& values;
    const HeapParseSettings& settings;
    WorkBudget& budget;
    NodeProperties& out;
};

enum class CellOutcome : std::uint8_t {
    Keep,
    Drop,        // a heap id that names nothing: the cell is left out
    OverBudget,  // the node's work cap is reached: the whole decode fails
};

// A new cell with its id passed through the name map.
PropertyCell makeCell(const ParseContext& ctx, std::uint16_t storedId, std::uint16_t type);
// A value of at most 4 bytes, as 4 little-endian bytes.
CellOutcome setInlineValue(ParseContext& ctx, PropertyCell& cell, std::uint32_t value);
// Bytes held in the row itself (a table's 8-byte values).
CellOutcome setRowValue(ParseContext& ctx, PropertyCell& cell, std::span<const std::uint8_t> bytes);
// The value an HNID names: a heap item, or a sub-node's data; then an object's sub-node. HNID 0
// is an empty value.
CellOutcome fetchByHnid(ParseContext& ctx, PropertyCell& cell, std::uint32_t hnid);
// Adds a finished cell to the row, charging what it holds.
CellOutcome keepCell(ParseContext& ctx, PropertyRow& row, PropertyCell&& cell);

// The heap ids a root structure (hidUserRoot, hidRowIndex, hnidRows) is tried with: the full value
// first, then its low 16 bits, which older readers used alone.
inline std::span<const std::uint32_t> rootCandidates(std::uint32_t hid, std::uint32_t (&out)[2]) {
    out[0] = hid;
    out[1] = hid & 0xFFFF;
    return {out, out[1] == out[0] ? 1u : 2u};
}
Expected<std::span<const std::uint8_t>> rootItem(const HeapOnNode& heap, std::uint32_t hid);

ParseError overBudget(const WorkBudget& budget);

}  // namespace velmarq::pst
