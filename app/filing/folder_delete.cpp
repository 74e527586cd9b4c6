/*
 * Deletes a folder tree after a purely textual match of the two paths and a check of the entry on
 * disk; a folder already missing fails lstat and gives false.
 */
#include "app/filing/folder_delete.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace velmarq::app {

bool DeleteFolderTree(const std::filesystem::path& path, const std::filesystem::path& ownFolder) {
    if (path.empty() || ownFolder.empty() ||
        path.lexically_normal() != ownFolder.lexically_normal())
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

}  // namespace velmarq::app
