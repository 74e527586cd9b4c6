// Attachment content too large for one node's decode budget, written piece by piece into a
// temporary file of its own instead of memory. The file goes when the last holder lets go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace velmarq::pst {

class ContentFile {
  public:
    // A new file (mode 0600, never over another) in folder, named by namePattern ("XXXXXX" then
    // a suffix, as mkostemps takes it) or, when that is empty, a hidden name of its own; null
    // when none can be made.
    static std::unique_ptr<ContentFile> Create(const std::filesystem::path& folder,
                                               const std::string& namePattern = {});
    ~ContentFile();
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    // Adds bytes at the end; false when the write failed (a full disk).
    bool append(std::span<const std::uint8_t> bytes);
    // Closes the file for reading; false when that failed.
    bool finish();

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t size() const { return size_; }

  private:
    ContentFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace velmarq::pst
