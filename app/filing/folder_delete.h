// Removing the program's private temporary folder at exit, and nothing else.
#pragma once

#include <filesystem>

namespace velmarq::app {

// Deletes `path` with everything in it, but only when it is `ownFolder` (the folder the program
// made for itself) and, not following links, a real folder owned by this user. A link planted in
// its place, any other path or an empty one is refused (false); links inside are removed, never
// followed. True when the folder is gone.
bool DeleteFolderTree(const std::filesystem::path& path, const std::filesystem::path& ownFolder);

}  // namespace velmarq::app
