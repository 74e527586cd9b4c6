// Writing property contexts and table contexts into heaps: the format primitives a PST writer
// uses, and the tests' source of contexts of every shape.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::pst {

// One property's value as the writer is given it. Values of inline types (at most 4 bytes) go in
// the record or row; other values in a heap item, or, with subnodeNid set, in that sub-node,
// which the caller stores (values above 3,580 bytes must go there).
struct ValueToWrite {
    std::vector<std::uint8_t> bytes;
    std::uint32_t subnodeNid = 0;
    // Only for tests of damaged files: this HNID instead of the value.
    std::optional<std::uint32_t> rawHnid;
};

struct PropertyToWrite {
    std::uint16_t id = 0;
    std::uint16_t type = 0;
    ValueToWrite value;
};

struct EncodedHeap {
    std::vector<std::vector<std::uint8_t>> pages;  // each one data block; page 0 first
    // A table's row matrix when it lives in a sub-node: its blocks in order, each holding whole
    // rows and padded after them, as a data tree's leaves.
    std::vector<std::vector<std::uint8_t>> rowMatrixBlocks;
};

struct ContextShape {
    std::uint32_t bthFanout = 0;  // records per BTH allocation; 0: as many as fit
    bool pagePerItem = false;     // start a new heap page before each allocation of values
};

// A property context: a heap whose BTH maps each id to its type and value. Properties are
// written in id order.
EncodedHeap encodePropertyContext(const Layout& layout, std::span<const PropertyToWrite> properties,
                                  ContextShape shape = {});

struct ColumnToWrite {
    std::uint16_t id = 0;
    std::uint16_t type = 0;
};

struct RowToWrite {
    std::uint32_t rowId = 0;
    std::uint32_t rowVersion = 0;
    // One per column, in the order of the columns; a cell without value and without a sub-node
    // is absent (its existence bit clear).
    std::vector<ValueToWrite> cells;
    std::vector<bool> present;  // empty: every cell present
};

struct TableShape {
    std::uint32_t rowIndexFanout = 0;  // row index records per allocation; 0: as many as fit
    // The row matrix's sub-node; 0: in the heap (it must then fit one allocation).
    std::uint32_t rowMatrixNid = 0;
};

// A table context: TCINFO with the columns (PidTagLtpRowId and PidTagLtpRowVer first, as every
// table has them, then the given ones), the row index, and the row matrix. Columns are laid out
// 8- and 4-byte cells first, then 2-byte, then 1-byte, then the cell-existence bitmap.
EncodedHeap encodeTableContext(const Layout& layout, std::span<const ColumnToWrite> columns,
                               std::span<const RowToWrite> rows, TableShape shape = {});

}  // namespace velmarq::pst
