// Reads of the source through a window that reads ahead when the reads run one after another, as
// the blocks of a large value mostly do: one system call then serves dozens of blocks, where
// each would cost one (and a system call costs most under a virtual machine). Random reads go to
// the file as they are. The window never reports a failure of its own: bytes it could not read
// are read again exactly, and the file counts their failure as it counts any other.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/source_file.h"

namespace velmarq::platform {

class ReadAhead {
  public:
    // The file must outlive the reader. One per thread.
    explicit ReadAhead(SourceFile& file) : file_(file) {}

    // As SourceFile::readAt.
    ReadResult readAt(std::uint64_t offset, std::span<std::uint8_t> out);

    static constexpr std::size_t kWindow = 256 * 1024;
    // A read starting at most this far past the last one's end follows it (PST blocks are
    // followed by their trailer and padded to 64 bytes).
    static constexpr std::uint64_t kFollowingGap = 128;

  private:
    SourceFile& file_;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;  // bytes read into the window
    std::uint64_t lastEnd_ = 0;
};

}  // namespace velmarq::platform
