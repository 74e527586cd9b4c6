// The output file of a writer: created under a temporary name in the destination folder, made
// visible under its final name only when complete, and never in place of an existing file. Until
// then, or when anything fails, the temporary file is removed.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "store/pst/background_flush.h"
#include "store/pst/direct_write_window.h"
#include "store/pst/output_sink.h"
#include "store/pst/publish_file.h"

namespace velmarq::store {

class TemporaryOutputFile : public OutputSink {
  public:
    // Fails (PstWriteError) when finalPath exists already or its folder refuses a new file.
    // calls: how the commit renames without replacing (tests act as file systems lacking them).
    explicit TemporaryOutputFile(std::filesystem::path finalPath,
                                 const NoReplaceCalls& calls = systemNoReplaceCalls());
    ~TemporaryOutputFile() override;
    TemporaryOutputFile(const TemporaryOutputFile&) = delete;
    TemporaryOutputFile& operator=(const TemporaryOutputFile&) = delete;

    // The file's front reaches the disk directly, not through the kernel's cache: for a large
    // file written mostly front to back. Call it before the first write; where the file system
    // cannot write so, or once something is written, the file is written as before.
    void writeFrontDirectly();
    bool writesFrontDirectly() const { return directFd_ >= 0 && !directRefused_; }

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void sync() override;
    // Flushes the file to storage, gives it the mode of a saved file (it is private until then),
    // renames it onto the final name without replacing anything there, and flushes the folder so
    // that the name lasts.
    void commit() override;
    void discard() noexcept override;

    const std::filesystem::path& temporaryPath() const { return temporary_; }
    const std::filesystem::path& finalPath() const { return final_; }
    // The folder both names are in ("." for a bare name).
    std::filesystem::path folder() const { return temporary_.parent_path(); }

  private:
    [[noreturn]] void fail(const std::string& what, int error);
    // A failed flush stays with the file: the kernel may report a lost write to one flush only,
    // so a later flush that succeeds proves nothing.
    [[noreturn]] void failFlush(int error);
    void closeFile();
    void writeCached(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void writeDirect(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void readBack(std::uint64_t offset, std::span<std::uint8_t> bytes);
    void closeDirect() noexcept;
    void startWritebackBefore(std::uint64_t end);
    // Throws the failure of a flush made while the file was written.
    void stopBackgroundFlush();

    static constexpr std::uint64_t kWritebackStep = 16ull << 20;
    static constexpr std::uint64_t kFlushStep = 128ull << 20;

    std::filesystem::path final_;
    std::filesystem::path temporary_;
    NoReplaceCalls calls_;
    int fd_ = -1;
    int directFd_ = -1;  // the same file, opened for direct writes
    // The file system refused a direct write's alignment: the rest goes through the cache. The
    // descriptor stays open until the window is gone, as other direct writes may be using it.
    std::atomic<bool> directRefused_{false};
    std::unique_ptr<DirectWriteWindow> window_;
    bool committed_ = false;
    // Nothing written since the last successful flush. Direct writes run on the window's
    // writers, side by side: what they share is atomic, or held under writebackMutex_.
    std::atomic<bool> flushed_{false};
    std::mutex writebackMutex_;
    int flushError_ = 0;               // the first failed flush's error number, kept
    std::uint64_t writebackFrom_ = 0;  // the kernel was asked to write out what lies before
    std::uint64_t flushAskedAt_ = 0;   // a flush was asked once the file reached this end
    std::unique_ptr<BackgroundFlush> backgroundFlush_;  // made once the file is large
};

}  // namespace velmarq::store
