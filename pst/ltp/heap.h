// The heap-on-node ([MS-PST] 2.3.1): a node's data as pages of allocations, each page ending in a
// page map, page 0 beginning with the HNHDR. Everything a property or table context holds is an
// allocation reached by a heap id (HID).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/core/expected.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

inline constexpr std::uint8_t kHnSig = 0xEC;
inline constexpr std::uint8_t kClientSigTable = 0x7C;     // bTypeTC
inline constexpr std::uint8_t kClientSigBth = 0xB5;       // bTypeBTH
inline constexpr std::uint8_t kClientSigProperty = 0xBC;  // bTypePC
inline constexpr std::uint32_t kHnHdrSize = 12;           // page 0
inline constexpr std::uint32_t kHnPageHdrSize = 2;        // other pages
inline constexpr std::uint32_t kHnBitmapHdrSize = 66;     // pages 8, 136, 264, ...
// Values larger than this are stored in sub-nodes, never in the heap.
inline constexpr std::uint32_t kMaxHeapItem = 3580;

// One page of a node's heap: the bytes of one data block as read (decoded, inflated).
struct HeapPage {
    std::vector<std::uint8_t> bytes;  // empty: the block could not be read
    std::uint64_t fileOffset = 0;     // where the block starts, so that errors name a place
};

// HNID: a heap id when its low five bits (a NID type) are 0, otherwise a sub-node's nid.
inline bool isHeapId(std::uint32_t hnid) {
    return (hnid & 0x1F) == 0;
}
// hidIndex (the 1-based allocation number) lies in bits 5 up to hidBlockIndex (the page), which
// takes the bits from 16 in ANSI and Unicode files and from 19 in 4 KB-page files.
inline constexpr unsigned kHidBlockShift = 16;
inline constexpr unsigned kHidBlockShift4k = 19;
inline unsigned hidBlockShift(const Layout& layout) {
    return layout.isUnicode4k() ? kHidBlockShift4k : kHidBlockShift;
}
inline std::uint32_t hidIndexOf(std::uint32_t hid, unsigned blockShift) {
    return (hid >> 5) & ((1u << (blockShift - 5)) - 1);
}
inline std::uint32_t hidPageOf(std::uint32_t hid, unsigned blockShift) {
    return hid >> blockShift;
}
inline std::uint32_t makeHid(std::uint32_t page, std::uint32_t index,
                             unsigned blockShift = kHidBlockShift) {
    return page << blockShift | index << 5;
}
inline bool isBitmapPage(std::uint64_t page) {
    return page >= 8 && (page - 8) % 128 == 0;
}

class HeapOnNode {
  public:
    // A view over pages that must outlive it, whose heap ids split at blockShift (see
    // hidBlockShift). Fails when page 0 is missing, too short for the fields read from its HNHDR,
    // or its bSig is not 0xEC.
    static Expected<HeapOnNode> open(std::span<const HeapPage> pages,
                                     unsigned blockShift = kHidBlockShift);

    std::uint8_t clientSig() const { return clientSig_; }
    std::uint32_t hidUserRoot() const { return hidUserRoot_; }
    std::size_t pageCount() const { return pages_.size(); }

    // The bytes of the allocation hid names. Every offset involved is checked against its page:
    // ibHnpm must lie past the page's header and leave room for the map's two counts, the two
    // rgibAlloc entries must lie in the page, and the allocation must end at or before the map.
    Expected<std::span<const std::uint8_t>> item(std::uint32_t hid) const;

  private:
    std::span<const HeapPage> pages_;
    std::uint8_t clientSig_ = 0;
    std::uint32_t hidUserRoot_ = 0;
    unsigned blockShift_ = kHidBlockShift;
};

}  // namespace velmarq::pst
