// A file as it stands after items moved between folders: the node-tree leaf page that lists them
// was written anew (a copy with a higher page id, placed at the end of the file, which the file's
// own tree now points to), and the page from before the move was left where it was, still naming
// the old folder. Works on any file our writers or the fixture builder made.
#pragma once

#include <cstdint>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::test {

struct LeafPageMove {
    std::uint64_t staleIb = 0;  // the page left from before the move, where it always was
    std::uint64_t liveIb = 0;   // the page the file's own tree now reaches
    std::uint64_t staleBid = 0, liveBid = 0;
    std::uint32_t moved = 0;  // entries of the live page whose parent is newParent
};

// Finds the leaf page (through the header's root) that lists nodes below newParent, moves it
// as described and makes those entries of the page left behind name oldParent. A file in which
// no leaf page lists a node below newParent is a misuse.
LeafPageMove LeaveLeafPageFromBeforeMove(std::vector<std::uint8_t>& file, const pst::Layout& layout,
                                         std::uint32_t newParent, std::uint32_t oldParent);

// Gives the page at ib the page id bid (its trailer made valid again).
void SetPageBid(std::vector<std::uint8_t>& file, const pst::Layout& layout, std::uint64_t ib,
                std::uint64_t bid);

}  // namespace velmarq::test
