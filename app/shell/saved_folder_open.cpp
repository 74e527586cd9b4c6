/*
 * Checks a saved folder on disk and opens URLs through the desktop. OpenOnDesktop asks
 * DesktopShowsFolders first for local folders, which can block for about six seconds at worst.
 */
#include "app/shell/saved_folder_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include <system_error>

#include "app/shell/web_links.h"

namespace velmarq::app {

namespace fs = std::filesystem;

bool IsSavedFolderToOpen(const fs::path& folder, const fs::path& destination) {
    const std::optional<fs::path> own = OwnLocalPath(folder, destination);
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a folder is refused; an error also gives
    // false.
    return own && fs::is_directory(fs::symlink_status(*own, ec));
}

bool FolderHoldsEntry(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    return !ec && entries != fs::directory_iterator();
}

bool DesktopShowsFolders() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("inode/directory")});
    if (!query.waitForStarted(2000))
        return true;
    if (!query.waitForFinished(3000)) {
        // Killed and waited for, so that the QProcess is not destroyed while its program still
        // runs.
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool OpenOnDesktop(const QUrl& url) {
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir() && !DesktopShowsFolders())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace velmarq::app
