#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmarq::platform {

// lstat does not follow a link, so a link planted in the folder's place is seen as one.
std::string MakePrivateFolder(const std::filesystem::path& folder) {
    constexpr mode_t kPrivateMode = 0700;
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
    if ((st.st_mode & 077) != 0)
        return folder.string() + " is open to other users";
    return {};
}

}  // namespace velmarq::platform
