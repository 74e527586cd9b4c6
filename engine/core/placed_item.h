// Where the tree load put an item it hands to a list builder.
#pragma once

#include "engine/core/item_handle.h"

namespace velmarq::engine {

struct PlacedItem {
    ItemHandle handle;
    bool lostAndFound = false;
};

}  // namespace velmarq::engine
