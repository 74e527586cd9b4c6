// Whether a folder a save made may be shown to the user in the desktop's file manager: only a
// real folder (not a link, not a file) that lies inside the folder the user chose.
#pragma once

#include <filesystem>

namespace velmarq::app {

bool IsSavedFolderToOpen(const std::filesystem::path& folder,
                         const std::filesystem::path& destination);

// The folder holds at least one entry.
bool FolderHoldsEntry(const std::filesystem::path& folder);

}  // namespace velmarq::app
