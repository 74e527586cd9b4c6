#include "pst/ltp/context_writer.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "pst/core/endian.h"
#include "pst/ltp/heap.h"
#include "pst/ltp/heap_writer.h"
#include "pst/ltp/property_types.h"

namespace velmarq::pst {

namespace {

constexpr std::uint16_t kLtpRowId = 0x67F2;   // PidTagLtpRowId
constexpr std::uint16_t kLtpRowVer = 0x67F3;  // PidTagLtpRowVer
constexpr std::uint32_t kTcInfoSize = 22;

// The HNID of a value that is not inline: its own, a sub-node's, or a new heap item.
std::uint32_t placeValue(HeapBuilder& heap, const ValueToWrite& v, const ContextShape& shape) {
    if (v.rawHnid)
        return *v.rawHnid;
    if (v.subnodeNid)
        return v.subnodeNid;
    if (shape.pagePerItem)
        heap.newPage();
    return heap.allocate(v.bytes);
}

std::uint32_t inlineValue(const ValueToWrite& v) {
    std::uint32_t out = 0;
    for (std::size_t i = 0; i < v.bytes.size() && i < 4; ++i)
        out |= std::uint32_t{v.bytes[i]} << (8 * i);
    return out;
}

std::uint8_t cellSize(std::uint16_t type) {
    const PropertyTypeInfo& info = propertyTypeInfo(type);
    switch (info.storage) {
        case ValueStorage::Inline:
            return info.size;
        case ValueStorage::Fixed8:
            return 8;
        case ValueStorage::Reference:
            return 4;
        case ValueStorage::Unknown:
            break;
    }
    std::abort();  // a writer is never asked for a type it cannot store
}

struct Layout8421 {
    std::vector<std::uint16_t> ibData;  // per column
    std::uint16_t tci4b = 0, tci2b = 0, tci1b = 0, rowSize = 0;
};

// dwRowID first (the row starts with it, [MS-PST] 2.3.4.4.1; readers rely on it), then the
// other cells of 8 and 4 bytes, then 2, then 1, then the bitmap. Column 0 is PidTagLtpRowId.
Layout8421 layOut(const std::vector<ColumnToWrite>& cols) {
    Layout8421 out;
    out.ibData.resize(cols.size());
    std::uint16_t at = 4;
    for (std::uint8_t size : {8, 4, 2, 1}) {
        for (std::size_t c = 1; c < cols.size(); ++c) {
            if (cellSize(cols[c].type) != size)
                continue;
            out.ibData[c] = at;
            at = static_cast<std::uint16_t>(at + size);
        }
        if (size == 4)
            out.tci4b = at;
        else if (size == 2)
            out.tci2b = at;
        else if (size == 1)
            out.tci1b = at;
    }
    out.rowSize = static_cast<std::uint16_t>(out.tci1b + (cols.size() + 7) / 8);
    return out;
}

}  // namespace

EncodedHeap encodePropertyContext(const Layout& layout, std::span<const PropertyToWrite> properties,
                                  ContextShape shape) {
    HeapBuilder heap(layout, kClientSigProperty);
    std::vector<const PropertyToWrite*> sorted;
    for (const auto& p : properties)
        sorted.push_back(&p);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->id < b->id; });
    std::vector<std::uint8_t> records(sorted.size() * 8);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const PropertyToWrite& p = *sorted[i];
        const bool inlined = propertyTypeInfo(p.type).storage == ValueStorage::Inline;
        const std::uint32_t value =
            inlined && !p.value.rawHnid ? inlineValue(p.value) : placeValue(heap, p.value, shape);
        storeLe<std::uint16_t>(records, i * 8, p.id);
        storeLe<std::uint16_t>(records, i * 8 + 2, p.type);
        storeLe<std::uint32_t>(records, i * 8 + 4, value);
    }
    heap.setUserRoot(writeBth(heap, 2, 6, records, shape.bthFanout));
    return {heap.pages(), {}};
}

