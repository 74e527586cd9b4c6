#include "pst/scan/node_placement.h"

#include <limits>

namespace velmarq::pst {

void NodePlacer::place(const NbtEntry& entry) {
    const std::uint32_t parent = entry.nidParent == entry.nid ? 0 : entry.nidParent;
    const BlockHandle data = index_.FindBlockListEntry(entry.bidData);
    const BlockHandle sub = index_.FindBlockListEntry(entry.bidSub);

    // Node ids stay unique, so the lookup by id is exact.
    NodeIndex x = tree_.findFirst(entry.nid);
    if (x != kNoNode) {
        NodeRecord& r = tree_[x];
        r.dataBlock = data;
        r.subnodeBlock = sub;
        r.subnodeBlockLost = entry.bidSub != 0 && sub == kNoBlock;
        if (r.pParent == kNoNode || tree_[r.pParent].nid == parent)
            return;
        // The record follows the entry met last, and then says so.
        const bool moved = parent == 0 ? tree_.move(x, kNoNode) : attachBelow(x, parent);
        if (moved)
            tree_[x].nidParent = entry.nidParent;
        return;
    }

    x = tree_.addDetached({.nid = entry.nid,
                           .nidParent = entry.nidParent,
                           .dataBlock = data,
                           .subnodeBlock = sub,
                           .subnodeBlockLost = entry.bidSub != 0 && sub == kNoBlock});
    waitingFor_.resize(tree_.size(), 0);
    // A new record has nothing below it, so neither move can be refused.
    if (parent == 0)
        tree_.move(x, kNoNode);
    else
        attachBelow(x, parent);
    attachWaiting(x);
}

bool NodePlacer::attachBelow(NodeIndex x, std::uint32_t parentNid) {
    const NodeIndex p = tree_.findFirst(parentNid);
    if (p != kNoNode)
        return tree_.move(x, p);
    tree_.detach(x);
    waitingFor_[x] = parentNid;
    waiters_[parentNid].push_back(x);
    return true;
}

// Everything already attached below a waiting record came with it, so one level suffices: a
// record placed later finds its parent by id.
void NodePlacer::attachWaiting(NodeIndex parent) {
    const std::uint64_t nid = tree_[parent].nid;
    if (nid > std::numeric_limits<std::uint32_t>::max())
        return;  // parent ids have 32 bits: nobody waits for it
    auto it = waiters_.find(static_cast<std::uint32_t>(nid));
    if (it == waiters_.end())
        return;
    // A record that parent lies below (it waits for parent while parent names it as its own
    // parent) keeps waiting, and goes to the top level at the end with parent below it.
    std::vector<NodeIndex> refused;
    for (NodeIndex w : it->second) {
        if (tree_.move(w, parent))
            waitingFor_[w] = 0;
        else
            refused.push_back(w);
    }
    if (refused.empty())
        waiters_.erase(it);
    else
        it->second = std::move(refused);
}

std::uint64_t NodePlacer::finish() {
    std::uint64_t leftovers = 0;
    for (NodeIndex i = 0; i < waitingFor_.size(); ++i) {
        if (waitingFor_[i] == 0)
            continue;
        tree_.move(i, kNoNode);
        waitingFor_[i] = 0;
        ++leftovers;
    }
    waiters_.clear();
    return leftovers;
}

}  // namespace velmarq::pst
