// An output that fails the chosen call, for tests of what writers do when the disk refuses.
#pragma once

#include <cerrno>
#include <memory>

#include "store/pst/output_sink.h"
#include "store/pst/write_error.h"

namespace velmarq::test {

using store::OutputSink;
using store::PstWriteError;

// Fails the chosen call and counts the calls it passes on.
class FailingSink : public OutputSink {
  public:
    enum class At { Write, Sync, Commit };
    // error: the errno the failure carries (ENOSPC for a full disk, EROFS ...).
    FailingSink(std::unique_ptr<OutputSink> inner, At at, std::size_t nth, int error = EIO)
        : inner_(std::move(inner)), at_(at), nth_(nth), error_(error) {}

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        failIf(At::Write);
        inner_->writeAt(offset, bytes);
    }
    void sync() override {
        failIf(At::Sync);
        inner_->sync();
    }
    void commit() override {
        failIf(At::Commit);
        inner_->commit();
    }
    void discard() noexcept override {
        ++discards;
        inner_->discard();
    }

    std::size_t calls[3] = {0, 0, 0};
    std::size_t discards = 0;

  private:
    void failIf(At at) {
        if (++calls[static_cast<int>(at)] == nth_ && at == at_)
            throw PstWriteError("injected failure", error_);
    }

    std::unique_ptr<OutputSink> inner_;
    At at_;
    std::size_t nth_;
    int error_;
};

}  // namespace velmarq::test
