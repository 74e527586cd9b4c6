// Lays out one B-tree of a synthetic PST file: leaf pages over the sorted entries, then the levels
// of intermediate pages above them up to a single root, each page appended at the next page
// boundary of the file and recorded in the build map.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pst/ndb/layout.h"
#include "tests/support/build_map.h"

namespace velmarq::test {

struct BTreeLeaves {
    BTree tree = BTree::Block;
    std::vector<std::uint64_t> keys;  // ascending: one per leaf entry
    // Writes leaf entry `entry` into slot `slot` of a leaf page.
    std::function<void(std::span<std::uint8_t> page, std::uint32_t slot, std::size_t entry)>
        writeEntry;
};

class BTreeWriter {
  public:
    // Pages hold at most maxEntriesPerPage entries, and never more than the layout's capacity.
    BTreeWriter(const pst::Layout& layout, std::vector<std::uint8_t>& file, BuildMap& map,
                std::uint32_t maxEntriesPerPage);

    // Appends the tree's pages (leaves in key order, then each level above, the root last) and
    // returns the root's index in map.pages. An empty tree is one leaf page without entries.
    std::size_t write(const BTreeLeaves& leaves);

    std::uint64_t nextPageBid() const { return nextPageBid_; }

  private:
    std::size_t appendPage(BTree tree, std::uint8_t cLevel, std::uint32_t cEntMax,
                           std::uint32_t cbEnt, std::vector<std::uint64_t> keys,
                           const std::function<void(std::span<std::uint8_t>, std::uint32_t)>& fill);

    const pst::Layout& layout_;
    std::vector<std::uint8_t>& file_;
    BuildMap& map_;
    std::uint32_t maxEntriesPerPage_;
    std::uint64_t nextPageBid_ = 1;  // pages count on their own, apart from blocks
};

}  // namespace velmarq::test
