#include "store/pst/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {

int openScratch(const std::filesystem::path& folder) {
    if (folder.empty())
        return -1;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // File systems without unnamed files: a named one, unlinked at once.
    std::string name = (folder / ".velmarq-scratch-XXXXXX").string();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

}  // namespace

ScratchFile::ScratchFile(const std::filesystem::path& folder) : fd_(openScratch(folder)) {}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ScratchFile::write(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

void ScratchFile::read(std::uint64_t at, std::span<std::uint8_t> bytes, const char* what) const {
    while (!bytes.empty()) {
        const ssize_t n =
            fd_ < 0 ? -1 : ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw PstWriteError(std::string("cannot read back ") + what,
                                n < 0 && fd_ >= 0 ? errno : EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
}

}  // namespace velmarq::store
