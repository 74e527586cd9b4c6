#include "pst/core/byte_reader.h"
#include "pst/core/checked_math.h"
#include "pst/core/endian.h"
#include "pst/ltp/bth.h"
#include "pst/ltp/context_readers.h"
#include "pst/ltp/property_types.h"
#include "pst/ltp/resolve_hnid.h"

namespace velmarq::pst {

namespace {

constexpr std::uint32_t kTcInfoSize = 22;  // up to rgTCOLDESC
constexpr std::uint32_t kColumnSize = 8;   // TCOLDESC
constexpr std::uint32_t kRowIndexKey = 4;  // dwRowID

struct TcInfo {
    std::uint8_t cCols = 0;
    std::uint16_t tci1b = 0;    // where the cell-existence bitmap starts
    std::uint16_t rowSize = 0;  // rgib[TCI_bm]
    std::uint32_t hidRowIndex = 0;
    std::uint32_t hnidRows = 0;
    std::vector<TableColumn> columns;
};

Expected<TcInfo> readTcInfo(const HeapOnNode& heap) {
    auto item = rootItem(heap, heap.hidUserRoot());
    if (!item)
        return item.error();
    const std::span<const std::uint8_t> b = *item;
    if (b.size() < kTcInfoSize)
        return ParseError{ErrorCode::ShortBuffer, 0, kTcInfoSize, b.size()};
    if (b[0] != kClientSigTable)
        return ParseError{ErrorCode::TcInfoBadType, 0, b[0], kClientSigTable};
    TcInfo info;
    info.cCols = b[1];
    // Every descriptor must lie in the item: cCols can name up to 2,040 bytes of them.
    if (info.cCols == 0 || kTcInfoSize + std::uint64_t{kColumnSize} * info.cCols > b.size())
        return ParseError{ErrorCode::TcInfoBadCCols, 0, info.cCols,
                          (b.size() - kTcInfoSize) / kColumnSize};
    FieldCursor c(b);
    c.skip(6);  // bType, cCols, rgib[TCI_4b], rgib[TCI_2b]
    info.tci1b = c.u16le();
    info.rowSize = c.u16le();
    info.hidRowIndex = c.u32le();
    info.hnidRows = c.u32le();
    c.skip(4);  // hidIndex, no longer used
    // Every row begins with its 4-byte dwRowID.
    if (info.rowSize < 4)
        return ParseError{ErrorCode::TcInfoBadRgibBm, 0, info.rowSize, 4};
    for (std::uint32_t i = 0; i < info.cCols; ++i) {
        TableColumn col;
        col.type = c.u16le();
        col.id = c.u16le();
        col.ibData = c.u16le();
        col.cbData = c.u8();
        col.iBit = c.u8();
        info.columns.push_back(col);
    }
    // The sizes were checked above: a failure here is a programming error, reported as damage.
    if (!c.ok())
        return c.error();
    return info;
}

// Rows listed by the row index, or nothing when it cannot be read.
std::optional<std::size_t> rowIndexCount(ParseContext& ctx, std::uint32_t hid) {
    const BthShape shape{kRowIndexKey, ctx.settings.rowIndexEntrySize};
    std::uint32_t candidates[2];
    for (std::uint32_t h : rootCandidates(hid, candidates)) {
        if (auto bth = readBth(ctx.heap, h, shape)) {
            ctx.out.stats.partial |= bth->partial;
            return bth->records.size();
        }
    }
    return std::nullopt;
}

// The row matrix: a heap item, or a sub-node whose blocks each end in padding after their last
// whole row. hnidRows was once read as 16 bits: that is tried when the full value fails.
Expected<HeapItemRange> readRowMatrix(ParseContext& ctx, std::uint32_t hnid,
                                      std::uint32_t rowSize) {
    if (hnid == 0)
        return HeapItemRange{};
    std::uint32_t candidates[2];
    Expected<HeapItemRange> first = ResolveHnid(ctx.heap, ctx.values, hnid, rowSize);
    for (std::uint32_t h : rootCandidates(hnid, candidates).subspan(1)) {
        if (first || first.error().code == ErrorCode::NodeWorkCapExceeded || h == 0)
            break;
        if (auto other = ResolveHnid(ctx.heap, ctx.values, h, rowSize))
            return other;
    }
    return first;
}

std::uint32_t zeroExtended(std::span<const std::uint8_t> bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
        v |= std::uint32_t{bytes[i]} << (8 * i);
    return v;
}

// Bit iBit of the cell-existence bitmap, most significant bit first; a bit beyond the bitmap
// cannot say a cell is absent.
bool cellExists(std::span<const std::uint8_t> ceb, std::uint8_t iBit) {
    if (iBit / 8u >= ceb.size())
        return true;
    return (ceb[iBit / 8u] & (0x80u >> (iBit % 8u))) != 0;
}

CellOutcome readCell(ParseContext& ctx, PropertyRow& row, const TableColumn& col,
                     std::span<const std::uint8_t> bytes) {
    PropertyCell cell = makeCell(ctx, col.id, col.type);
    CellOutcome outcome = CellOutcome::Keep;
    switch (propertyTypeInfo(col.type).storage) {
        case ValueStorage::Inline:
            outcome = bytes.size() <= 4 ? setInlineValue(ctx, cell, zeroExtended(bytes))
                                        : setRowValue(ctx, cell, bytes);
            break;
        case ValueStorage::Fixed8:
        case ValueStorage::Reference:
            // Wider than an HNID: the value itself is in the row.
            outcome = bytes.size() > 4 ? setRowValue(ctx, cell, bytes)
                                       : fetchByHnid(ctx, cell, zeroExtended(bytes));
            break;
        case ValueStorage::Unknown:
            cell.stored = zeroExtended(bytes);
            cell.state = ValueState::UnknownType;
            break;
    }
    if (outcome != CellOutcome::Keep)
        return outcome;
    return keepCell(ctx, row, std::move(cell));
}

}  // namespace

Expected<void> readTableContext(ParseContext& ctx) {
    auto info = readTcInfo(ctx.heap);
    if (!info)
        return info.error();
    ctx.out.kind = ContextKind::Table;
    ctx.out.columns = info->columns;
    DecodeStats& stats = ctx.out.stats;

    const auto indexed = rowIndexCount(ctx, info->hidRowIndex);
    stats.rowIndexUnreadable = !indexed;
    auto matrix = readRowMatrix(ctx, info->hnidRows, info->rowSize);
    if (!matrix) {
        if (matrix.error().code == ErrorCode::NodeWorkCapExceeded)
            return matrix.error();
        // The rows are gone; an index that lists none says there were none to lose.
        stats.partial |= indexed.value_or(1) != 0;
        return {};
    }
    stats.partial |= matrix->partial;
    const std::size_t inMatrix = matrix->bytes.size() / info->rowSize;
    // The index counts the rows; the matrix bounds them. With the index unreadable, every whole
    // row of the matrix is taken.
    const std::size_t rows = indexed ? std::min(*indexed, inMatrix) : inMatrix;
    stats.partial |= indexed && *indexed > inMatrix;

    const std::size_t cebSize = (info->cCols + 7u) / 8u;
    const bool useCeb = ctx.settings.options.useCellExistenceBitmap &&
                        rangeFits(info->tci1b, cebSize, info->rowSize);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto rowBytes = matrix->bytes.subspan(r * info->rowSize, info->rowSize);
        const auto ceb =
            useCeb ? rowBytes.subspan(info->tci1b, cebSize) : std::span<const std::uint8_t>{};
        PropertyRow row;
        row.rowId = readLeAt<std::uint32_t>(rowBytes, 0).value_or(0);
        for (const TableColumn& col : info->columns) {
            if (!cellExists(ceb, col.iBit)) {
                ++stats.absentCells;
                continue;
            }
            // The whole cell must lie in its row, however wide cbData says it is.
            if (!rangeFits(col.ibData, col.cbData, info->rowSize)) {
                ++stats.droppedCells;
                continue;
            }
            const auto outcome = readCell(ctx, row, col, rowBytes.subspan(col.ibData, col.cbData));
            if (outcome == CellOutcome::OverBudget)
                return overBudget(ctx.budget);
            if (outcome == CellOutcome::Drop)
                ++stats.droppedCells;
        }
        ctx.out.rows.push_back(std::move(row));
    }
    return {};
}

}  // namespace velmarq::pst
