#include "store/pst/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "store/pst/folder_flush.h"
#include "store/pst/leftover_files.h"
#include "store/pst/publish_file.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

TemporaryOutputFile::TemporaryOutputFile(std::filesystem::path finalPath,
                                         const NoReplaceCalls& calls)
    : final_(std::move(finalPath)), calls_(calls) {
    struct stat st;
    if (::lstat(final_.c_str(), &st) == 0)
        throw PstWriteError("the output " + final_.string() + " exists already", EEXIST,
                            PstWriteError::Reason::Output, final_);
    if (errno != ENOENT)
        throw PstWriteError("cannot check the output " + final_.string(), errno,
                            PstWriteError::Reason::Output, final_);
    std::filesystem::path folder = final_.parent_path();
    if (folder.empty())
        folder = ".";
    RemoveDeadSavesLeftoversOnce(folder);
    // A hidden name beside the final one: the same file system, so the rename is atomic.
    std::string name =
        (folder / TemporaryNamePatternOfThisProcess(final_.filename().string())).string();
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    fd_ = ::mkostemps(pattern.data(), kTemporarySuffixLength, O_CLOEXEC);
    if (fd_ < 0)
        throw PstWriteError("cannot create a temporary file in " + folder.string(), errno,
                            PstWriteError::Reason::Output, final_);
    temporary_ = pattern.data();
}

TemporaryOutputFile::~TemporaryOutputFile() {
    if (!committed_)
        discard();
}

void TemporaryOutputFile::fail(const std::string& what, int error) {
    // Named by the file the user asked for: the temporary name is hidden and never stays.
    throw PstWriteError(what + " " + final_.string(), error, PstWriteError::Reason::Output, final_);
}

void TemporaryOutputFile::failFlush(int error) {
    if (flushError_ == 0)
        flushError_ = error;
    fail("cannot flush", flushError_);
}

void TemporaryOutputFile::writeFrontDirectly() {
    // The window knows only what is written through it: a file that holds bytes already stays
    // with the cache.
    struct stat st;
    if (fd_ < 0 || window_ || ::fstat(fd_, &st) != 0 || st.st_size != 0)
        return;
    directFd_ = ::open(temporary_.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
    if (directFd_ < 0)
        return;  // tmpfs, among others
    window_ = std::make_unique<DirectWriteWindow>(DirectWriteWindow::Calls{
        .direct = [this](std::uint64_t at, auto bytes) { writeDirect(at, bytes); },
        .cached = [this](std::uint64_t at, auto bytes) { writeCached(at, bytes); },
        .read = [this](std::uint64_t at, auto bytes) { readBack(at, bytes); }});
}

void TemporaryOutputFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        fail("the output is closed:", EBADF);
    if (window_)
        window_->write(offset, bytes);
    else
        writeCached(offset, bytes);
}

void TemporaryOutputFile::writeCached(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", errno);
        }
        if (n == 0)
            fail("cannot write (no progress)", EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
        flushed_ = false;
    }
    startWritebackBefore(offset);
}

void TemporaryOutputFile::writeDirect(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && directFd_ >= 0 && !directRefused_) {
        const ssize_t n =
            ::pwrite(directFd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EINVAL)
                fail("cannot write", errno);
            // The file system refuses this alignment: the cache takes the rest.
            directRefused_ = true;
            break;
        }
        if (n == 0)
            fail("cannot write (no progress)", EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
        flushed_ = false;
        if (n % static_cast<ssize_t>(DirectWriteWindow::kPage) != 0)
            break;  // a short write off a page boundary: the rest cannot go directly
    }
    if (!bytes.empty()) {
        writeCached(offset, bytes);
        return;
    }
    // Nothing waits in the cache, but a flush now and then still reaches a cache below the file
    // system (a virtual machine's host).
    startWritebackBefore(offset);
}

void TemporaryOutputFile::readBack(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read back", errno);
        }
        if (n == 0) {
            std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
            return;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
}

void TemporaryOutputFile::closeDirect() noexcept {
    if (directFd_ >= 0)
        ::close(directFd_);
    directFd_ = -1;
}

void TemporaryOutputFile::startWritebackBefore(std::uint64_t end) {
    // A large file is written mostly front to back. Left to itself, the kernel holds its pages
    // until the final flush, which then waits for the whole file while nothing else runs; started
    // as the file grows, the disk works while the file is still being made. Only a hint: a failed
    // start is seen by the final flush, which is what reports a write.
    std::lock_guard lock(writebackMutex_);
    if (end < writebackFrom_ + kWritebackStep)
        return;
    (void)::sync_file_range(fd_, static_cast<off_t>(writebackFrom_),
                            static_cast<off_t>(end - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = end;
    // The kernel's write-out may stop at a cache below it (a virtual machine's host): a flush
    // now and then, off this thread, makes that cache write out too.
    if (end < flushAskedAt_ + kFlushStep)
        return;
    if (!backgroundFlush_)
        backgroundFlush_ = std::make_unique<BackgroundFlush>(fd_);
    else if (const int error = backgroundFlush_->error(); error != 0)
        failFlush(error);
    backgroundFlush_->request();
    flushAskedAt_ = end;
}

void TemporaryOutputFile::stopBackgroundFlush() {
    if (!backgroundFlush_)
        return;
    const int error = backgroundFlush_->stop();
    backgroundFlush_.reset();
    if (error != 0)
        failFlush(error);
}

void TemporaryOutputFile::sync() {
    if (fd_ < 0)
        fail("the output is closed:", EBADF);
    if (window_)
        window_->flush();
    stopBackgroundFlush();
    if (flushError_ != 0)
        failFlush(flushError_);
    // A flush with nothing written since the last one has nothing to do: writers flush before
    // their commit, which flushes again, and a save of many small files pays for each flush.
    if (flushed_)
        return;
    if (::fsync(fd_) != 0)
        failFlush(errno);
    flushed_ = true;
}

void TemporaryOutputFile::closeFile() {
    window_.reset();
    closeDirect();
    stopBackgroundFlush();
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        fail("cannot close", errno);
}

void TemporaryOutputFile::commit() {
    sync();
    // Private while written; readable as any saved file once complete. File systems without
    // permissions (exFAT) refuse the change, which costs nothing there.
    if (fd_ >= 0)
        (void)::fchmod(fd_, SavedFileMode());
    closeFile();
    if (const int error = renameNoReplace(temporary_, final_, calls_); error != 0) {
        const std::string reason =
            error == EEXIST ? "the output " + final_.string() + " appeared while writing; kept"
                            : "cannot rename onto " + final_.string();
        throw PstWriteError(reason + ", from " + temporary_.string(), error);
    }
    committed_ = true;
    if (const int error = SharedFolderFlushes().flush(folder()); error != 0) {
        // The name may not last: the file is ours, so take it back rather than report success.
        ::unlink(final_.c_str());
        throw PstWriteError("cannot flush the folder of " + final_.string(), error);
    }
}

void TemporaryOutputFile::discard() noexcept {
    if (committed_)
        return;
    // The window's writers may be in a direct write, which asks the background flush for
    // more: it stops first.
    window_.reset();
    closeDirect();
    backgroundFlush_.reset();  // stops it; the file is removed, so its failures do not matter
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace velmarq::store
