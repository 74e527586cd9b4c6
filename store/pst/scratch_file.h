// An unnamed file beside the output for what a writer keeps aside until the end, so that memory
// does not grow with the mailbox. Nothing is left in the folder, even after a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace velmarq::store {

class ScratchFile {
  public:
    // folder empty, or a folder that takes no file: a scratch file that is not open, which
    // callers answer by keeping their bytes in memory.
    explicit ScratchFile(const std::filesystem::path& folder);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // False when the file refused the bytes (a full disk): the caller keeps them.
    bool write(std::uint64_t at, std::span<const std::uint8_t> bytes);
    // Throws PstWriteError naming `what` when the bytes cannot be read back whole.
    void read(std::uint64_t at, std::span<std::uint8_t> bytes, const char* what) const;

  private:
    int fd_ = -1;
};

}  // namespace velmarq::store
