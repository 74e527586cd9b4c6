// How an item found by a job is named outside the engine: by its place in the index's node tree,
// its node id and the index's generation, never by an address. A handle from an older scan, or one
// that no longer matches its node, resolves to nothing.
#pragma once

#include <cstdint>

#include "pst/index/pst_index.h"

namespace velmarq::engine {

struct ItemHandle {
    pst::NodeIndex node = pst::kNoNode;
    std::uint64_t nid = 0;
    std::uint64_t generation = 0;
    bool operator==(const ItemHandle&) const = default;
};

ItemHandle MakeItemHandle(const pst::PstIndex& index, pst::NodeIndex node);
// The node the handle names in this index; null when the handle is stale or does not fit.
const pst::NodeRecord* ResolveItemHandle(const pst::PstIndex& index, const ItemHandle& handle);

}  // namespace velmarq::engine
