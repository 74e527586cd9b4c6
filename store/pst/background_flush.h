// Flushes a file that is still being written, on a thread of its own, when asked: a large file
// then reaches the storage while it grows, and the final flush waits only for its last part.
// Under a virtual machine the host holds what the guest writes until a flush, so without these
// the final flush waits for the whole file while nothing else runs.
//
// A failed flush is kept: the kernel may report a write error to one flush only, so the owner's
// final flush cannot be trusted to see it again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmarq::store {

class BackgroundFlush {
  public:
    // fd: stays open and owned by the caller until stop() returns.
    explicit BackgroundFlush(int fd);
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // A flush starts once the one running (if any) has ended; asks made meanwhile count as one.
    void request();
    // The error number of the first failed flush, 0 while none failed.
    int error() const { return error_.load(std::memory_order_acquire); }
    // Waits for the flushes asked and ends the thread; returns error().
    int stop() noexcept;

  private:
    void work();

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool wanted_ = false;
    bool stop_ = false;
    std::atomic<int> error_{0};
    std::thread worker_;
};

}  // namespace velmarq::store
