// The source PST, opened read-only. Reads are positioned (pread, 64-bit offsets) so that one open
// file serves nested readers. Bytes that cannot be read come back as zeros and are counted, so that
// a bad sector costs what it covers and the readers go on; the first failure is kept, so that the
// job reading the file ends as failed rather than taking the zeros for damage. Never
// memory-mapped: a truncated file or a failing disk must give a read error, not a signal.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace velmarq::platform {

// What tells one file from another, and one state of a file from a later one: a job after the
// scan reads the file the scan read, or fails.
struct SourceIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const SourceIdentity&) const = default;
};

struct ReadResult {
    std::uint64_t bytesRead = 0;   // bytes before the end of the file (unreadable ones included)
    std::uint64_t unreadable = 0;  // bytes the system refused, left as zeros
};

class SourceFile {
  public:
    SourceFile() = default;
    virtual ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens the path read-only without waiting (a FIFO or a device would block an open). Returns
    // false (and stays closed) when it cannot; openError then gives the system's cause (an errno
    // value: EISDIR for a folder, EINVAL for another file that is not a regular one), 0 after a
    // successful open.
    bool open(const std::string& path);
    // The same, holding the file to what a scan found: a file that is no longer that one (another
    // file renamed over it, or this one shortened, grown or written since) opens, but every read
    // of it fails and gives zeros, as its bytes are not those the scan indexed. None: no check.
    bool open(const std::string& path, const std::optional<SourceIdentity>& scanned);
    // The file as it was when opened.
    const SourceIdentity& identity() const { return identity_; }
    int openError() const { return openError_; }
    // The cause of a failed open in words ("not a regular file" for a FIFO or a device).
    static std::string openErrorText(int error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // Fills out from the file at offset. Everything past the end of the file or unreadable is
    // zero. A failed large read is retried in small units so that only the bad units are lost.
    ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> out);

    // Reads what one system call gives at offset, up to the end of the file, for reading ahead:
    // the bytes read, 0 when the call fails. A failure here is not counted; the bytes wanted are
    // read again with readAt.
    std::size_t readAhead(std::uint64_t offset, std::span<std::uint8_t> out);

    // Bytes the system refused since the file was opened, for the log summary.
    std::uint64_t unreadableBytes() const { return unreadableTotal_.load(); }

    // True once a read failed since the file was opened: the system refused it, the file ended
    // before the size it had when opened (another program shortened it), or it is not the file
    // the scan read. Not damage: what was read after it cannot be trusted to be the file.
    bool readFailed() const { return readFault_.load() != 0; }
    // The first failure in words: the system's ("Input/output error"), or that the file shrank or
    // changed.
    std::string readFailureText() const;

    static constexpr std::size_t kRetryUnit = 4096;

  protected:
    // One positioned read, as pread: bytes read, 0 at the end of the file, -1 on error. Tests
    // replace it to inject failures.
    virtual long long readRaw(std::uint64_t offset, std::uint8_t* out, std::size_t length);

  private:
    std::uint64_t readSpan(std::uint64_t offset, std::span<std::uint8_t> out, bool& failed);
    void noteFault(int fault);

    static constexpr int kShrank = -1;   // the fault of a file that ended early
    static constexpr int kChanged = -2;  // the fault of a file that is not the one scanned

    int fd_ = -1;
    int openError_ = 0;
    std::uint64_t size_ = 0;
    SourceIdentity identity_;
    std::atomic<std::uint64_t> unreadableTotal_{0};  // one open file may serve several readers
    std::atomic<int> readFault_{0};                  // errno, kShrank, or 0 while none
};

// Every job that reads the source opens it through this, so that tests can put in a file that
// fails as a disk or a network mount does.
std::unique_ptr<SourceFile> MakeSourceFile();

// Replaces what MakeSourceFile makes for as long as it lives (tests only; not thread-safe).
class SourceFileMakerScope {
  public:
    explicit SourceFileMakerScope(std::function<std::unique_ptr<SourceFile>()> make);
    ~SourceFileMakerScope();
    SourceFileMakerScope(const SourceFileMakerScope&) = delete;
    SourceFileMakerScope& operator=(const SourceFileMakerScope&) = delete;

  private:
    std::function<std::unique_ptr<SourceFile>()> previous_;
};

}  // namespace velmarq::platform
