// Lays out one B-tree of a file from its sorted leaf entries, bottom-up: the leaf pages in key
// order, then each level of intermediate pages above them, the root last. Each page is placed,
// filled, given its signature and CRC, and handed over whole. Only one page and the entries of
// the level being built are held, so memory follows the number of pages, never the file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "pst/ndb/bt_page.h"
#include "pst/ndb/layout.h"

namespace velmarq::store {

// Where a page lies and the id in its trailer (a BREF).
struct PageRef {
    std::uint64_t bid = 0;
    std::uint64_t ib = 0;
};

struct LaidOutPage {
    std::uint8_t ptype = 0;  // pst::kPtypeBbt or pst::kPtypeNbt
    std::uint8_t cLevel = 0;
    PageRef at;
    std::span<const std::uint64_t> keys;  // per entry: the bid or nid of a leaf entry, else btkey
    std::span<const PageRef> children;    // intermediate pages: the page of each entry
    std::span<const std::uint8_t> bytes;  // the finished page
};

class BTreePageTarget {
  public:
    virtual ~BTreePageTarget() = default;
    // The place and id of the next page.
    virtual PageRef placePage() = 0;
    virtual void writePage(const LaidOutPage& page) = 0;
};

// Pages hold at most maxEntriesPerPage entries (at least 2), never more than the layout's
// capacity; a leaf's cEntMax is the capacity all the same, since readers recognise leaf pages by
// it. An empty tree is one leaf page without entries. Returns the root.
PageRef layOutBlockTree(const pst::Layout& layout, std::span<const pst::BbtEntry> entries,
                        std::uint32_t maxEntriesPerPage, BTreePageTarget& target);
// The same from entries made one at a time, in key order: entryAt(i) for i below count.
PageRef layOutBlockTree(const pst::Layout& layout, std::size_t count,
                        const std::function<pst::BbtEntry(std::size_t)>& entryAt,
                        std::uint32_t maxEntriesPerPage, BTreePageTarget& target);
PageRef layOutNodeTree(const pst::Layout& layout, std::span<const pst::NbtEntry> entries,
                       std::uint32_t maxEntriesPerPage, BTreePageTarget& target);

}  // namespace velmarq::store