EncodedHeap encodeTableContext(const Layout& layout, std::span<const ColumnToWrite> columns,
                               std::span<const RowToWrite> rows, TableShape shape) {
    std::vector<ColumnToWrite> cols{{kLtpRowId, PT_LONG}, {kLtpRowVer, PT_LONG}};
    cols.insert(cols.end(), columns.begin(), columns.end());
    const Layout8421 lay = layOut(cols);
    if (cols.size() > 0xFF)
        std::abort();

    HeapBuilder heap(layout, kClientSigTable);
    const ContextShape valueShape{};
    std::vector<std::uint8_t> matrix(rows.size() * lay.rowSize);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RowToWrite& row = rows[r];
        const std::span<std::uint8_t> out(matrix.data() + r * lay.rowSize, lay.rowSize);
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const bool fixed = c < 2;
            const std::size_t given = c - 2;
            if (!fixed &&
                (given >= row.cells.size() || (!row.present.empty() && !row.present.at(given))))
                continue;  // absent: its bit stays clear
            out[lay.tci1b + c / 8] |= static_cast<std::uint8_t>(0x80u >> (c % 8));
            const std::uint16_t at = lay.ibData[c];
            if (fixed) {
                storeLe<std::uint32_t>(out, at, c == 0 ? row.rowId : row.rowVersion);
                continue;
            }
            const ValueToWrite& v = row.cells[given];
            const PropertyTypeInfo& info = propertyTypeInfo(cols[c].type);
            if (info.storage == ValueStorage::Reference || v.rawHnid) {
                storeLe<std::uint32_t>(out, at, placeValue(heap, v, valueShape));
            } else {
                const std::size_t n = std::min<std::size_t>(v.bytes.size(), cellSize(cols[c].type));
                std::copy_n(v.bytes.begin(), n, out.begin() + at);
            }
        }
    }

    // The row index: dwRowID to the row's position, sorted by id.
    const std::uint8_t indexEntry = layout.isAnsi() ? 2 : 4;
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].rowId < rows[b].rowId; });
    std::vector<std::uint8_t> index(rows.size() * (4u + indexEntry));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t at = i * (4u + indexEntry);
        storeLe<std::uint32_t>(index, at, rows[order[i]].rowId);
        if (indexEntry == 2)
            storeLe<std::uint16_t>(index, at + 4, static_cast<std::uint16_t>(order[i]));
        else
            storeLe<std::uint32_t>(index, at + 4, static_cast<std::uint32_t>(order[i]));
    }
    const std::uint32_t hidRowIndex = writeBth(heap, 4, indexEntry, index, shape.rowIndexFanout);

    EncodedHeap out;
    std::uint32_t hnidRows = 0;
    if (shape.rowMatrixNid) {
        hnidRows = shape.rowMatrixNid;
        const std::uint32_t blockSize = heap.pageCapacity();
        const std::size_t perBlock = blockSize / lay.rowSize;
        for (std::size_t first = 0; first < rows.size(); first += perBlock) {
            const std::size_t n = std::min(perBlock, rows.size() - first);
            std::vector<std::uint8_t> block(matrix.begin() + first * lay.rowSize,
                                            matrix.begin() + (first + n) * lay.rowSize);
            if (first + n < rows.size())
                block.resize(blockSize);  // padding after the block's last whole row
            out.rowMatrixBlocks.push_back(std::move(block));
        }
    } else if (!rows.empty()) {
        hnidRows = heap.allocate(matrix);
    }

    std::vector<std::uint8_t> info(kTcInfoSize + 8 * cols.size());
    info[0] = kClientSigTable;
    info[1] = static_cast<std::uint8_t>(cols.size());
    storeLe<std::uint16_t>(info, 2, lay.tci4b);
    storeLe<std::uint16_t>(info, 4, lay.tci2b);
    storeLe<std::uint16_t>(info, 6, lay.tci1b);
    storeLe<std::uint16_t>(info, 8, lay.rowSize);
    storeLe<std::uint32_t>(info, 10, hidRowIndex);
    storeLe<std::uint32_t>(info, 14, hnidRows);
    // Descriptors sorted by tag; iBit stays the column's place in the row's bitmap.
    std::vector<std::size_t> byTag(cols.size());
    std::iota(byTag.begin(), byTag.end(), std::size_t{0});
    std::stable_sort(byTag.begin(), byTag.end(), [&](std::size_t a, std::size_t b) {
        return (std::uint32_t{cols[a].id} << 16 | cols[a].type) <
               (std::uint32_t{cols[b].id} << 16 | cols[b].type);
    });
    for (std::size_t i = 0; i < byTag.size(); ++i) {
        const std::size_t c = byTag[i];
        const std::size_t at = kTcInfoSize + 8 * i;
        storeLe<std::uint16_t>(info, at, cols[c].type);
        storeLe<std::uint16_t>(info, at + 2, cols[c].id);
        storeLe<std::uint16_t>(info, at + 4, lay.ibData[c]);
        info[at + 6] = cellSize(cols[c].type);
        info[at + 7] = static_cast<std::uint8_t>(c);
    }
    heap.setUserRoot(heap.allocate(info));
    out.pages = heap.pages();
    return out;
}

}  // namespace velmarq::pst
