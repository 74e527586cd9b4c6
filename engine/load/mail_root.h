// The root of a source file's mail folders (its IPM subtree) when its message store does not name
// one, as in many OST files: found from the file's own folder tree.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/load/node_walk.h"

namespace velmarq::engine {

// The root folder of every PST and OST ([MS-PST] NID_ROOT_FOLDER).
inline constexpr std::uint64_t kRootFolderId = 0x122;

// The mail root of a store that does not name it. First the parent of a standard folder the
// store names (`standardFolders`: deleted items, sent items, outbox, in that order), when that
// parent lies a few levels below the root folder. Else the folder without a container class, a
// few levels below the root folder and reached through such folders only, that holds the
// standard folders (the most kinds of mail, calendar, contact, task, note and journal folders,
// then the nearest to the root, then the most folders); or, when none holds any, the only child
// of the root folder without a container class. Failing all, the usual id 0x8022, but only when
// that node is a folder without a container class of its own. Nothing when no folder qualifies.
std::optional<std::uint64_t> FindIpmSubtree(NodeWalk& walk,
                                            std::span<const std::uint64_t> standardFolders);

}  // namespace velmarq::engine
