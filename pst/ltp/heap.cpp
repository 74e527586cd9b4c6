#include "pst/ltp/heap.h"

#include "pst/core/byte_reader.h"
#include "pst/core/checked_math.h"
#include "pst/core/endian.h"

namespace velmarq::pst {

Expected<HeapOnNode> HeapOnNode::open(std::span<const HeapPage> pages, unsigned blockShift) {
    if (pages.empty() || pages[0].bytes.empty())
        return ParseError{ErrorCode::HnPageMissing, 0, 0, 0};
    // ibHnpm, bSig, bClientSig and hidUserRoot: the 8 bytes read here. An inflated block can be
    // shorter than any heap.
    FieldCursor c(pages[0].bytes, pages[0].fileOffset);
    c.u16le();  // ibHnpm: checked per page when an item is asked for
    const std::uint8_t bSig = c.u8();
    HeapOnNode heap;
    heap.clientSig_ = c.u8();
    heap.hidUserRoot_ = c.u32le();
    if (!c.ok())
        return c.error();
    if (bSig != kHnSig)
        return ParseError{ErrorCode::HnHdrBadSig, pages[0].fileOffset + 2, bSig, kHnSig};
    heap.pages_ = pages;
    heap.blockShift_ = blockShift == kHidBlockShift4k ? kHidBlockShift4k : kHidBlockShift;
    return heap;
}

Expected<std::span<const std::uint8_t>> HeapOnNode::item(std::uint32_t hid) const {
    if (!isHeapId(hid))
        return ParseError{ErrorCode::HnidNotHid, 0, hid, 0};
    const std::uint32_t index = hidIndexOf(hid, blockShift_);
    const std::uint32_t pageIndex = hidPageOf(hid, blockShift_);
    if (pageIndex >= pages_.size() || pages_[pageIndex].bytes.empty())
        return ParseError{ErrorCode::HnPageMissing, 0, hid, pages_.size()};
    const HeapPage& page = pages_[pageIndex];
    const std::span<const std::uint8_t> bytes = page.bytes;
    if (index == 0)
        return ParseError{ErrorCode::HidBadIndex, page.fileOffset, hid, 0};

    // Unsigned and 64-bit throughout: no ibHnpm, however large, reaches before the page.
    // The page map lies after the page's header and leaves room for cAlloc and cFree.
    const std::uint32_t header = pageIndex == 0            ? kHnHdrSize
                                 : isBitmapPage(pageIndex) ? kHnBitmapHdrSize
                                                           : kHnPageHdrSize;
    const auto ibHnpm = readLeAt<std::uint16_t>(bytes, 0);
    if (!ibHnpm || *ibHnpm < header || !rangeFits(*ibHnpm, 4, bytes.size()))
        return ParseError{ErrorCode::HnHdrBadIbHnpm, page.fileOffset, ibHnpm.value_or(0),
                          bytes.size()};
    // rgibAlloc[index - 1] and rgibAlloc[index] bound allocation `index`.
    const std::uint64_t at = std::uint64_t{*ibHnpm} + 4 + 2 * (std::uint64_t{index} - 1);
    const auto start = readLeAt<std::uint16_t>(bytes, at);
    const auto end = readLeAt<std::uint16_t>(bytes, at + 2);
    if (!start || !end)
        return ParseError{ErrorCode::HidBadIndex, page.fileOffset + *ibHnpm, hid, bytes.size()};
    if (*start > *end || *end > *ibHnpm)
        return ParseError{ErrorCode::HnAllocBadRange, page.fileOffset + at, *start, *end};
    return bytes.subspan(*start, *end - *start);
}

}  // namespace velmarq::pst
