#include "store/pst/write_behind.h"

#include <algorithm>

namespace velmarq::store {

WriteBehind::WriteBehind(std::unique_ptr<OutputSink> inner, std::size_t bufferSize)
    : inner_(std::move(inner)), bufferSize_(bufferSize), worker_([this] { work(); }) {}

WriteBehind::~WriteBehind() {
    stop();
}

void WriteBehind::stop() noexcept {
    if (!worker_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void WriteBehind::writeOwned(std::uint64_t offset, Buffer buffer, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || stop_ || queue_.size() < kMaxQueued; });
    if (error_)
        std::rethrow_exception(error_);
    if (stop_)
        return;  // discarded: nothing more reaches the file
    size = std::min(size, buffer.size());
    queue_.push_back({offset, std::move(buffer), size});
    lock.unlock();
    changed_.notify_all();
}

WriteBehind::Buffer WriteBehind::spare() {
    {
        std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            Buffer buffer = std::move(spares_.back());
            spares_.pop_back();
            return buffer;
        }
    }
    return Buffer(bufferSize_);
}

void WriteBehind::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    Buffer buffer(bytes.begin(), bytes.end());
    writeOwned(offset, std::move(buffer), bytes.size());
}

void WriteBehind::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_)
            return;
        Write write = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        std::exception_ptr error;
        try {
            inner_->writeAt(write.offset, std::span(write.buffer.data(), write.size));
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        writing_ = false;
        if (error) {
            error_ = error;
            failed_.store(true, std::memory_order_release);
            queue_.clear();  // a failed output is not written to again
        } else if (write.buffer.size() == bufferSize_ && spares_.size() < kMaxQueued) {
            spares_.push_back(std::move(write.buffer));
        }
        changed_.notify_all();
        if (error_)
            return;  // drain, check and the next write look only at the kept failure
    }
}

void WriteBehind::check() {
    std::lock_guard lock(mutex_);
    if (error_)
        std::rethrow_exception(error_);
}

void WriteBehind::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || (queue_.empty() && !writing_); });
    if (error_)
        std::rethrow_exception(error_);
}

void WriteBehind::sync() {
    drain();
    inner_->sync();
}

void WriteBehind::commit() {
    drain();
    inner_->commit();
}

void WriteBehind::discard() noexcept {
    stop();
    inner_->discard();
}

}  // namespace velmarq::store
