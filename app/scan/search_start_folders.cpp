/*
 * Gathers the folders a search can start from into a list that is kept sorted as it grows. Mounted
 * volumes pass the file system type filter first, then the home folder is added, and SortedPlace()
 * finds the position for each new path.
 */
#include "app/scan/search_start_folders.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace velmarq::app {
namespace {

// Paths that differ only in case fall through to the second compare, so "/Data" and "/data" have a
// fixed order and only identical strings count as equal.
bool ListedBefore(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
}

}  // namespace

bool IsPseudoFileSystemType(const QByteArray& type) {
    static constexpr std::array<const char*, 22> kTypes = {
        "proc",      "sysfs",   "devtmpfs", "devpts",     "cgroup",      "cgroup2",
        "tmpfs",     "debugfs", "tracefs",  "securityfs", "pstore",      "bpf",
        "configfs",  "fusectl", "mqueue",   "hugetlbfs",  "binfmt_misc", "efivarfs",
        "selinuxfs", "autofs",  "nsfs",     "ramfs",
    };
    return std::any_of(kTypes.begin(), kTypes.end(),
                       [&type](const char* pseudo) { return type == pseudo; });
}

// The list must already be in ListedBefore() order for the binary search to work. "/boot" in a
// list of "/" and "/home" gets 1; a folder already listed gets the place after itself.
int SortedPlace(const QStringList& folders, const QString& folder) {
    const auto at = std::upper_bound(folders.begin(), folders.end(), folder, ListedBefore);
    return static_cast<int>(at - folders.begin());
}

QStringList SearchStartFolders() {
    QStringList folders;
    // contains() compares exactly, so a home folder that is also a mount point is listed once.
    const auto add = [&folders](const QString& folder) {
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.insert(SortedPlace(folders, folder), folder);
    };
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() &&
            !IsPseudoFileSystemType(volume.fileSystemType()))
            add(volume.rootPath());
    }
    add(QDir::homePath());
    return folders;
}

}  // namespace velmarq::app
