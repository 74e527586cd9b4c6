// The source PST, opened read-only. Reads are positioned (pread, 64-bit offsets) so that one open
// file serves nested readers. Bytes that cannot be read come back as zeros and are counted, so that
// a bad sector costs what it covers and the recovery goes on. Never memory-mapped: a truncated file
// or a failing disk must give a read error, not a signal.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace velmarq::platform {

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

    // Opens the path read-only. Returns false (and stays closed) when it cannot; openError then
    // gives the system's cause (an errno value: EISDIR for a folder, EINVAL for another file
    // that is not a regular one), 0 after a successful open.
    bool open(const std::string& path);
    int openError() const { return openError_; }
    void close();
    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // Fills out from the file at offset. Everything past the end of the file or unreadable is
    // zero. A failed large read is retried in small units so that only the bad units are lost.
    ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> out);

    // Bytes the system refused since the file was opened, for the log summary.
    std::uint64_t unreadableBytes() const { return unreadableTotal_.load(); }

    static constexpr std::size_t kRetryUnit = 4096;

  protected:
    // One positioned read, as pread: bytes read, 0 at the end of the file, -1 on error. Tests
    // replace it to inject failures.
    virtual long long readRaw(std::uint64_t offset, std::uint8_t* out, std::size_t length);

  private:
    std::uint64_t readSpan(std::uint64_t offset, std::span<std::uint8_t> out, bool& failed);

    int fd_ = -1;
    int openError_ = 0;
    std::uint64_t size_ = 0;
    std::atomic<std::uint64_t> unreadableTotal_{0};  // one open file may serve several readers
};

}  // namespace velmarq::platform
