#include "store/pst/background_flush.h"

#include <unistd.h>

#include <cerrno>

namespace velmarq::store {

BackgroundFlush::BackgroundFlush(int fd) : fd_(fd), worker_([this] { work(); }) {}

BackgroundFlush::~BackgroundFlush() {
    stop();
}

void BackgroundFlush::request() {
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    changed_.notify_one();
}

int BackgroundFlush::stop() noexcept {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_one();
        worker_.join();
    }
    return error();
}

void BackgroundFlush::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return wanted_ || stop_; });
        if (!wanted_)
            return;  // stopped
        wanted_ = false;
        lock.unlock();
        const int result = ::fdatasync(fd_) == 0 ? 0 : errno;
        lock.lock();
        if (result != 0 && error() == 0)
            error_.store(result, std::memory_order_release);
    }
}

}  // namespace velmarq::store
