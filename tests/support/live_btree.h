// A plain reader of a healthy file's own B-trees, for tests to compare what the scans find with
// what the file itself lists. It trusts the header and walks the node and block trees down from
// their roots (bounded depth, each page once).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pst/ndb/bt_page.h"
#include "pst/ndb/layout.h"

namespace velmarq::test {

struct LiveTrees {
    std::vector<pst::NbtEntry> nodes;   // leaf entries of the node tree, in tree order
    std::vector<pst::BbtEntry> blocks;  // leaf entries of the block tree, in tree order
    bool complete = true;               // false when a page could not be read or looked wrong
};

LiveTrees readLiveTrees(const pst::Layout& layout, std::span<const std::uint8_t> file);

}  // namespace velmarq::test
