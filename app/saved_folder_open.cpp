/*
 * Answers two questions about a folder on disk: whether it lies strictly inside a destination, and
 * whether it holds an entry. File system errors give false.
 */
#include "app/saved_folder_open.h"

#include <algorithm>
#include <system_error>

namespace velmarq::app {

namespace fs = std::filesystem;

bool IsSavedFolderToOpen(const fs::path& folder, const fs::path& destination) {
    std::error_code ec;
    if (folder.empty() || destination.empty())
        return false;
    // symlink_status does not follow links, so a link to a folder is refused.
    if (!fs::is_directory(fs::symlink_status(folder, ec)) || ec)
        return false;
    const fs::path real = fs::canonical(folder, ec);
    if (ec)
        return false;
    const fs::path base = fs::canonical(destination, ec);
    if (ec || real == base)
        return false;
    // Inside: the destination's parts lead the folder's own.
    const auto [baseEnd, realAt] =
        std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    // Parts are compared whole: for /out, /out/a passes and /outer does not.
    return baseEnd == base.end() && realAt != real.end();
}

bool FolderHoldsEntry(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    return !ec && entries != fs::directory_iterator();
}

}  // namespace velmarq::app
