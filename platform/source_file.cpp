#include "platform/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmarq::platform {

SourceFile::~SourceFile() {
    close();
}

bool SourceFile::open(const std::string& path) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        openError_ = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    openError_ = 0;
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    unreadableTotal_ = 0;
    return true;
}

void SourceFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

long long SourceFile::readRaw(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
    for (;;) {
        const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads until the span is full, the file ends or the system fails; returns the bytes obtained.
std::uint64_t SourceFile::readSpan(std::uint64_t offset, std::span<std::uint8_t> out,
                                   bool& failed) {
    std::uint64_t done = 0;
    failed = false;
    while (done < out.size()) {
        const long long n = readRaw(offset + done, out.data() + done, out.size() - done);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::uint64_t>(n);
    }
    return done;
}

ReadResult SourceFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    ReadResult result;
    if (fd_ < 0 || offset >= size_) {
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return result;
    }
    const std::uint64_t wanted = std::min<std::uint64_t>(out.size(), size_ - offset);
    auto target = out.first(wanted);

    bool failed = false;
    const std::uint64_t got = readSpan(offset, target, failed);
    // Only what was not read is cleared: scans read megabytes at a time.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::uint8_t{0});
    if (!failed) {
        result.bytesRead = got;
        return result;
    }
    // Retry what is left unit by unit: a bad sector loses its own unit, not the whole request.
    std::uint64_t pos = got - got % kRetryUnit;
    while (pos < wanted) {
        const std::uint64_t len = std::min<std::uint64_t>(kRetryUnit, wanted - pos);
        auto unit = target.subspan(pos, len);
        std::fill(unit.begin(), unit.end(), std::uint8_t{0});
        bool unitFailed = false;
        const std::uint64_t n = readSpan(offset + pos, unit, unitFailed);
        if (unitFailed) {
            std::fill(unit.begin(), unit.end(), std::uint8_t{0});
            result.unreadable += len;
        } else if (n < len) {
            break;  // the file became shorter while we read it
        }
        pos += len;
    }
    result.bytesRead = std::min(pos, wanted);
    unreadableTotal_ += result.unreadable;
    return result;
}

}  // namespace velmarq::platform
