#include "pst/ltp/heap_parser.h"

#include "pst/ltp/context_readers.h"

namespace velmarq::pst {

namespace {

// Each cell holding a sub-node's bytes takes them: the last holder of a buffer moves it, any
// earlier one (the same sub-node named twice) copies it.
void HandOverSubnodeBytes(NodeProperties& out) {
    for (PropertyRow& row : out.rows)
        for (PropertyCell& cell : row.cells) {
            if (!cell.subnodeBytes)
                continue;
            if (cell.subnodeBytes.use_count() == 1)
                cell.value = std::move(*cell.subnodeBytes);
            else
                cell.value = *cell.subnodeBytes;
            cell.subnodeBytes.reset();
        }
}

}  // namespace

Expected<NodeProperties> parseHeapNode(std::span<const HeapPage> pages, ValueSource& values,
                                       const HeapParseSettings& settings, WorkBudget& budget) {
    auto heap = HeapOnNode::open(pages, settings.hidBlockShift);
    if (!heap)
        return heap.error();
    NodeProperties out;
    out.names = settings.names;
    ParseContext ctx{*heap, values, settings, budget, out};
    Expected<void> parsed = ParseError{ErrorCode::HnHdrBadSig, pages[0].fileOffset + 3,
                                       heap->clientSig(), kClientSigProperty};
    if (heap->clientSig() == kClientSigProperty)
        parsed = readPropertyContext(ctx);
    else if (heap->clientSig() == kClientSigTable)
        parsed = readTableContext(ctx);
    values.releaseSubnodeData();
    if (!parsed)
        return parsed.error();
    HandOverSubnodeBytes(out);
    return out;
}

}  // namespace velmarq::pst
