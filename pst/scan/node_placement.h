// Places the node-tree leaf entries the "Advance Scan" meets into the tree index, one record per
// node id, below the record of its parent id.
//
// Entries arrive in the order of the file's leaf pages, so a parent may come after its children,
// on the same page or on a later one. A record whose parent has not appeared yet waits, detached
// with everything already attached below it, and is attached when its parent is placed; what still
// waits when the walk ends goes to the top level, where the engine files it under Lost&Found.
// A parent id of 0, or the entry's own id, means "no parent".
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pst/index/tree_index.h"
#include "pst/ndb/bt_page.h"

namespace velmarq::pst {

class NodePlacer {
  public:
    // The index's block list must be complete: entries are linked to their blocks when placed.
    explicit NodePlacer(PstTreeIndex& index) : index_(index), tree_(index.nodes()) {}

    // Makes the record of the entry's node id, or updates the one that exists: its blocks are
    // looked up anew and, when it sits below a record of another id than the entry's parent id, it
    // moves there (unless that would put it below itself). A record at the top level or waiting
    // for its parent stays where it is.
    void place(const NbtEntry& entry);

    // Puts every record still waiting for its parent at the end of the top-level list, in the
    // order they were made; returns how many there were.
    std::uint64_t finish();

  private:
    // Below the record of parentNid when there is one, else waiting for it. False when x would
    // end up below itself: then nothing changed.
    bool attachBelow(NodeIndex x, std::uint32_t parentNid);
    void attachWaiting(NodeIndex parent);

    PstTreeIndex& index_;
    NodeTree& tree_;
    std::vector<std::uint32_t> waitingFor_;  // per record: the parent id it waits for, or 0
    std::unordered_map<std::uint32_t, std::vector<NodeIndex>> waiters_;  // by parent id
};

}  // namespace velmarq::pst
