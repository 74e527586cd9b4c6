#include "store/pst/block_stream.h"

#include <algorithm>
#include <cstdlib>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {
// Large enough that a hand-over costs little against the work it carries, small enough that two
// batches weigh little.
constexpr std::size_t kBatchBytes = std::size_t{2} << 20;
// The most bytes gathered for one write to the file: more than the buffered file's own capacity,
// so that the run reaches the file without another copy.
constexpr std::size_t kRunBytes = std::size_t{4} << 20;
}  // namespace

BlockStream::BlockStream(std::unique_ptr<OutputSink> inner, const pst::Layout& layout,
                         BlockEncoding mode)
    : inner_(std::move(inner)),
      layout_(layout),
      run_(new std::uint8_t[kRunBytes]),
      keepRun_(mode == BlockEncoding::Background) {
    if (mode == BlockEncoding::Background) {
        // Reserved once: the batches are reused, and never zero-filled.
        filling_.bytes.reserve(kBatchBytes + 2 * layout.maxReadableBlock());
        working_.bytes.reserve(kBatchBytes + 2 * layout.maxReadableBlock());
        worker_ = std::thread([this] { work(); });
    }
}

BlockStream::~BlockStream() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
}

void BlockStream::writeBlock(std::uint64_t ib, std::uint64_t bid,
                             std::span<const std::uint8_t> data, pst::CryptMethod crypt,
                             std::uint16_t cbInflated) {
    if (data.size() > 0xFFFF)
        std::abort();  // the writer keeps its blocks to the layout's limit
    add({.ib = ib,
         .bid = bid,
         .size = static_cast<std::uint32_t>(data.size()),
         .cbInflated = cbInflated,
         .crypt = crypt,
         .block = true},
        data);
}

void BlockStream::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    add({.ib = offset, .size = static_cast<std::uint32_t>(bytes.size())}, bytes);
}

void BlockStream::add(const Op& op, std::span<const std::uint8_t> bytes) {
    if (failed_.load(std::memory_order_acquire))
        drain();  // throws what the output threw
    Op placed = op;
    placed.at = filling_.bytes.size();
    filling_.bytes.insert(filling_.bytes.end(), bytes.begin(), bytes.end());
    filling_.ops.push_back(placed);
    if (!worker_.joinable()) {
        // Inline: the work is done now, and a failure is thrown by the call that met it.
        try {
            apply(filling_);
        } catch (...) {
            filling_.bytes.clear();
            filling_.ops.clear();
            keep(std::current_exception());
            throw;
        }
        filling_.bytes.clear();
        filling_.ops.clear();
        return;
    }
    if (filling_.bytes.size() >= kBatchBytes)
        handOff();
}

void BlockStream::apply(Batch& batch) {
    for (const Op& op : batch.ops) {
        const auto bytes = std::span(batch.bytes).subspan(op.at, op.size);
        if (op.block)
            encodeIntoRun(op, bytes);
        else
            writeThroughRun(op, bytes);
        if (!keepRun_)
            flushRun();
    }
}

void BlockStream::encodeIntoRun(const Op& op, std::span<std::uint8_t> data) {
    const std::uint64_t span = layout_.blockSpan(op.size);
    if (runSize_ != 0 && (op.ib != runStart_ + runSize_ || runSize_ + span > kRunBytes))
        flushRun();
    if (runSize_ == 0)
        runStart_ = op.ib;
    // The batch's bytes are this thread's: they are encoded where they lie, then laid out once.
    pst::EncodePstBlock(data, op.crypt, op.bid);
    pst::encodeBlock(layout_, op.ib, op.bid, data, std::span(run_.get() + runSize_, span),
                     op.cbInflated);
    runSize_ += span;
}

void BlockStream::writeThroughRun(const Op& op, std::span<const std::uint8_t> bytes) {
    const std::uint64_t runEnd = runStart_ + runSize_;
    if (runSize_ != 0 && op.ib >= runStart_ && op.ib + bytes.size() <= runEnd) {
        // A map page of a section the run began before: it lands in the run.
        std::copy(bytes.begin(), bytes.end(), run_.get() + (op.ib - runStart_));
        return;
    }
    flushRun();  // writes reach the file in the order they were given
    inner_->writeAt(op.ib, bytes);
}

void BlockStream::flushRun() {
    if (runSize_ == 0)
        return;
    const std::size_t size = runSize_;
    runSize_ = 0;  // a failed output is not written to again
    inner_->writeAt(runStart_, std::span(run_.get(), size));
}

void BlockStream::handOff() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    if (error_)
        std::rethrow_exception(error_);
    std::swap(filling_, working_);
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
}

void BlockStream::drain() {
    std::unique_lock lock(mutex_);
    if (worker_.joinable()) {
        if (!filling_.ops.empty() && !error_) {
            lock.unlock();
            handOff();
            lock.lock();
        }
        changed_.wait(lock, [&] { return !busy_; });
    }
    if (error_)
        std::rethrow_exception(error_);
    // The worker is idle: its run is this thread's to send.
    try {
        flushRun();
    } catch (...) {
        keep(std::current_exception());
        throw;
    }
}

void BlockStream::keep(std::exception_ptr error) {
    error_ = std::move(error);
    failed_.store(true, std::memory_order_release);
}

void BlockStream::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return busy_ || stop_; });
        if (stop_)
            return;
        lock.unlock();
        std::exception_ptr error;
        try {
            apply(working_);
        } catch (...) {
            error = std::current_exception();
        }
        working_.bytes.clear();
        working_.ops.clear();
        lock.lock();
        if (error)
            keep(error);
        busy_ = false;
        changed_.notify_all();
    }
}

void BlockStream::sync() {
    drain();
    inner_->sync();
}

void BlockStream::commit() {
    drain();
    inner_->commit();
}

void BlockStream::discard() noexcept {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    filling_.bytes.clear();
    filling_.ops.clear();
    runSize_ = 0;
    inner_->discard();
}

}  // namespace velmarq::store
