/*
 * Makes the private folder that temporary files go in: one folder per user below the root, then
 * kTempFolderName inside it. Each of the two is made if missing and then checked, and the first
 * failure comes back as an error text without a path.
 */
#include "engine/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmarq::engine {
namespace {

constexpr mode_t kPrivateMode = 0700;

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A relative value is passed over like an unset one, as it would depend on the working
    // directory.
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

// Makes the folder when missing, then checks what is there: lstat does not follow a link, so a
// link planted in the folder's place is seen as one.
std::string makePrivateFolder(const std::filesystem::path& folder) {
    // An entry that exists is no error yet: mkdir did not make it, so its type, owner and mode are
    // checked below.
    if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return "cannot create " + folder.string() + ": " + std::strerror(errno);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return "cannot examine " + folder.string() + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return folder.string() + " is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return folder.string() + " is not a folder";
    if (st.st_uid != ::geteuid())
        return folder.string() + " belongs to another user";
    // Masks the group and other bits: 0700 gives 0 and passes, 0750 gives 050 and is refused.
    if ((st.st_mode & 077) != 0)
        return folder.string() + " is open to other users";
    return {};
}

}  // namespace

std::filesystem::path DefaultTempRoot() {
    if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return *runtime;
    if (auto tmp = absoluteFromEnvironment("TMPDIR"))
        return *tmp;
    return "/tmp";
}

TempFolderResult CreateTempFolder(const std::filesystem::path& root) {
    const std::filesystem::path user = root / ("velmarq-" + std::to_string(::geteuid()));
    // The outer folder is checked first, since whoever can write to it could replace the inner
    // one.
    if (std::string error = makePrivateFolder(user); !error.empty())
        return {std::nullopt, std::move(error)};
    std::filesystem::path folder = user / kTempFolderName;
    if (std::string error = makePrivateFolder(folder); !error.empty())
        return {std::nullopt, std::move(error)};
    return {std::move(folder), {}};
}

TempFolderResult CreateTempFolder() {
    return CreateTempFolder(DefaultTempRoot());
}

}  // namespace velmarq::engine
