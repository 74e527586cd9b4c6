// The walk the tree load and the save share: an index's node tree in pre-order, each node decoded
// with the retry that lets a better sibling copy of a folder stand in, without changing the index.
#pragma once

#include <optional>

#include "engine/core/node_decoding.h"
#include "pst/index/node_tree.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

class NodeWalk {
  public:
    NodeWalk(const pst::NodeTree& tree, NodeDecoding& decoder) : tree_(tree), decoder_(decoder) {}

    pst::NodeIndex first() const { return tree_.first(); }
    const pst::NodeRecord& operator[](pst::NodeIndex i) const { return tree_[i]; }
    const pst::NodeTree& tree() const { return tree_; }

    // The node's item; a node between the retry bounds whose item has no content may be replaced
    // by a sibling copy of the same id that decodes as a named folder.
    std::optional<pst::DecodedItem> decode(pst::NodeIndex cursor);
    // The next node in pre-order: the first child, else the next sibling of the node or of its
    // nearest ancestor that has one. `climbed` tells whether the walk left a folder's level.
    pst::NodeIndex next(pst::NodeIndex cursor, bool* climbed = nullptr) const;
    // The node id of the node's parent record, 0 without one.
    std::uint64_t parentRecordId(pst::NodeIndex cursor) const;

  private:
    const pst::NodeTree& tree_;
    NodeDecoding& decoder_;
};

}  // namespace velmarq::engine
