// The first half of every one-item job (show one mail; show one appointment, task or journal
// entry): the node a handle names, decoded again. A handle from an older scan or one that no
// longer fits its node is a failure of its own, never a read of some other node.
#pragma once

#include <optional>

#include "engine/item_handle.h"
#include "engine/node_decoding.h"
#include "pst/index/pst_index.h"

namespace velmarq::engine {

enum class OneItemOutcome {
    Shown,             // the item's preview was sent
    NotShown,          // the item decoded but is not of a kind this job shows
    NotDecoded,        // the node does not decode
    StaleHandle,       // the handle names no node of this index
    SourceUnreadable,  // the source file could not be opened; nothing was sent
};

struct OneItemDecode {
    std::optional<pst::DecodedItem> item;
    OneItemOutcome outcome = OneItemOutcome::NotDecoded;  // when there is no item
};

OneItemDecode DecodeOneItem(const pst::PstIndex& index, const ItemHandle& handle,
                            NodeDecoding& decoder);

}  // namespace velmarq::engine
