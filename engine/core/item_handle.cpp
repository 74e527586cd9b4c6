/*
 * Makes handles from node positions and turns them back into records only while generation,
 * position and node id all still agree.
 */
#include "engine/core/item_handle.h"

namespace velmarq::engine {

ItemHandle MakeItemHandle(const pst::PstIndex& index, pst::NodeIndex node) {
    return {node, index.nodes()[node].nid, index.generation()};
}

const pst::NodeRecord* ResolveItemHandle(const pst::PstIndex& index, const ItemHandle& handle) {
    // The range check must precede the indexing below.
    if (handle.generation != index.generation() || handle.node >= index.nodes().size())
        return nullptr;
    const pst::NodeRecord& record = index.nodes()[handle.node];
    return record.nid == handle.nid ? &record : nullptr;
}

}  // namespace velmarq::engine
