// Where the tree load put an item it hands to a list builder.
#pragma once

#include "engine/core/item_handle.h"

namespace velmarq::engine {

struct PlacedItem {
    ItemHandle handle;
    bool lostAndFound = false;
    bool calendarFolder = false;  // its folder is a calendar folder
};

}  // namespace velmarq::engine
