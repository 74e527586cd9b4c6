#include "pst/ltp/resolve_hnid.h"

namespace velmarq::pst {

Expected<HeapItemRange> ResolveHnid(const HeapOnNode& heap, ValueSource& values, std::uint32_t hnid,
                                    std::uint32_t rowSize) {
    HeapItemRange range;
    if (isHeapId(hnid)) {
        auto item = heap.item(hnid);
        if (!item)
            return item.error();
        range.bytes = *item;
        return range;
    }
    auto data = values.subnodeData(hnid, rowSize);
    if (!data)
        return data.error();
    range.owner = data->bytes;
    range.bytes = *range.owner;
    range.partial = data->partial;
    return range;
}

}  // namespace velmarq::pst
