// Writes to the inner sink on a thread of its own, in the order given, so that the thread making
// the bytes goes on while the kernel copies them into its cache and holds back a writer that
// runs ahead of the disk.
//
// Buffers are handed over, not copied, and come back as spares: at most a few are held, and the
// giver waits for room. A failure of the inner sink is kept and thrown by a later call (sync
// and commit at the latest); nothing more is written after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "store/pst/output_sink.h"

namespace velmarq::store {

class WriteBehind : public OutputSink {
  public:
    using Buffer = std::vector<std::uint8_t>;

    // bufferSize: the size of the spares given out.
    WriteBehind(std::unique_ptr<OutputSink> inner, std::size_t bufferSize);
    ~WriteBehind() override;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Takes the buffer; its first `size` bytes go to offset.
    void writeOwned(std::uint64_t offset, Buffer buffer, std::size_t size);
    // A buffer of bufferSize bytes to fill, one written before when there is one: its pages
    // are not faulted in again.
    Buffer spare();
    // The inner sink failed: the next call throws it.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    // Throws what the inner sink threw, if it did.
    void check();

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void sync() override;
    void commit() override;
    void discard() noexcept override;

  private:
    struct Write {
        std::uint64_t offset = 0;
        Buffer buffer;
        std::size_t size = 0;
    };
    static constexpr std::size_t kMaxQueued = 4;

    // Waits until everything given is written and throws what the inner sink threw.
    void drain();
    void stop() noexcept;
    void work();

    std::unique_ptr<OutputSink> inner_;
    std::size_t bufferSize_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> queue_;
    std::vector<Buffer> spares_;
    bool writing_ = false;  // the worker holds a write it took from the queue
    bool stop_ = false;
    std::exception_ptr error_;
    std::atomic<bool> failed_{false};
    std::thread worker_;
};

}  // namespace velmarq::store
