// Where the PST writer's bytes go. The writer places every structure itself and writes it at its
// offset; the sink only stores bytes and, at the end, publishes or removes the file. A sink
// reports every failure by throwing PstWriteError; tests put failing sinks here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace velmarq::store {

class OutputSink {
  public:
    virtual ~OutputSink() = default;

    virtual void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Everything written so far reaches the storage.
    virtual void sync() = 0;
    // Makes the complete file visible under its final name; never replaces an existing file.
    virtual void commit() = 0;
    // Removes what was written. Called after a failure, so it never throws.
    virtual void discard() noexcept = 0;
};

// Wraps an output file before anything is written to it: tests plant failures here.
using OutputWrap = std::function<std::unique_ptr<OutputSink>(std::unique_ptr<OutputSink>)>;

// A file in memory: for the fixture builder and for tests. Gaps read as zeros.
class MemorySink : public OutputSink {
  public:
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void sync() override {}
    void commit() override {}
    void discard() noexcept override { bytes_.clear(); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace velmarq::store
