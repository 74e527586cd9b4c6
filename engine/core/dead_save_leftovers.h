// What saves killed before their end left where a new save goes: their temporary files beside its
// output (a PST's, a large attachment's content) and inside the dated folders earlier file saves
// made there, at any depth. Removed only when the process that named them is gone.
#pragma once

#include <filesystem>
#include <string_view>

namespace velmarq::engine {

// True for a name RepairedFolderFor gives: "repaired {" then numbers and '_', then "}".
bool IsRepairedFolderName(std::string_view name);

// Removes the dead saves' temporary files from the output's folder and from every real folder
// (symbolic links are not followed) inside the dated folders found there; nothing else.
void RemoveDeadSavesLeftoversBeside(const std::filesystem::path& outputPath);

}  // namespace velmarq::engine
