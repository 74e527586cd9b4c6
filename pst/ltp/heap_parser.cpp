#include "pst/ltp/heap_parser.h"

#include "pst/ltp/context_readers.h"

namespace velmarq::pst {

Expected<NodeProperties> parseHeapNode(std::span<const HeapPage> pages, ValueSource& values,
                                       const HeapParseSettings& settings, WorkBudget& budget) {
    auto heap = HeapOnNode::open(pages);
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
    if (!parsed)
        return parsed.error();
    return out;
}

}  // namespace velmarq::pst
