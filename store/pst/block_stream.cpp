#include "store/pst/block_stream.h"

#include <algorithm>
#include <cstdlib>

#include "pst/ndb/block_trailer.h"
#include "pst/ndb/crypt.h"
#include "store/pst/write_behind.h"
#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {
// Large enough that a hand-over costs little against the work it carries, small enough that two
// batches weigh little.
constexpr std::size_t kBatchBytes = std::size_t{2} << 20;
// Batches waiting for the worker: a burst of large attachments is taken without waiting.
constexpr std::size_t kQueuedBatches = 4;
// The most bytes gathered for one write to the file: more than the buffered file's own capacity,
// so that the run reaches the file without another copy.
constexpr std::size_t kRunBytes = std::size_t{4} << 20;
// The widest gap between two blocks that a run spans: a section's maps, or a section's end.
constexpr std::uint64_t kLargestGap = 64 * 1024;
}  // namespace

BlockStream::BlockStream(std::unique_ptr<OutputSink> inner, const pst::Layout& layout,
                         BlockEncoding mode)
    : layout_(layout) {
    if (mode == BlockEncoding::Inline) {
        inner_ = std::move(inner);
        run_.resize(kRunBytes);
    } else {
        // The file's writes go on behind the encoding: a third stage of the pipeline.
        auto behind = std::make_unique<WriteBehind>(std::move(inner), kRunBytes);
        behind_ = behind.get();
        run_ = behind_->spare();
        inner_ = std::move(behind);
        filling_ = newBatch();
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
                             std::uint16_t cbInflated, const std::shared_ptr<const void>& owner) {
    if (data.size() > 0xFFFF)
        std::abort();  // the writer keeps its blocks to the layout's limit
    add({.ib = ib,
         .bid = bid,
         .size = static_cast<std::uint32_t>(data.size()),
         .cbInflated = cbInflated,
         .crypt = crypt,
         .block = true},
        data, owner);
}

void BlockStream::Batch::clear() {
    bytes.clear();
    ops.clear();
    owners.clear();  // the owners' bytes may go: all of them are laid out
    heldBytes = 0;
}

void BlockStream::handOffWhenFull() {
    // Held bytes count as copied ones: a batch carries as much work either way, and the owners
    // the walk hands over are let go as soon.
    if (filling_.work() >= kBatchBytes)
        handOff();
}

void BlockStream::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    add({.ib = offset, .size = static_cast<std::uint32_t>(bytes.size())}, bytes);
}

void BlockStream::add(Op op, std::span<const std::uint8_t> bytes,
                      const std::shared_ptr<const void>& owner) {
    if (failed_.load(std::memory_order_acquire) || (behind_ != nullptr && behind_->failed()))
        drain();  // throws what the output threw
    if (owner && worker_.joinable()) {
        // Read where they lie on the stream's thread. A value's blocks come one after another
        // from one owner: it is kept once for them all.
        op.held = bytes.data();
        if (filling_.owners.empty() || filling_.owners.back() != owner)
            filling_.owners.push_back(owner);
        filling_.heldBytes += bytes.size();
        filling_.ops.push_back(op);
        handOffWhenFull();
        return;
    }
    op.at = filling_.bytes.size();
    filling_.bytes.insert(filling_.bytes.end(), bytes.begin(), bytes.end());
    filling_.ops.push_back(op);
    if (!worker_.joinable()) {
        // Inline: the work is done now, and a failure is thrown by the call that met it.
        try {
            apply(filling_);
        } catch (...) {
            filling_.clear();
            keep(std::current_exception());
            throw;
        }
        filling_.clear();
        return;
    }
    handOffWhenFull();
}

void BlockStream::apply(Batch& batch) {
    for (const Op& op : batch.ops) {
        if (op.held != nullptr)
            encodeHeldIntoRun(op);
        else if (op.block)
            encodeIntoRun(op, std::span(batch.bytes).subspan(op.at, op.size));
        else
            writeThroughRun(op, std::span(batch.bytes).subspan(op.at, op.size));
        if (behind_ == nullptr)
            flushRun();
    }
}

void BlockStream::encodeIntoRun(const Op& op, std::span<std::uint8_t> data) {
    const std::uint64_t span = layout_.blockSpan(op.size);
    std::uint8_t* at = appendToRun(op.ib, span);
    // The batch's bytes are this thread's: they are encoded where they lie, then laid out once.
    pst::EncodePstBlock(data, op.crypt, op.bid);
    pst::encodeBlock(layout_, op.ib, op.bid, data, std::span(at, span), op.cbInflated);
}

