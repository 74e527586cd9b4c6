#include "store/pst/direct_write_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace velmarq::store {

namespace {
std::uint64_t pageStart(std::uint64_t offset) {
    return offset / DirectWriteWindow::kPage * DirectWriteWindow::kPage;
}

std::uint8_t* alignedBuffer(std::size_t size) {
    auto* buffer = static_cast<std::uint8_t*>(std::aligned_alloc(DirectWriteWindow::kPage, size));
    if (buffer == nullptr)
        throw std::bad_alloc();
    return buffer;
}
}  // namespace

DirectWriteWindow::DirectWriteWindow(Calls calls, std::size_t capacity, std::size_t kept)
    : calls_(std::move(calls)), capacity_(capacity), kept_(kept) {
    if (capacity_ % kPage != 0 || capacity_ < kept_ + 2 * kPage + kLargestGap)
        throw std::invalid_argument("the window cannot hold what it keeps back");
    buffer_.reset(alignedBuffer(capacity_));
}

DirectWriteWindow::~DirectWriteWindow() {
    if (writers_.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& writer : writers_)
        writer.join();
}

void DirectWriteWindow::writeBehind(std::unique_ptr<std::uint8_t, Free> buffer,
                                    std::uint64_t offset, std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        handedOver_.push_back({std::move(buffer), offset, size});
    }
    if (writers_.empty()) {
        writers_.reserve(kWriters);
        for (std::size_t i = 0; i < kWriters; ++i)
            writers_.emplace_back([this] { writerLoop(); });
    }
    changed_.notify_all();
}

void DirectWriteWindow::waitUntil(std::size_t handedOver) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return handedOver_.size() <= handedOver; });
    if (error_)
        std::rethrow_exception(error_);
}

void DirectWriteWindow::waitForRoom() {
    waitUntil(kHandedOver - 1);
}

void DirectWriteWindow::waitForWriter() {
    waitUntil(0);
}

void DirectWriteWindow::writerLoop() {
    const auto waiting = [&] {
        return std::find_if(handedOver_.begin(), handedOver_.end(),
                            [](const HandedOver& write) { return !write.begun; });
    };
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || waiting() != handedOver_.end(); });
        if (stop_)
            return;
        // The entry stays put while others are added and removed around it.
        const auto mine = waiting();
        mine->begun = true;
        const auto bytes = std::span<const std::uint8_t>(mine->buffer.get(), mine->size);
        const std::uint64_t at = mine->at;
        // After a failure, what was handed over is dropped: the file is failed already.
        const bool failed = error_ != nullptr;
        lock.unlock();
        std::exception_ptr error;
        if (!failed) {
            try {
                calls_.direct(at, bytes);
            } catch (...) {
                error = std::current_exception();
            }
        }
        lock.lock();
        if (error && !error_)
            error_ = error;
        spares_.push_back(std::move(mine->buffer));
        handedOver_.erase(mine);
        changed_.notify_all();
    }
}

void DirectWriteWindow::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (open_ && offset < start_) {
            // Behind the window: through the cache, but for what reaches into the window.
            const auto before =
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), start_ - offset));
            writeCached(offset, bytes.first(before));
            offset += before;
            bytes = bytes.subspan(before);
            continue;
        }
        if (open_ && offset > end() + kLargestGap)
            flush();
        if (!open_) {
            if (offset < fileEnd_) {
                // Over what the file holds: a rewrite, not the file's front.
                writeCached(offset, bytes);
                return;
            }
            open(offset);
        }
        // What fits is gathered before the rest makes room: the disk takes fewer, larger
        // writes faster.
        if (offset - start_ + bytes.size() > capacity_ && offset - start_ + kPage > capacity_)
            spill();
        // offset lies within a gap of the window's end, well inside the buffer after a spill;
        // should it not, the window starts again there.
        if (offset - start_ >= capacity_) {
            flush();
            continue;
        }
        const auto at = static_cast<std::size_t>(offset - start_);
        const std::size_t take = std::min(bytes.size(), capacity_ - at);
        if (at > size_)
            std::memset(buffer_.get() + size_, 0, at - size_);
        std::memcpy(buffer_.get() + at, bytes.data(), take);
        size_ = std::max(size_, at + take);
        offset += take;
        bytes = bytes.subspan(take);
    }
}

void DirectWriteWindow::open(std::uint64_t offset) {
    start_ = pageStart(offset);
    size_ = static_cast<std::size_t>(offset - start_);
    open_ = true;
    // Only bytes written through the cache can lie there: a direct write ends on a page boundary,
    // which would put the file's end past offset.
    const std::size_t known =
        fileEnd_ > start_ ? static_cast<std::size_t>(fileEnd_ - start_) : std::size_t{0};
    if (known > 0) {
        waitForWriter();
        calls_.read(start_, std::span(buffer_.get(), known));
    }
    std::memset(buffer_.get() + known, 0, size_ - known);
}

void DirectWriteWindow::spill() {
    if (size_ <= kept_)
        return;
    const std::size_t whole = (size_ - kept_) / kPage * kPage;
    if (whole == 0)
        return;
    // The kept bytes start another buffer; this one goes to the disk while that one fills.
    waitForRoom();
    std::unique_ptr<std::uint8_t, Free> next;
    {
        std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            next = std::move(spares_.back());
            spares_.pop_back();
        }
    }
    if (!next)
        next.reset(alignedBuffer(capacity_));
    std::memcpy(next.get(), buffer_.get() + whole, size_ - whole);
    std::swap(buffer_, next);
    writeBehind(std::move(next), start_, whole);
    start_ += whole;
    size_ -= whole;
    fileEnd_ = std::max(fileEnd_, start_);
}

void DirectWriteWindow::flush() {
    if (!open_)
        return;
    open_ = false;  // nothing is written twice, should a write below fail
    waitForWriter();
    const std::size_t whole = size_ / kPage * kPage;
    if (whole > 0)
        calls_.direct(start_, std::span<const std::uint8_t>(buffer_.get(), whole));
    fileEnd_ = std::max(fileEnd_, start_ + whole);
    if (size_ > whole)
        writeCached(start_ + whole,
                    std::span<const std::uint8_t>(buffer_.get() + whole, size_ - whole));
    size_ = 0;
}

void DirectWriteWindow::writeCached(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    waitForWriter();
    calls_.cached(offset, bytes);
    fileEnd_ = std::max(fileEnd_, offset + bytes.size());
}

}  // namespace velmarq::store
