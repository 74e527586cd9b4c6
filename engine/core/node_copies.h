// A node decoded from the copy a scan chose for it, or, when that copy does not decode or decodes
// short, from the best of the other copies the scan kept (stale leaf pages, leftover blocks), so
// that one damaged copy does not lose an item another copy still holds.
#pragma once

#include <optional>

#include "engine/core/node_decoding.h"
#include "pst/index/node_tree.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// How much a decode is known to lack (pages, tables, attachments, embedded messages that could not
// be read): 0 when nothing is; a node that did not decode lacks most.
unsigned DecodeShortfall(const std::optional<pst::DecodedItem>& item);

// Record i decoded; only when its own copy lacks something are the other copies decoded, in the
// order kept, until one lacks nothing. The copy lacking least wins, the earliest among equals.
// Every copy is decoded from a record that borrows its blocks: the tree is never changed.
std::optional<pst::DecodedItem> DecodeNodeCopies(const pst::NodeTree& tree, pst::NodeIndex i,
                                                 NodeDecoding& decoder);

}  // namespace velmarq::engine
