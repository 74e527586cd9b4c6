// The tree of nodes a scan found: records in one arena, linked by index (parent, first and last
// child, previous and next sibling). Releasing is freeing the arena: no recursion, however deep or
// wide the tree a damaged file produces. A record is only ever linked at the end of a sibling list
// (when added, or when moved, with a new link sequence number), so the order of link sequence
// numbers is the order of siblings, which makes "first in pre-order" answerable without walking
// the tree. A move never puts a record below itself, so parent chains cannot loop.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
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
    bool bAvailable = true;         // cleared once a loader has tried this record
    bool subnodeBlockLost = false;  // a bidSub the index lacks: the node's sub-nodes are lost
    NodeIndex pParent = kNoNode;
    NodeIndex pFirstChild = kNoNode, pLastChild = kNoNode;
    NodeIndex pPrev = kNoNode, pNext = kNoNode;
    std::uint64_t linkSeq = 0;        // order of linking, increasing along every sibling list
    NodeIndex nextSameNid = kNoNode;  // the previously added record of the same nid
};

// Another copy of a node's blocks that a scan found (a stale leaf page's entry, a leftover copy of
// a block): what a reader tries when the record's own copy cannot be read whole.
struct NodeCopy {
    BlockHandle dataBlock = kNoBlock;
    BlockHandle subnodeBlock = kNoBlock;
    bool operator==(const NodeCopy&) const = default;
};

class NodeTree {
  public:
    // Adds a record (links are ignored) at the end of the top-level list or of parent's children.
    NodeIndex appendTopLevel(const NodeRecord& record);
    NodeIndex appendChild(NodeIndex parent, const NodeRecord& record);
    // Adds a record that is linked nowhere yet (it waits for its parent): walks from first() reach
    // neither it nor what is moved below it until it is moved into the tree.
    NodeIndex addDetached(const NodeRecord& record);

    // Moves x, with everything below it, to the end of newParent's children (kNoNode: of the
    // top-level list); the old and the new parent's cChildren stay exact. Refused (false, nothing
    // changed) when newParent is x or lies below x, which would cut the subtree off into a loop.
    // The check climbs from newParent; a record with children is not moved below a parent more
    // than kMaxMoveClimb levels deep, so that moves stay cheap whatever a damaged file asks.
    bool move(NodeIndex x, NodeIndex newParent);
    // Unlinks x, with everything below it, from its parent or the top-level list.
    void detach(NodeIndex x);
    static constexpr std::uint32_t kMaxMoveClimb = 1024;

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

    // The other copies of record i, in the order they are to be tried; empty for most records, so
    // they are kept aside rather than in every record.
    void setOtherCopies(NodeIndex i, std::vector<NodeCopy> copies);
    std::span<const NodeCopy> otherCopies(NodeIndex i) const;

    // The record after i in pre-order (first child, next sibling, or an ancestor's next sibling).
    NodeIndex nextInPreorder(NodeIndex i) const;
    // True when a comes before b in pre-order.
    bool precedesInPreorder(NodeIndex a, NodeIndex b) const;

    void clear();

  private:
    NodeIndex add(const NodeRecord& record);
    // Links an unlinked record at the end of parent's children (kNoNode: the top-level list).
    void linkAtEnd(NodeIndex i, NodeIndex parent);
    // True when moving x below newParent could close a loop: newParent is x, lies below x, or has
    // more ancestors than the climb may visit.
    bool wouldLoop(NodeIndex x, NodeIndex newParent) const;
    void pathFromRoot(NodeIndex i, std::vector<NodeIndex>& out) const;

    std::vector<NodeRecord> records_;
    std::unordered_map<std::uint64_t, NodeIndex> lastByNid_;  // head of each nid's record chain
    std::unordered_map<NodeIndex, std::vector<NodeCopy>> otherCopies_;
    NodeIndex first_ = kNoNode, last_ = kNoNode;
    std::uint64_t nextSeq_ = 0;
};

}  // namespace velmarq::pst
