// Sources that fail the way a failing disk, a lost network mount or another program shortening
// the file make them fail, put in place of every source the program opens while a scope lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/source_file.h"

namespace velmarq::test {

enum class SourceFault {
    ReadError,  // every read after the first good ones fails with EIO
    Shrink,     // after the first good reads the file ends at keptBytes
};

// A source that reads well for its first `goodReads` reads of the system, then fails. Every read
// is also added to `total`, when given.
class FaultySourceFile : public platform::SourceFile {
  public:
    FaultySourceFile(SourceFault fault, std::uint64_t goodReads, std::uint64_t keptBytes,
                     std::shared_ptr<std::atomic<std::uint64_t>> total = nullptr)
        : fault_(fault), goodReads_(goodReads), keptBytes_(keptBytes), total_(std::move(total)) {}

  protected:
    long long readRaw(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;

  private:
    const SourceFault fault_;
    const std::uint64_t goodReads_;
    const std::uint64_t keptBytes_;
    const std::shared_ptr<std::atomic<std::uint64_t>> total_;
    std::atomic<std::uint64_t> reads_{0};  // decode workers read in parallel
};

// A fault that never comes: counts the reads of a job, to place a fault partway through it.
inline constexpr std::uint64_t kNeverFails = ~std::uint64_t{0};

// While it lives, every source the program opens is a FaultySourceFile of its own, counting its
// reads from zero.
class SourceFaultScope {
  public:
    SourceFaultScope(SourceFault fault, std::uint64_t goodReads, std::uint64_t keptBytes = 0);
    // Reads of every source opened so far.
    std::uint64_t reads() const { return total_->load(); }

  private:
    std::shared_ptr<std::atomic<std::uint64_t>> total_;
    platform::SourceFileMakerScope scope_;
};

// The cause the program gives for the fault.
std::string SourceFaultText(SourceFault fault);

}  // namespace velmarq::test
