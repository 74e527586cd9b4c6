#include "store/pst/buffered_sink.h"

#include <algorithm>

namespace velmarq::store {

BufferedSink::BufferedSink(std::unique_ptr<OutputSink> inner, std::size_t capacity)
    : inner_(std::move(inner)), capacity_(capacity) {
    buffer_.reserve(capacity_);
}

void BufferedSink::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const std::uint64_t end = offset + bytes.size();
    if (!buffer_.empty()) {
        if (offset >= start_ && end <= bufferEnd()) {
            std::copy(bytes.begin(), bytes.end(), buffer_.begin() + (offset - start_));
            return;
        }
        if (offset == bufferEnd() && buffer_.size() + bytes.size() <= capacity_) {
            buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
            return;
        }
        // A write that overlaps the buffer must land after it; one past it starts the next
        // buffer. One wholly before it is disjoint and may go first.
        if (offset >= bufferEnd() || end > start_)
            flush();
    }
    if (buffer_.empty() && bytes.size() < capacity_) {
        start_ = offset;
        buffer_.assign(bytes.begin(), bytes.end());
        return;
    }
    inner_->writeAt(offset, bytes);
}

void BufferedSink::flush() {
    if (buffer_.empty())
        return;
    try {
        inner_->writeAt(start_, buffer_);
    } catch (...) {
        buffer_.clear();  // a failed sink is not written to again
        throw;
    }
    buffer_.clear();
}

void BufferedSink::sync() {
    flush();
    inner_->sync();
}

void BufferedSink::commit() {
    flush();
    inner_->commit();
}

void BufferedSink::discard() noexcept {
    buffer_.clear();
    inner_->discard();
}

}  // namespace velmarq::store
