#include "store/pst/publish_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace velmarq::store {
namespace {

int systemRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int systemLink(const char* from, const char* to) {
    return ::link(from, to);
}

// The answers of a file system that lacks the call, rather than of one that refused this file.
bool notOffered(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The placeholder goes only while it is still the one this step made.
void removePlaceholder(const std::filesystem::path& to, const struct stat& own) {
    struct stat now {};
    if (::lstat(to.c_str(), &now) == 0 && sameFile(now, own))
        ::unlink(to.c_str());
}

// The empty placeholder lives from its create to the rename: a kill in between leaves it under the
// final name (a later save removes it, see leftover_files.h), so nothing else happens in between
// that can wait, closing the placeholder included.
int renameOverPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to) {
    const char* fromName = from.c_str();
    const char* toName = to.c_str();
    const int fd = ::open(toName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    struct stat own {};
    struct stat now {};
    int error = 0;
    if (::fstat(fd, &own) != 0) {
        error = errno;
        ::unlink(toName);  // made a moment ago by the exclusive create
    } else if (::lstat(toName, &now) != 0 || !sameFile(now, own)) {
        error = EEXIST;  // something else in the placeholder's place is not ours to replace
    } else if (::rename(fromName, toName) != 0) {
        error = errno;
        removePlaceholder(to, own);
    }
    ::close(fd);
    return error;
}

mode_t readUmask() {
    // Linux tells the mask without changing it.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
            } catch (const std::exception&) {
                break;
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

mode_t processUmask() {
    static const mode_t mask = readUmask();
    return mask;
}

// Read while the program starts, before any thread creates files.
[[maybe_unused]] const mode_t kUmaskAtStart = processUmask();

}  // namespace

const NoReplaceCalls& systemNoReplaceCalls() {
    static const NoReplaceCalls calls{systemRenameNoReplace, systemLink};
    return calls;
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                    const NoReplaceCalls& calls) {
    if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0)
        return 0;
    if (!notOffered(errno))
        return errno;
    if (calls.hardLink(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());  // the file is complete under its final name either way
        return 0;
    }
    if (!notOffered(errno))
        return errno;
    return renameOverPlaceholder(from, to);
}

mode_t SavedFileMode() {
    return 0666 & ~processUmask();
}

}  // namespace velmarq::store
