// What the window lists after a scan, folder by folder: every row of every folder's container
// with the folder's path in the tree, the item's kind and the text the window shows as its
// subject.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "app/filing/recovery_state.h"

namespace velmarq::testing {

// A folder's names from the top folder down joined by "/", an item kind, a subject.
using ListedItem = std::tuple<std::string, std::uint32_t, std::string>;
using Listing = std::multiset<ListedItem>;

// The rows of the folders as the window holds them. A note folder keeps only the notes' texts,
// so a note there is listed with its text.
Listing WindowListing(const app::RecoveryState& state);

// The folder paths of the window's tree below its root.
std::set<std::string> WindowFolders(const app::RecoveryState& state);

}  // namespace velmarq::testing
