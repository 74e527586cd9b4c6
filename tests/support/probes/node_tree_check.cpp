#include "tests/support/probes/node_tree_check.h"

#include <unordered_set>
#include <vector>

namespace velmarq::test {

namespace {

using pst::kNoNode;
using pst::NodeIndex;

// Checks the child list of one record (kNoNode: the top-level list); empty when it is sound.
std::string childListProblem(const pst::NodeTree& t, NodeIndex parent) {
    const NodeIndex first = parent == kNoNode ? t.first() : t[parent].pFirstChild;
    const NodeIndex last = parent == kNoNode ? t.last() : t[parent].pLastChild;
    std::size_t count = 0;
    NodeIndex prev = kNoNode;
    for (NodeIndex c = first; c != kNoNode; prev = c, c = t[c].pNext) {
        if (++count > t.size())
            return "a sibling list loops";
        if (t[c].pParent != parent || t[c].pPrev != prev)
            return "record " + std::to_string(c) + " links back wrongly";
    }
    if (last != prev)
        return "the last link of a list is wrong";
    if (parent != kNoNode && t[parent].cChildren != count)
        return "record " + std::to_string(parent) + " counts " +
               std::to_string(t[parent].cChildren) + " children and has " + std::to_string(count);
    return {};
}

}  // namespace

NodeTreeShape checkNodeTree(const pst::NodeTree& t) {
    NodeTreeShape shape;
    shape.problem = childListProblem(t, kNoNode);
    std::vector<bool> met(t.size(), false);
    std::unordered_set<std::uint64_t> nids;
    for (NodeIndex i = t.first(); i != kNoNode && shape.problem.empty(); i = t.nextInPreorder(i)) {
        if (met[i]) {
            shape.problem = "record " + std::to_string(i) + " is met twice";
            break;
        }
        met[i] = true;
        ++shape.linked;
        shape.duplicateNids += !nids.insert(t[i].nid).second;
        shape.problem = childListProblem(t, i);
    }
    return shape;
}

}  // namespace velmarq::test
