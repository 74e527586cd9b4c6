// What the heap parser makes of a property context or table context: rows of cells, each cell a
// property with its value fetched. The same shape for both: a property context is one row.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmarq::pst {

struct NamedPropEntry;  // pst/ltp/name_to_id_map.h
class NameToIdMap;

enum class ValueState : std::uint8_t {
    Present,         // value holds the bytes (possibly none: a zero-length value)
    NotRead,         // left in its sub-node on request (DecodeOptions::skipAttachmentData)
    MissingSubnode,  // the HNID (in stored) names a sub-node the node lacks or cannot read
    UnknownType,     // a type no PST stores: stored holds the 4 bytes as found
};

// A PT_OBJECT value ([MS-PST] 2.3.3.5): the sub-node that holds the object (an embedded message,
// or an OLE object's storage). The caller decodes it; the parser only finds it.
struct ObjectRef {
    std::uint32_t nid = 0;   // the sub-node named by the value
    std::uint32_t size = 0;  // ulSize, as stored
    // The sub-node's entry in the list the node was decoded with, when it is there.
    std::optional<std::uint32_t> entry;
    bool viaBlockId = false;  // no such sub-node: the id named a block, whose bytes are the value
};

inline constexpr std::uint32_t kStringNamedId = 0xFFFFFFFF;

struct PropertyCell {
    std::uint16_t storedId = 0;  // wPropId or the column's id, as stored
    std::uint16_t type = 0;      // wPropType or the column's type
    // The id after the name-to-id map: the LID of a numeric named property, kStringNamedId for a
    // string-named one, else storedId.
    std::uint32_t id = 0;
    const NamedPropEntry* named = nullptr;  // the map's entry; lives as long as the map
    ValueState state = ValueState::Present;
    std::vector<std::uint8_t> value;
    // A sub-node's bytes, shared with the parse's cache of sub-node reads while the parse runs;
    // the parse moves (or, when still shared, copies) them into value before it returns.
    std::shared_ptr<std::vector<std::uint8_t>> subnodeBytes;
    // dwValueHnid or the cell's first 4 bytes: an inline value, or the HNID the value came from.
    std::uint32_t stored = 0;
    std::optional<ObjectRef> object;
};

struct PropertyRow {
    std::uint32_t rowId = 0;  // a table row's dwRowID; 0 in a property context
    std::vector<PropertyCell> cells;

    // The first cell with this stored id, or null.
    const PropertyCell* find(std::uint16_t storedId) const {
        for (const PropertyCell& c : cells)
            if (c.storedId == storedId)
                return &c;
        return nullptr;
    }
};

struct TableColumn {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::uint16_t ibData = 0;
    std::uint8_t cbData = 0;
    std::uint8_t iBit = 0;
};

// What a decode left out or could not vouch for, for the recovery's counters.
struct DecodeStats {
    std::uint32_t droppedCells = 0;        // heap ids that named nothing, cells outside their row
    std::uint32_t missingSubnodes = 0;     // cells whose sub-node is gone
    std::uint32_t unreadableSubnodes = 0;  // of those, sub-nodes listed but whose data was lost
    std::uint32_t scopedMisses = 0;        // sub-nodes found only outside the node's own level
    std::uint32_t subnodeReads = 0;        // distinct sub-node values read (each read once)
    std::uint32_t absentCells = 0;         // cells the existence bitmap says are not set
    bool partial = false;                  // pages, index records or rows that could not be read
    bool rowIndexUnreadable = false;       // rows counted from the row matrix instead
};

enum class ContextKind : std::uint8_t { Property, Table };

struct NodeProperties {
    ContextKind kind = ContextKind::Property;
    std::vector<PropertyRow> rows;     // a property context: one; a table: rows in table order
    std::vector<TableColumn> columns;  // a table's columns as its TCINFO lists them
    std::shared_ptr<const NameToIdMap> names;  // keeps the entries cells point to alive
    DecodeStats stats;
};

}  // namespace velmarq::pst