void BlockStream::encodeHeldIntoRun(const Op& op) {
    const std::uint64_t span = layout_.blockSpan(op.size);
    const auto out = std::span(appendToRun(op.ib, span), span);
    std::copy_n(op.held, op.size, out.begin());
    pst::EncodePstBlock(out.first(op.size), op.crypt, op.bid);
    pst::encodeBlockInPlace(layout_, op.ib, op.bid, op.size, out, op.cbInflated);
}

void BlockStream::writeThroughRun(const Op& op, std::span<const std::uint8_t> bytes) {
    const std::uint64_t runEnd = runStart_ + runSize_;
    if (runSize_ != 0 && op.ib >= runStart_ && op.ib + bytes.size() <= runEnd) {
        // A map page of a section the run began before: it lands in the run.
        std::copy(bytes.begin(), bytes.end(), run_.data() + (op.ib - runStart_));
        return;
    }
    if (behind_ != nullptr && bytes.size() <= kLargestGap) {
        // A page placed among the blocks (a tree's page) joins the run as a block does.
        std::copy(bytes.begin(), bytes.end(), appendToRun(op.ib, bytes.size()));
        return;
    }
    flushRun();  // writes reach the file in the order they were given
    inner_->writeAt(op.ib, bytes);
    writtenEnd_ = std::max<std::uint64_t>(writtenEnd_, op.ib + bytes.size());
}

std::uint8_t* BlockStream::appendToRun(std::uint64_t ib, std::uint64_t size) {
    if (runSize_ != 0 && !extendRunTo(ib, size))
        flushRun();
    if (runSize_ == 0) {
        // A run that starts where the last write ended, across the gap, reaches the file as one
        // stream: the maps of the section it starts in land in it when the section is left.
        runStart_ = ib;
        if (behind_ != nullptr && writtenEnd_ < ib && ib - writtenEnd_ <= kLargestGap)
            runStart_ = writtenEnd_;
        std::fill_n(run_.data(), ib - runStart_, std::uint8_t{0});
        runSize_ = static_cast<std::size_t>(ib - runStart_);
    }
    std::uint8_t* at = run_.data() + runSize_;
    runSize_ += static_cast<std::size_t>(size);
    return at;
}

bool BlockStream::extendRunTo(std::uint64_t ib, std::uint64_t size) {
    const std::uint64_t runEnd = runStart_ + runSize_;
    if (ib < runEnd || ib - runEnd > kLargestGap || ib - runStart_ + size > kRunBytes)
        return false;
    // A gap the writer skipped (the map pages at a section's start, the rest of a section too
    // short for the next block) is written as zeros, what the file holds there until its page
    // is written, later, over them. Nothing written so far may lie in it.
    if (writtenEnd_ > runEnd)
        return false;
    std::fill_n(run_.data() + runSize_, ib - runEnd, std::uint8_t{0});
    runSize_ = static_cast<std::size_t>(ib - runStart_);
    return true;
}

void BlockStream::flushRun() {
    if (runSize_ == 0)
        return;
    const std::size_t size = runSize_;
    runSize_ = 0;  // a failed output is not written to again
    if (behind_ != nullptr) {
        behind_->writeOwned(runStart_, std::move(run_), size);
        run_ = behind_->spare();
    } else {
        inner_->writeAt(runStart_, std::span(run_.data(), size));
    }
    writtenEnd_ = std::max<std::uint64_t>(writtenEnd_, runStart_ + size);
}

BlockStream::Batch BlockStream::newBatch() const {
    // Reserved once: the batches are reused, and never zero-filled.
    Batch batch;
    batch.bytes.reserve(kBatchBytes + 2 * layout_.maxReadableBlock());
    return batch;
}

void BlockStream::handOff() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ || queued_.size() < kQueuedBatches; });
    if (error_)
        std::rethrow_exception(error_);
    queued_.push_back(std::move(filling_));
    if (spares_.empty()) {
        filling_ = newBatch();
    } else {
        filling_ = std::move(spares_.back());
        spares_.pop_back();
    }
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
        changed_.wait(lock, [&] { return error_ || (queued_.empty() && !busy_); });
    }
    if (error_)
        std::rethrow_exception(error_);
    // The worker is idle: its run is this thread's to send.
    try {
        flushRun();
        if (behind_ != nullptr)
            behind_->check();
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
        changed_.wait(lock, [&] { return !queued_.empty() || stop_; });
        if (stop_)
            return;
        Batch batch = std::move(queued_.front());
        queued_.pop_front();
        busy_ = true;
        lock.unlock();
        std::exception_ptr error;
        try {
            apply(batch);
        } catch (...) {
            error = std::current_exception();
        }
        batch.clear();
        lock.lock();
        spares_.push_back(std::move(batch));
        if (error) {
            keep(error);
            queued_.clear();  // a failed output is not written to again
        }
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
    filling_.clear();
    queued_.clear();
    runSize_ = 0;
    inner_->discard();
}

}  // namespace velmarq::store
