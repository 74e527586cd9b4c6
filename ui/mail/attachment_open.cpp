/*
 * Decides from a path's place and file type whether it may be opened.
 */
#include "ui/mail/attachment_open.h"

#include <system_error>

#include "app/shell/web_links.h"

namespace velmarq::ui {

bool IsOpenableAttachment(const std::filesystem::path& folder, const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const std::optional<fs::path> own = app::OwnLocalPath(file, folder);
    std::error_code error;
    // A missing file or failed query gives false, not an exception.
    return own && fs::is_regular_file(fs::symlink_status(*own, error));
}

}  // namespace velmarq::ui
