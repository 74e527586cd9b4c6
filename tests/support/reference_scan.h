// A slow, literal whole-file scan written straight from the description of the normal scan, one
// small read per 16-byte step, with plain lists and linear searches. Tests compare the fast scan
// with it: both must find the same blocks in the same order and build the same node tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::test {

struct RefBlock {
    std::uint64_t bid, ib;
    std::uint32_t cb;
    bool crcFails;  // taken on its signature alone
    bool sigFails;  // taken on its CRC alone
    bool operator==(const RefBlock&) const = default;
};

// One record of the node tree in pre-order, with its depth (0 at the top level).
struct RefNode {
    std::uint64_t nid;
    std::uint32_t nidParent;
    int depth;
    bool hasData;
    RefBlock data;  // the copy the record stands for
    bool hasSub;
    RefBlock sub;
    bool operator==(const RefNode&) const = default;
};

struct RefScan {
    // Per block id, in order of first acceptance: the first accepted copy, then its alternatives
    // in the order lookups offer them.
    std::vector<std::vector<RefBlock>> blockGroups;
    std::vector<RefNode> tree;  // the node tree in pre-order
    std::uint8_t cryptGuess = 0;
};

RefScan referenceScan(const std::string& path, const pst::Layout& layout);

}  // namespace velmarq::test
