#include "platform/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace velmarq::platform {

SourceFile::~SourceFile() {
    close();
}

namespace {

std::function<std::unique_ptr<SourceFile>()>& Maker() {
    static std::function<std::unique_ptr<SourceFile>()> make;
    return make;
}

}  // namespace

std::unique_ptr<SourceFile> MakeSourceFile() {
    return Maker() ? Maker()() : std::make_unique<SourceFile>();
}

SourceFileMakerScope::SourceFileMakerScope(std::function<std::unique_ptr<SourceFile>()> make)
    : previous_(std::exchange(Maker(), std::move(make))) {}

SourceFileMakerScope::~SourceFileMakerScope() {
    Maker() = std::move(previous_);
}

bool SourceFile::open(const std::string& path) {
    close();
    // Without O_NONBLOCK, opening a FIFO waits for a writer and some devices wait for media.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    // Reads of a regular file never wait anyway; the flag only mattered for the open.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    openError_ = 0;
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    identity_ = {.device = static_cast<std::uint64_t>(st.st_dev),
                 .inode = static_cast<std::uint64_t>(st.st_ino),
                 .size = size_,
                 .modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec),
                 .modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    unreadableTotal_ = 0;
    readFault_ = 0;
    return true;
}

bool SourceFile::open(const std::string& path, const std::optional<SourceIdentity>& scanned) {
    if (!open(path))
        return false;
    if (scanned && identity_ != *scanned)
        noteFault(kChanged);
    return true;
}

std::string SourceFile::openErrorText(int error) {
    if (error == EINVAL)
        return "not a regular file";
    return std::strerror(error);
}

std::string SourceFile::readFailureText() const {
    const int fault = readFault_.load();
    if (fault == 0)
        return {};
    if (fault == kShrank)
        return "the file became shorter while it was read";
    if (fault == kChanged)
        return "the file changed after it was scanned; scan it again to recover what it holds now";
    return std::strerror(fault);
}

void SourceFile::noteFault(int fault) {
    int none = 0;
    readFault_.compare_exchange_strong(none, fault);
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
            noteFault(errno != 0 ? errno : EIO);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::uint64_t>(n);
    }
    return done;
}

std::size_t SourceFile::readAhead(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (fd_ < 0 || offset >= size_ || readFault_.load() == kChanged)
        return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    const long long n = readRaw(offset, out.data(), wanted);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

ReadResult SourceFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    ReadResult result;
    // A file that is not the one scanned is not read at all: its bytes would pass for the items.
    if (fd_ < 0 || offset >= size_ || readFault_.load() == kChanged) {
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
        if (got < wanted)
            noteFault(kShrank);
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
            noteFault(kShrank);
            break;  // the file became shorter while we read it
        }
        pos += len;
    }
    result.bytesRead = std::min(pos, wanted);
    unreadableTotal_ += result.unreadable;
    return result;
}

}  // namespace velmarq::platform
