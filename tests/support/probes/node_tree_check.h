// What must hold of any node tree a scan leaves, whatever file it read: links that agree both ways,
// child counts equal to the child lists, and no loop. Free of GoogleTest, for tests and probes.
#pragma once

#include <cstddef>
#include <string>

#include "pst/index/node_tree.h"

namespace velmarq::test {

struct NodeTreeShape {
    std::size_t linked = 0;         // records a walk from first() meets
    std::size_t duplicateNids = 0;  // linked records whose nid an earlier one had
    std::string problem;            // the first broken link or count; empty when none
};

// Walks the tree from first() (never more steps than it has records) and checks every record met.
NodeTreeShape checkNodeTree(const pst::NodeTree& tree);

}  // namespace velmarq::test
