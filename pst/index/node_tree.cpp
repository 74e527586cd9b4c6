#include "pst/index/node_tree.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace velmarq::pst {

NodeIndex NodeTree::add(const NodeRecord& record) {
    if (records_.size() >= kNoNode)
        std::abort();  // 4 billion records: far beyond any file
    const auto index = static_cast<NodeIndex>(records_.size());
    NodeRecord r = record;
    r.pParent = r.pFirstChild = r.pLastChild = r.pPrev = r.pNext = kNoNode;
    r.cChildren = 0;
    auto [slot, isNew] = lastByNid_.try_emplace(r.nid, index);
    r.nextSameNid = isNew ? kNoNode : slot->second;
    slot->second = index;
    records_.push_back(r);
    return index;
}

void NodeTree::linkAtEnd(NodeIndex i, NodeIndex parent) {
    NodeRecord& r = records_[i];
    r.linkSeq = nextSeq_++;
    r.pParent = parent;
    NodeIndex& last = parent == kNoNode ? last_ : records_[parent].pLastChild;
    NodeIndex& first = parent == kNoNode ? first_ : records_[parent].pFirstChild;
    r.pPrev = last;
    r.pNext = kNoNode;
    if (last != kNoNode)
        records_[last].pNext = i;
    else
        first = i;
    last = i;
    if (parent != kNoNode)
        ++records_[parent].cChildren;
}

NodeIndex NodeTree::appendTopLevel(const NodeRecord& record) {
    const NodeIndex i = add(record);
    linkAtEnd(i, kNoNode);
    return i;
}

NodeIndex NodeTree::appendChild(NodeIndex parent, const NodeRecord& record) {
    if (parent >= records_.size())
        return appendTopLevel(record);
    const NodeIndex i = add(record);
    linkAtEnd(i, parent);
    return i;
}

NodeIndex NodeTree::addDetached(const NodeRecord& record) {
    return add(record);
}

void NodeTree::detach(NodeIndex x) {
    NodeRecord& r = records_.at(x);
    const bool topLevel = r.pParent == kNoNode;
    if (topLevel && r.pPrev == kNoNode && first_ != x)
        return;  // linked nowhere already
    NodeIndex& first = topLevel ? first_ : records_[r.pParent].pFirstChild;
    NodeIndex& last = topLevel ? last_ : records_[r.pParent].pLastChild;
    if (r.pPrev != kNoNode)
        records_[r.pPrev].pNext = r.pNext;
    else
        first = r.pNext;
    if (r.pNext != kNoNode)
        records_[r.pNext].pPrev = r.pPrev;
    else
        last = r.pPrev;
    if (!topLevel)
        --records_[r.pParent].cChildren;
    r.pParent = r.pPrev = r.pNext = kNoNode;
}

bool NodeTree::wouldLoop(NodeIndex x, NodeIndex newParent) const {
    if (x == newParent)
        return true;
    if (records_[x].pFirstChild == kNoNode)
        return false;  // nothing lies below x
    std::uint32_t climbed = 0;
    for (NodeIndex at = records_[newParent].pParent; at != kNoNode; at = records_[at].pParent) {
        if (at == x || ++climbed > kMaxMoveClimb)
            return true;
    }
    return false;
}

bool NodeTree::move(NodeIndex x, NodeIndex newParent) {
    if (x >= records_.size() || (newParent != kNoNode && newParent >= records_.size()))
        return false;
    if (newParent != kNoNode && wouldLoop(x, newParent))
        return false;
    detach(x);
    linkAtEnd(x, newParent);
    return true;
}

std::vector<NodeIndex> NodeTree::recordsOf(std::uint64_t nid) const {
    std::vector<NodeIndex> out;
    auto it = lastByNid_.find(nid);
    for (NodeIndex i = it == lastByNid_.end() ? kNoNode : it->second; i != kNoNode;
         i = records_[i].nextSameNid)
        out.push_back(i);
    return out;
}

NodeIndex NodeTree::findFirst(std::uint64_t nid) const {
    auto it = lastByNid_.find(nid);
    if (it == lastByNid_.end())
        return kNoNode;
    NodeIndex best = it->second;
    for (NodeIndex i = records_[best].nextSameNid; i != kNoNode; i = records_[i].nextSameNid)
        if (precedesInPreorder(i, best))
            best = i;
    return best;
}

void NodeTree::setOtherCopies(NodeIndex i, std::vector<NodeCopy> copies) {
    if (copies.empty())
        otherCopies_.erase(i);
    else
        otherCopies_[i] = std::move(copies);
}

std::span<const NodeCopy> NodeTree::otherCopies(NodeIndex i) const {
    const auto it = otherCopies_.find(i);
    return it == otherCopies_.end() ? std::span<const NodeCopy>{} : std::span(it->second);
}

NodeIndex NodeTree::nextInPreorder(NodeIndex i) const {
    const NodeRecord& r = records_.at(i);
    if (r.pFirstChild != kNoNode)
        return r.pFirstChild;
    for (NodeIndex at = i; at != kNoNode; at = records_[at].pParent)
        if (records_[at].pNext != kNoNode)
            return records_[at].pNext;
    return kNoNode;
}

void NodeTree::pathFromRoot(NodeIndex i, std::vector<NodeIndex>& out) const {
    out.clear();
    // Moves never put a record below itself, so a parent chain cannot loop; the bound is a
    // safeguard.
    for (NodeIndex at = i; at != kNoNode && out.size() <= records_.size();
         at = records_[at].pParent)
        out.push_back(at);
    std::reverse(out.begin(), out.end());
}

bool NodeTree::precedesInPreorder(NodeIndex a, NodeIndex b) const {
    if (a == b)
        return false;
    std::vector<NodeIndex> pa, pb;
    pathFromRoot(a, pa);
    pathFromRoot(b, pb);
    std::size_t k = 0;
    while (k < pa.size() && k < pb.size() && pa[k] == pb[k])
        ++k;
    if (k == pa.size())
        return true;  // a is an ancestor of b
    if (k == pb.size())
        return false;  // b is an ancestor of a
    // pa[k] and pb[k] are siblings (same parent, or both top level): link order decides.
    return records_[pa[k]].linkSeq < records_[pb[k]].linkSeq;
}

void NodeTree::clear() {
    records_ = {};
    lastByNid_ = {};
    otherCopies_ = {};
    first_ = last_ = kNoNode;
    nextSeq_ = 0;
}

}  // namespace velmarq::pst
