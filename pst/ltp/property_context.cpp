#include "pst/core/byte_reader.h"
#include "pst/ltp/bth.h"
#include "pst/ltp/context_readers.h"
#include "pst/ltp/property_types.h"

namespace velmarq::pst {

namespace {

// PC records: wPropId (the key), then wPropType and dwValueHnid.
constexpr BthShape kPcShape{2, 6};

Expected<BthRecords> readRootBth(const HeapOnNode& heap, std::uint32_t hid) {
    std::uint32_t candidates[2];
    Expected<BthRecords> first = readBth(heap, hid, kPcShape);
    if (first)
        return first;
    for (std::uint32_t h : rootCandidates(hid, candidates).subspan(1))
        if (auto other = readBth(heap, h, kPcShape))
            return other;
    return first;
}

}  // namespace

Expected<void> readPropertyContext(ParseContext& ctx) {
    auto bth = readRootBth(ctx.heap, ctx.heap.hidUserRoot());
    if (!bth)
        return bth.error();
    ctx.out.kind = ContextKind::Property;
    ctx.out.stats.partial |= bth->partial;
    PropertyRow row;
    for (const auto record : bth->records) {
        // Every record is kPcShape's 8 bytes: readBth cuts them so.
        FieldCursor c(record);
        const std::uint16_t id = c.u16le();
        const std::uint16_t type = c.u16le();
        const std::uint32_t value = c.u32le();
        if (!c.ok())
            continue;
        PropertyCell cell = makeCell(ctx, id, type);
        CellOutcome outcome = CellOutcome::Keep;
        switch (propertyTypeInfo(type).storage) {
            case ValueStorage::Inline:
                outcome = setInlineValue(ctx, cell, value);
                break;
            case ValueStorage::Fixed8:
            case ValueStorage::Reference:
                outcome = fetchByHnid(ctx, cell, value);
                break;
            case ValueStorage::Unknown:
                cell.stored = value;
                cell.state = ValueState::UnknownType;
                break;
        }
        if (outcome == CellOutcome::Keep)
            outcome = keepCell(ctx, row, std::move(cell));
        if (outcome == CellOutcome::OverBudget)
            return overBudget(ctx.budget);
        if (outcome == CellOutcome::Drop)
            ++ctx.out.stats.droppedCells;
    }
    ctx.out.rows.push_back(std::move(row));
    return {};
}

}  // namespace velmarq::pst
