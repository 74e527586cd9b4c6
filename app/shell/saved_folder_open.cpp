#include "app/shell/saved_folder_open.h"

#include <system_error>

#include "app/shell/web_links.h"

namespace velmarq::app {

namespace fs = std::filesystem;

bool IsSavedFolderToOpen(const fs::path& folder, const fs::path& destination) {
    const std::optional<fs::path> own = OwnLocalPath(folder, destination);
    std::error_code ec;
    return own && fs::is_directory(fs::symlink_status(*own, ec));
}

bool FolderHoldsEntry(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    return !ec && entries != fs::directory_iterator();
}

}  // namespace velmarq::app
