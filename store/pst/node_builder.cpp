#include "store/pst/node_builder.h"

#include <algorithm>

#include "pst/ltp/heap.h"
#include "pst/ltp/property_types.h"
#include "pst/ndb/xblock.h"
#include "store/pst/ansi_text.h"

namespace velmarq::store {

namespace {

// The stored bytes of an internal block and the ids it names.
std::uint64_t addXBlock(NdbWriter& ndb, std::uint8_t level, std::uint64_t total,
                        std::span<const std::uint64_t> children) {
    return ndb.addInternalBlock(
        pst::encodeXBlock(ndb.layout(), level, static_cast<std::uint32_t>(total), children),
        children);
}

}  // namespace

std::uint64_t writeTreeOverLeaves(NdbWriter& ndb, std::span<const std::uint64_t> leaves,
                                  std::span<const std::uint32_t> sizes) {
    if (leaves.size() == 1)
        return leaves[0];
    const std::size_t cap = ndb.xblockCapacity();
    std::uint64_t total = 0;
    for (const auto s : sizes)
        total += s;
    if (leaves.size() <= cap)
        return addXBlock(ndb, pst::kXBlockLevel, total, leaves);
    std::vector<std::uint64_t> xblocks;
    for (std::size_t first = 0; first < leaves.size(); first += cap) {
        const std::size_t n = std::min(cap, leaves.size() - first);
        std::uint64_t part = 0;
        for (std::size_t i = first; i < first + n; ++i)
            part += sizes[i];
        xblocks.push_back(addXBlock(ndb, pst::kXBlockLevel, part, leaves.subspan(first, n)));
    }
    if (xblocks.size() > cap)
        throw std::length_error("a node's data larger than one data tree holds");
    return addXBlock(ndb, pst::kXXBlockLevel, total, xblocks);
}

std::uint16_t NodeBuilder::storedType(std::uint16_t type) const {
    return ndb_.layout().isAnsi() ? ansiType(type) : type;
}

pst::ValueToWrite NodeBuilder::storedCell(std::uint16_t givenType,
                                          std::span<const std::uint8_t> bytes,
                                          const std::shared_ptr<const void>& owner) {
    const std::uint16_t type = storedType(givenType);
    if (type != givenType)
        return cell(type,
                    ansiBytes(givenType, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    if (pst::propertyTypeInfo(type).storage == pst::ValueStorage::Reference &&
        bytes.size() > pst::kMaxHeapItem) {
        const std::uint32_t nid = nids_.next(NidType::Ltp);
        addSubnode({nid, ndb_.addValue(bytes, owner), 0});
        pst::ValueToWrite v;
        v.subnodeNid = nid;
        return v;
    }
    return cell(type, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

pst::ValueToWrite NodeBuilder::cell(std::uint16_t type, std::vector<std::uint8_t> bytes) {
    pst::ValueToWrite v;
    if (pst::propertyTypeInfo(type).storage == pst::ValueStorage::Reference &&
        bytes.size() > pst::kMaxHeapItem) {
        const std::uint32_t nid = nids_.next(NidType::Ltp);
        addSubnode({nid, ndb_.addValue(bytes), 0});
        v.subnodeNid = nid;
        return v;
    }
    v.bytes = std::move(bytes);
    return v;
}

std::uint64_t NodeBuilder::writeHeap(const pst::EncodedHeap& heap, std::uint32_t rowMatrixNid) {
    std::vector<std::uint64_t> leaves;
    std::vector<std::uint32_t> sizes;
    for (const auto& page : heap.pages) {
        leaves.push_back(ndb_.addDataBlock(page));
        sizes.push_back(static_cast<std::uint32_t>(page.size()));
    }
    if (!heap.rowMatrixBlocks.empty()) {
        std::vector<std::uint64_t> rows;
        std::vector<std::uint32_t> rowSizes;
        for (const auto& block : heap.rowMatrixBlocks) {
            rows.push_back(ndb_.addDataBlock(block));
            rowSizes.push_back(static_cast<std::uint32_t>(block.size()));
        }
        addSubnode({rowMatrixNid, writeTreeOverLeaves(ndb_, rows, rowSizes), 0});
    }
    return writeTreeOverLeaves(ndb_, leaves, sizes);
}

std::uint64_t NodeBuilder::finishSubnodes() {
    if (subnodes_.empty())
        return 0;
    std::sort(subnodes_.begin(), subnodes_.end(),
              [](const auto& a, const auto& b) { return a.nid < b.nid; });
    const pst::Layout& layout = ndb_.layout();
    const std::size_t cap = ndb_.slBlockCapacity();
    std::vector<pst::SiEntry> lists;
    for (std::size_t first = 0; first < subnodes_.size(); first += cap) {
        const std::span<const pst::SlEntry> part =
            std::span(subnodes_).subspan(first, std::min(cap, subnodes_.size() - first));
        std::vector<std::uint64_t> refs;
        for (const auto& e : part) {
            refs.push_back(e.bidData);
            if (e.bidSub)
                refs.push_back(e.bidSub);
        }
        lists.push_back(
            {part.front().nid, ndb_.addInternalBlock(pst::encodeSlBlock(layout, part), refs)});
    }
    subnodes_.clear();
    if (lists.size() == 1)
        return lists.front().bid;
    if (lists.size() > ndb_.siBlockCapacity())
        throw std::length_error("more sub-nodes than one SIBLOCK lists");
    std::vector<std::uint64_t> refs;
    for (const auto& l : lists)
        refs.push_back(l.bid);
    return ndb_.addInternalBlock(pst::encodeSiBlock(layout, lists), refs);
}

std::uint64_t writePropertyContext(NodeBuilder& node, std::span<const ContextProperty> properties) {
    std::vector<pst::PropertyToWrite> out;
    out.reserve(properties.size());
    for (const auto& p : properties) {
        out.push_back({p.id, node.storedType(p.type), node.storedCell(p.type, p.bytes)});
    }
    return node.writeHeap(pst::encodePropertyContext(node.ndb().layout(), out));
}

std::uint64_t writeTableContext(NodeBuilder& node, std::span<const pst::ColumnToWrite> given,
                                std::span<const TableRow> rows) {
    std::vector<pst::ColumnToWrite> columns(given.begin(), given.end());
    for (auto& c : columns)
        c.type = node.storedType(c.type);
    std::vector<pst::RowToWrite> out;
    out.reserve(rows.size());
    std::size_t rowBytes = 8 + (columns.size() + 2 + 7) / 8;
    for (const auto& c : columns) {
        const auto& info = pst::propertyTypeInfo(c.type);
        rowBytes += info.storage == pst::ValueStorage::Inline   ? info.size
                    : info.storage == pst::ValueStorage::Fixed8 ? 8
                                                                : 4;
    }
    for (const auto& row : rows) {
        pst::RowToWrite r;
        r.rowId = row.rowId;
        r.cells.resize(columns.size());
        r.present.assign(columns.size(), false);
        for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c) {
            if (!row.cells[c])
                continue;
            r.cells[c] = node.storedCell(given[c].type, *row.cells[c]);
            r.present[c] = true;
        }
        out.push_back(std::move(r));
    }
    pst::TableShape shape;
    // A row matrix larger than one heap allocation lives in a sub-node of its own.
    if (rows.size() * rowBytes > pst::kMaxHeapItem)
        shape.rowMatrixNid = node.nids().next(NidType::Ltp);
    return node.writeHeap(pst::encodeTableContext(node.ndb().layout(), columns, out, shape),
                          shape.rowMatrixNid);
}

}  // namespace velmarq::store
