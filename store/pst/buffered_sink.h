// Gathers the writer's many small writes at increasing offsets (blocks of a few kilobytes) into
// large ones, so that writing costs a system call per megabyte rather than per block. Writes
// elsewhere (the allocation map at a section's start, the header) go through or land in the
// buffer when it covers them; the order of overlapping writes is kept.
#pragma once

#include <memory>
#include <vector>

#include "store/pst/output_sink.h"

namespace velmarq::store {

class BufferedSink : public OutputSink {
  public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    explicit BufferedSink(std::unique_ptr<OutputSink> inner,
                          std::size_t capacity = kDefaultCapacity);

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void sync() override;
    void commit() override;
    void discard() noexcept override;

    OutputSink& inner() { return *inner_; }

  private:
    void flush();
    std::uint64_t bufferEnd() const { return start_ + buffer_.size(); }

    std::unique_ptr<OutputSink> inner_;
    std::size_t capacity_;
    std::uint64_t start_ = 0;  // file offset of buffer_[0]
    std::vector<std::uint8_t> buffer_;
};

}  // namespace velmarq::store
