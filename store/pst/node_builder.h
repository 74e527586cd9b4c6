// One node of the messaging layer as it is written: its data (a heap, or plain bytes) and its
// sub-node tree. Values too large for a heap allocation go into sub-nodes of their own; the
// sub-node tree (SLBLOCK, or SIBLOCK over SLBLOCKs) is written when the node is finished.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pst/ltp/context_writer.h"
#include "pst/ltp/subnode_block.h"
#include "pst/ndb/header.h"
#include "store/pst/ndb_writer.h"
#include "store/pst/node_ids.h"

namespace velmarq::store {

// Hands out node ids by type from the header's counters (rgnid), which the file keeps.
class NidAllocator {
  public:
    NidAllocator() : counters_(pst::initialNidCounters()) {}
    std::uint32_t next(NidType type) {
        return makeNid(type, counters_[static_cast<std::size_t>(type)]++);
    }
    const pst::NidCounters& counters() const { return counters_; }

  private:
    pst::NidCounters counters_;
};

// The id of a data tree over leaves already written, in order: the leaf itself, an XBLOCK, or
// an XXBLOCK over XBLOCKs.
std::uint64_t writeTreeOverLeaves(NdbWriter& ndb, std::span<const std::uint64_t> leaves,
                                  std::span<const std::uint32_t> sizes);

class NodeBuilder {
  public:
    NodeBuilder(NdbWriter& ndb, NidAllocator& nids) : ndb_(ndb), nids_(nids) {}

    NdbWriter& ndb() { return ndb_; }
    NidAllocator& nids() { return nids_; }

    // The type a value of that type is stored with in this file: 8-bit text in an ANSI file
    // (ansi_text.h), else as given.
    std::uint16_t storedType(std::uint16_t type) const;

    // The value as a context cell: in the heap when it fits an allocation, else in a new
    // sub-node of this node.
    pst::ValueToWrite cell(std::uint16_t type, std::vector<std::uint8_t> bytes);
    // The cell of a value given in its model type, stored as this file keeps it. A value large
    // enough for a sub-node goes there from the caller's bytes, without a copy; with an owner
    // that keeps them, the output reads them later, off this thread.
    pst::ValueToWrite storedCell(std::uint16_t givenType, std::span<const std::uint8_t> bytes,
                                 const std::shared_ptr<const void>& owner = nullptr);
    void addSubnode(const pst::SlEntry& entry) { subnodes_.push_back(entry); }

    // The heap's pages as this node's data (one block, or a data tree); a table's row matrix
    // goes into the sub-node the table names. Returns the data's id.
    std::uint64_t writeHeap(const pst::EncodedHeap& heap, std::uint32_t rowMatrixNid = 0);

    // Writes the sub-node tree; 0 when the node has no sub-nodes.
    std::uint64_t finishSubnodes();

  private:
    NdbWriter& ndb_;
    NidAllocator& nids_;
    std::vector<pst::SlEntry> subnodes_;
};

// A property context as a node's data: properties are given with their bytes and placed by
// NodeBuilder::cell.
struct ContextProperty {
    std::uint16_t id = 0;
    std::uint16_t type = 0;
    std::vector<std::uint8_t> bytes;
};
std::uint64_t writePropertyContext(NodeBuilder& node, std::span<const ContextProperty> properties);

// A table context as a node's data; rows of cells (nullopt: absent), in column order.
struct TableRow {
    std::uint32_t rowId = 0;
    std::vector<std::optional<std::vector<std::uint8_t>>> cells;
};
std::uint64_t writeTableContext(NodeBuilder& node, std::span<const pst::ColumnToWrite> columns,
                                std::span<const TableRow> rows);

}  // namespace velmarq::store
