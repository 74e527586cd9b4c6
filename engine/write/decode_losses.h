// What decoding an item from the source could not read, as the reasons a save names for an item
// written in part: a save never counts such an item whole.
#pragma once

#include <string>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// One reason for each kind of loss the decode noted; none for an item read whole.
std::vector<std::string> DecodeLosses(const pst::ItemDecodeNotes& notes);

}  // namespace velmarq::engine
