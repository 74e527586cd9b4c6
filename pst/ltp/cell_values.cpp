#include "pst/ltp/cell_values.h"

#include "pst/core/endian.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/property_types.h"
#include "pst/ltp/resolve_hnid.h"

namespace velmarq::pst {

namespace {

// Attachment contents, which the tree view does not need ([MS-PST] PidTagAttachDataBinary and,
// when a writer stored it as binary, PidTagAttachSize).
constexpr std::uint16_t kAttachDataBinary = 0x3701;
constexpr std::uint16_t kAttachSize = 0x0E20;

bool skipped(const ParseContext& ctx, const PropertyCell& cell) {
    return ctx.settings.options.skipAttachmentData && cell.type == PT_BINARY &&
           (cell.storedId == kAttachDataBinary || cell.storedId == kAttachSize);
}

CellOutcome setBytes(ParseContext& ctx, PropertyCell& cell, std::span<const std::uint8_t> bytes) {
    if (!ctx.budget.charge(bytes.size()))
        return CellOutcome::OverBudget;
    cell.value.assign(bytes.begin(), bytes.end());
    cell.state = ValueState::Present;
    return CellOutcome::Keep;
}

void markMissing(ParseContext& ctx, PropertyCell& cell) {
    cell.state = ValueState::MissingSubnode;
    ++ctx.out.stats.missingSubnodes;
}

std::optional<ValueSource::Located> locate(ParseContext& ctx, std::uint32_t nid) {
    auto found = ctx.values.findSubnode(nid);
    if (found && found->fallback)
        ++ctx.out.stats.scopedMisses;
    return found;
}

// A PT_OBJECT value held in the heap is {nid, ulSize}: the sub-node with the object.
CellOutcome resolveObject(ParseContext& ctx, PropertyCell& cell) {
    const std::span<const std::uint8_t> v = cell.value;
    const auto nid = readLeAt<std::uint32_t>(v, 0);
    if (!nid)
        return CellOutcome::Keep;  // shorter than an id: nothing to follow
    ObjectRef ref;
    ref.nid = *nid;
    ref.size = readLeAt<std::uint32_t>(v, 4).value_or(0);
    if (auto found = locate(ctx, ref.nid)) {
        ref.entry = found->entry;
    } else if (auto block = ctx.values.blockBytes(ref.nid)) {
        // Some writers put a block id here; its bytes are the object.
        ref.viaBlockId = true;
        if (setBytes(ctx, cell, *block) == CellOutcome::OverBudget)
            return CellOutcome::OverBudget;
    } else {
        markMissing(ctx, cell);
    }
    cell.object = ref;
    return CellOutcome::Keep;
}

}  // namespace

ParseError overBudget(const WorkBudget& budget) {
    return ParseError{ErrorCode::NodeWorkCapExceeded, 0, budget.used(), budget.limit()};
}

PropertyCell makeCell(const ParseContext& ctx, std::uint16_t storedId, std::uint16_t type) {
    PropertyCell cell;
    cell.storedId = storedId;
    cell.type = type;
    cell.id = storedId;
    if (const NameToIdMap* names = ctx.settings.names.get()) {
        if (const NamedPropEntry* e = names->find(storedId)) {
            cell.named = e;
            cell.id = e->kind == NamedKind::Numeric ? e->lid : kStringNamedId;
        }
    }
    return cell;
}

CellOutcome setInlineValue(ParseContext& ctx, PropertyCell& cell, std::uint32_t value) {
    cell.stored = value;
    std::uint8_t bytes[4];
    storeLe<std::uint32_t>(bytes, 0, value);
    return setBytes(ctx, cell, bytes);
}

CellOutcome setRowValue(ParseContext& ctx, PropertyCell& cell,
                        std::span<const std::uint8_t> bytes) {
    cell.stored = readLeAt<std::uint32_t>(bytes, 0).value_or(0);
    return setBytes(ctx, cell, bytes);
}

CellOutcome fetchByHnid(ParseContext& ctx, PropertyCell& cell, std::uint32_t hnid) {
    cell.stored = hnid;
    // Outlook stores an empty value (an empty subject, say) as HNID 0: the property is there,
    // with nothing in it.
    if (hnid == 0)
        return setBytes(ctx, cell, {});
    const bool heapId = isHeapId(hnid);
    if (!heapId) {
        // Any other NID type names a sub-node of this node.
        const auto found = locate(ctx, hnid);
        if (!found) {
            markMissing(ctx, cell);
            return CellOutcome::Keep;
        }
        if (cell.type == PT_OBJECT) {
            // The sub-node is the object itself; the caller reads it.
            cell.object = ObjectRef{hnid, 0, found->entry, false};
            return CellOutcome::Keep;
        }
        if (skipped(ctx, cell)) {
            cell.state = ValueState::NotRead;
            return CellOutcome::Keep;
        }
    }
    auto range = ResolveHnid(ctx.heap, ctx.values, hnid);
    if (!range) {
        if (range.error().code == ErrorCode::NodeWorkCapExceeded)
            return CellOutcome::OverBudget;
        if (heapId)
            return CellOutcome::Drop;
        // The node lists the sub-node, but its data is lost: damage, unlike a sub-node the
        // node never listed.
        ++ctx.out.stats.unreadableSubnodes;
        markMissing(ctx, cell);
        return CellOutcome::Keep;
    }
    ctx.out.stats.partial |= range->partial;
    if (range->owner && range->bytes.size() == range->owner->size()) {
        // A sub-node's whole data: held, not copied; the parse hands it over when it ends.
        if (!ctx.budget.charge(range->bytes.size()))
            return CellOutcome::OverBudget;
        cell.value.clear();
        cell.subnodeBytes = std::move(range->owner);
        cell.state = ValueState::Present;
        return CellOutcome::Keep;
    }
    if (setBytes(ctx, cell, range->bytes) == CellOutcome::OverBudget)
        return CellOutcome::OverBudget;
    return heapId && cell.type == PT_OBJECT ? resolveObject(ctx, cell) : CellOutcome::Keep;
}

CellOutcome keepCell(ParseContext& ctx, PropertyRow& row, PropertyCell&& cell) {
    if (!ctx.budget.charge(sizeof(PropertyCell)))
        return CellOutcome::OverBudget;
    row.cells.push_back(std::move(cell));
    return CellOutcome::Keep;
}

Expected<std::span<const std::uint8_t>> rootItem(const HeapOnNode& heap, std::uint32_t hid) {
    std::uint32_t candidates[2];
    Expected<std::span<const std::uint8_t>> first = heap.item(hid);
    if (first)
        return first;
    for (std::uint32_t h : rootCandidates(hid, candidates).subspan(1))
        if (auto item = heap.item(h))
            return item;
    return first;
}

}  // namespace velmarq::pst
