/*
 * Clears what dead saves left around a new output. The output's own folder is handled first, then
 * its direct subfolders are filtered by name, and those that match are walked to any depth.
 * Listing errors go into error codes, so they end a walk without throwing.
 */
#include "engine/core/dead_save_leftovers.h"

#include <algorithm>
#include <system_error>

#include "store/pst/leftover_files.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDatedStart = "repaired {";

bool isRealFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a folder is not a directory here; a
    // failed query isn't one either.
    return entry.symlink_status(ec).type() == fs::file_type::directory;
}

// Each folder below dated, the dated folder first; a folder that cannot be listed is passed by.
void removeInside(const fs::path& dated) {
    store::RemoveDeadSavesLeftovers(dated);
    std::error_code ec;
    fs::recursive_directory_iterator it(dated, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (isRealFolder(*it))
            store::RemoveDeadSavesLeftovers(it->path());
}

}  // namespace

bool IsRepairedFolderName(std::string_view name) {
    if (!name.starts_with(kDatedStart) || !name.ends_with('}'))
        return false;
    // The two checks above guarantee at least 11 characters, so the length cannot wrap. "repaired
    // {2024_01}" has 18, leaving 18 - 10 - 1 = 7: "2024_01". "repaired {}" leaves nothing and is
    // refused.
    const std::string_view inside =
        name.substr(kDatedStart.size(), name.size() - kDatedStart.size() - 1);
    return !inside.empty() && std::all_of(inside.begin(), inside.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '_';
    });
}

void RemoveDeadSavesLeftoversBeside(const fs::path& outputPath) {
    // A bare file name has an empty parent path, which cannot be listed; "." stands for the
    // current folder.
    const fs::path folder =
        outputPath.parent_path().empty() ? fs::path(".") : outputPath.parent_path();
    store::RemoveDeadSavesLeftovers(folder);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (isRealFolder(*it) && IsRepairedFolderName(it->path().filename().string()))
            removeInside(it->path());
}

}  // namespace velmarq::engine
