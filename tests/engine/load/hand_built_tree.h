// Node trees built by hand for walk tests: each node names its parent by its position in the
// list, and each data block handle stands for one item the fake decoder builds.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "pst/index/pst_index.h"
#include "tests/engine/core/fake_node_decoding.h"

namespace velmarq::engine::test {

struct N {
    int parent;  // position of the parent in the list, -1 for a top-level node
    std::uint64_t nid;
    std::uint32_t nidParent;
    pst::BlockHandle block;
};

struct Tree {
    std::vector<N> nodes;
    std::vector<std::pair<pst::BlockHandle, FakeNodeDecoding::Builder>> items;
};

inline void build(const Tree& tree, pst::PstIndex& index, FakeNodeDecoding& decoder) {
    std::vector<pst::NodeIndex> placed;
    for (const N& n : tree.nodes) {
        pst::NodeRecord r;
        r.nid = n.nid;
        r.nidParent = n.nidParent;
        r.dataBlock = n.block;
        placed.push_back(n.parent < 0 ? index.nodes().appendTopLevel(r)
                                      : index.nodes().appendChild(placed.at(n.parent), r));
    }
    for (const auto& [block, builder] : tree.items)
        decoder.set(block, builder);
}

}  // namespace velmarq::engine::test
