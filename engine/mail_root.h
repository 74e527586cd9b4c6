// The root of a source file's mail folders (its IPM subtree) when its message store does not name
// one, as in many OST files: found from the file's own folder tree.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/node_walk.h"

namespace velmarq::engine {

// The root folder of every PST and OST ([MS-PST] NID_ROOT_FOLDER).
inline constexpr std::uint64_t kRootFolderId = 0x122;

// The child of the root folder that has no container class and holds the standard folders (the
// most kinds of mail, calendar, contact, task, note and journal folders, then the most folders),
// or, when none holds any, the only child without a container class. Failing both, the usual id
// 0x8022, but only when that node is a folder without a container class of its own. Nothing when
// no folder qualifies. `wastebasket` (the store's deleted-items folder, when it names one) decides
// first: its parent is the mail root.
std::optional<std::uint64_t> FindIpmSubtree(NodeWalk& walk,
                                            std::optional<std::uint64_t> wastebasket);

}  // namespace velmarq::engine
