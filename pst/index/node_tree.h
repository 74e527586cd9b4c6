// The tree of nodes a scan found: records in one arena, linked by index (parent, first and last
// child, previous and next sibling). Releasing is freeing the arena: no recursion, however deep or
// wide the tree a damaged file produces. Records are only ever appended to a sibling list, so the
// order of link sequence numbers is the order of siblings, which makes "first in pre-order"
// answerable without walking the tree.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmarq::pst {

using NodeIndex = std::uint32_t;
using BlockHandle = std::uint32_t;
inline constexpr NodeIndex kNoNode = std::numeric_limits<NodeIndex>::max();
inline constexpr BlockHandle kNoBlock = std::numeric_limits<BlockHandle>::max();

// One node found in the file. The block handles are borrowed from the index that owns the tree.
struct NodeRecord {
    std::uint64_t nid = 0;
    std::uint32_t nidParent = 0;          // as the node-tree entry gave it
    BlockHandle dataBlock = kNoBlock;     // the copy of the bidData block this record stands for
    BlockHandle subnodeBlock = kNoBlock;  // the bidSub block, when found
    std::uint32_t cChildren = 0;
    bool bAvailable = true;  // cleared once a loader has tried this record
    NodeIndex pParent = kNoNode;
    NodeIndex pFirstChild = kNoNode, pLastChild = kNoNode;
    NodeIndex pPrev = kNoNode, pNext = kNoNode;
    std::uint64_t linkSeq = 0;        // order of linking, increasing along every sibling list
    NodeIndex nextSameNid = kNoNode;  // the previously added record of the same nid
};

class NodeTree {
  public:
    // Adds a record (links are ignored) at the end of the top-level list or of parent's children.
    NodeIndex appendTopLevel(const NodeRecord& record);
    NodeIndex appendChild(NodeIndex parent, const NodeRecord& record);

    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }
    NodeIndex first() const { return first_; }  // pFirstNode
    NodeIndex last() const { return last_; }    // pLastNode
    const NodeRecord& operator[](NodeIndex i) const { return records_.at(i); }
    NodeRecord& operator[](NodeIndex i) { return records_.at(i); }

    // The record of nid met first in a pre-order walk from first(); kNoNode when none.
    NodeIndex findFirst(std::uint64_t nid) const;
    // Every record of nid, the most recently added first.
    std::vector<NodeIndex> recordsOf(std::uint64_t nid) const;

    // The record after i in pre-order (first child, next sibling, or an ancestor's next sibling).
    NodeIndex nextInPreorder(NodeIndex i) const;
    // True when a comes before b in pre-order.
    bool precedesInPreorder(NodeIndex a, NodeIndex b) const;

    void clear();

  private:
    NodeIndex add(const NodeRecord& record);
    void pathFromRoot(NodeIndex i, std::vector<NodeIndex>& out) const;

    std::vector<NodeRecord> records_;
    std::unordered_map<std::uint64_t, NodeIndex> lastByNid_;  // head of each nid's record chain
    NodeIndex first_ = kNoNode, last_ = kNoNode;
    std::uint64_t nextSeq_ = 0;
};

}  // namespace velmarq::pst
