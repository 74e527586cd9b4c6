// Writing heaps-on-node and BTrees-on-heap: the format primitives a PST writer lays property and
// table contexts out with, and the tests' source of well-formed and deliberately odd heaps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::pst {

class HeapBuilder {
  public:
    HeapBuilder(const Layout& layout, std::uint8_t clientSig);

    // Adds an allocation to the current page, or to a new one when it does not fit, and returns
    // its heap id. An item above kMaxHeapItem bytes is a programming error.
    std::uint32_t allocate(std::span<const std::uint8_t> bytes);
    // The next allocation starts a new page.
    void newPage();
    void setUserRoot(std::uint32_t hid) { hidUserRoot_ = hid; }

    // The pages, each one data block: HNHDR (page 0), HNPAGEHDR or HNBITMAPHDR, the allocations,
    // the page map.
    std::vector<std::vector<std::uint8_t>> pages() const;

    // Bytes of a page at most: what one data block holds, and never more than 8176.
    std::uint32_t pageCapacity() const { return pageCapacity_; }

  private:
    struct Page {
        std::vector<std::vector<std::uint8_t>> items;
        std::uint32_t used = 0;  // header and items
    };
    static std::uint32_t headerSize(std::size_t page);
    static std::uint32_t mapSize(std::size_t allocations);
    std::uint8_t fillLevel(const Page& page) const;

    std::uint32_t pageCapacity_;
    unsigned blockShift_;  // heap ids split as the layout's readers expect
    std::uint8_t clientSig_;
    std::uint32_t hidUserRoot_ = 0;
    std::vector<Page> pages_;
};

// Writes a BTH over records (count x (cbKey + cbEnt) bytes, sorted by key) and returns the heap id
// of its BTHHEADER. Leaves hold at most `fanout` records (0: as many as one allocation holds);
// index levels are added until one allocation holds the top level, so a small fanout gives
// several levels. An empty tree has hidRoot 0.
std::uint32_t writeBth(HeapBuilder& heap, std::uint8_t cbKey, std::uint8_t cbEnt,
                       std::span<const std::uint8_t> records, std::uint32_t fanout = 0);

}  // namespace velmarq::pst
