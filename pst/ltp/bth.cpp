#include "pst/ltp/bth.h"

#include <unordered_set>

#include "pst/core/byte_reader.h"
#include "pst/core/endian.h"

namespace velmarq::pst {

Expected<BthRecords> readBth(const HeapOnNode& heap, std::uint32_t hid, BthShape shape) {
    auto header = heap.item(hid);
    if (!header)
        return header.error();
    // bType, cbKey, cbEnt, bIdxLevels, hidRoot: the header item must hold all 8 bytes.
    FieldCursor c(*header);
    const std::uint8_t bType = c.u8();
    c.skip(2);  // cbKey and cbEnt: the caller's shape is trusted instead
    BthRecords out;
    out.levels = c.u8();
    const std::uint32_t hidRoot = c.u32le();
    if (!c.ok())
        return c.error();
    if (bType != kClientSigBth)
        return ParseError{ErrorCode::BthHeaderBadType, 0, bType, kClientSigBth};
    if (out.levels > kMaxBthLevels)
        return ParseError{ErrorCode::BthHeaderBadLevels, 0, out.levels, kMaxBthLevels};
    out.recordSize = std::uint32_t{shape.cbKey} + shape.cbEnt;
    if (hidRoot == 0)
        return out;

    const std::uint32_t indexRecordSize = std::uint32_t{shape.cbKey} + 4;
    struct Pending {
        std::uint32_t hid;
        std::uint8_t level;
    };
    std::vector<Pending> stack{{hidRoot, out.levels}};
    std::unordered_set<std::uint32_t> visited;
    bool root = true;
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (!visited.insert(p.hid).second) {
            out.partial = true;  // listed twice: read once
            continue;
        }
        auto item = heap.item(p.hid);
        if (!item) {
            if (root)
                return item.error();
            out.partial = true;
            continue;
        }
        root = false;
        const std::span<const std::uint8_t> bytes = *item;
        if (p.level == 0) {
            for (std::size_t at = 0; at + out.recordSize <= bytes.size(); at += out.recordSize)
                out.records.push_back(bytes.subspan(at, out.recordSize));
            continue;
        }
        // Pushed in reverse, so that children are walked in key order.
        const std::size_t count = bytes.size() / indexRecordSize;
        for (std::size_t i = count; i-- > 0;) {
            const auto child = readLeAt<std::uint32_t>(bytes, i * indexRecordSize + shape.cbKey);
            if (child)
                stack.push_back({*child, static_cast<std::uint8_t>(p.level - 1)});
        }
    }
    return out;
}

}  // namespace velmarq::pst
