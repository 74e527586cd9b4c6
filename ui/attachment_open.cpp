#include "ui/attachment_open.h"

#include <system_error>

#include "platform/mailbox_names.h"

namespace velmarq::ui {

bool IsOpenableAttachment(const std::filesystem::path& folder, const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    if (folder.empty() || file.empty() || !platform::isInsideFolder(folder, file))
        return false;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return false;
    // A linked folder on the way would lead out of the folder while the name stays inside it.
    const fs::path realFolder = fs::canonical(folder, error);
    if (error)
        return false;
    const fs::path realFile = fs::canonical(file, error);
    return !error && platform::isInsideFolder(realFolder, realFile);
}

}  // namespace velmarq::ui
