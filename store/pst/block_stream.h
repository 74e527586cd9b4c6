// The PST writer's output in the order the writer gives it, with the costly part of each block
// (its encoding, CRC and trailer, and the copy into the file's buffer) done where the mode says:
// inline, or on a thread of its own so that the thread making the blocks only places them. The
// bytes are the same either way.
//
// In the background mode, writes are gathered into batches of a few megabytes and handed over
// whole; a few batches wait at most. A block whose bytes come with an owner (an attachment's
// contents) is not copied into the batch: the batch holds the owner, and the stream's thread
// reads the bytes where they lie. Blocks and pages that follow each other in the file, across
// the small gaps the writer leaves, are laid out in one run and reach the file as one write, on
// a third thread (WriteBehind). A failure of the output is kept and thrown on the writer's thread
// by a later call (sync and commit at the latest); the stream then takes nothing more.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "pst/ndb/layout.h"
#include "store/pst/output_sink.h"

namespace velmarq::store {

class WriteBehind;

enum class BlockEncoding : std::uint8_t { Inline, Background };

class BlockStream : public OutputSink {
  public:
    BlockStream(std::unique_ptr<OutputSink> inner, const pst::Layout& layout, BlockEncoding mode);
    ~BlockStream() override;
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // A block at ib: `data` encoded by `crypt` (the cyclic key is bid's low 32 bits), padded, and
    // closed by its trailer. data holds at most 65,535 bytes. With an owner that keeps data as it
    // is, the stream's thread reads data where it lies, holding the owner until then, and the
    // caller's thread does not copy it.
    void writeBlock(std::uint64_t ib, std::uint64_t bid, std::span<const std::uint8_t> data,
                    pst::CryptMethod crypt, std::uint16_t cbInflated,
                    const std::shared_ptr<const void>& owner = nullptr);

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void sync() override;
    void commit() override;
    void discard() noexcept override;

  private:
    struct Op {
        std::uint64_t ib = 0;
        std::uint64_t bid = 0;
        std::size_t at = 0;                  // where its bytes start in the batch
        const std::uint8_t* held = nullptr;  // else where they lie, kept by the batch's owners
        std::uint32_t size = 0;
        std::uint16_t cbInflated = 0;
        pst::CryptMethod crypt = 0;
        bool block = false;  // else written as it stands
    };
    struct Batch {
        std::vector<std::uint8_t> bytes;
        std::vector<Op> ops;
        std::vector<std::shared_ptr<const void>> owners;
        std::size_t heldBytes = 0;
        std::size_t work() const { return bytes.size() + heldBytes; }
        void clear();
    };

    // Copies bytes into the batch; with an owner, in the background mode, the batch holds the
    // owner instead and the bytes stay where they are (inline, they are laid out at once).
    void add(Op op, std::span<const std::uint8_t> bytes,
             const std::shared_ptr<const void>& owner = nullptr);
    void handOffWhenFull();
    // Lays a block out at the run's end, encoded in place: one copy of its bytes.
    void encodeIntoRun(const Op& op, std::span<std::uint8_t> data);
    // The same from bytes it may not change: copied into the run, then encoded there.
    void encodeHeldIntoRun(const Op& op);
    void writeThroughRun(const Op& op, std::span<const std::uint8_t> bytes);
    // Where size bytes at ib go at the run's end; the run is sent first when they cannot join it.
    std::uint8_t* appendToRun(std::uint64_t ib, std::uint64_t size);
    // Grows the run with zeros up to ib when size bytes there may join it.
    bool extendRunTo(std::uint64_t ib, std::uint64_t size);
    void flushRun();
    // Runs one batch's work against the inner sink; its block bytes are encoded in place.
    void apply(Batch& batch);
    // Waits until the worker has done all it was given and throws what the output threw.
    void drain();
    void handOff();
    Batch newBatch() const;
    // Holds the output's failure for the writer's thread; called with mutex_ held, or inline.
    void keep(std::exception_ptr error);
    void work();

    std::unique_ptr<OutputSink> inner_;
    const pst::Layout& layout_;
    // Consecutive output gathered for one large write; held by whichever side does the work.
    std::vector<std::uint8_t> run_;
    // inner_ in the background mode, where the run is kept across ops; else each op's bytes go
    // out before the next op.
    WriteBehind* behind_ = nullptr;
    std::size_t runSize_ = 0;
    std::uint64_t runStart_ = 0;    // file offset of run_[0]
    std::uint64_t writtenEnd_ = 0;  // the furthest end of what reached the inner sink

    Batch filling_;              // the writer's side
    std::deque<Batch> queued_;   // handed over, for the worker in this order
    std::vector<Batch> spares_;  // taken and emptied, for reuse
    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;  // the worker holds a batch
    bool stop_ = false;
    std::exception_ptr error_;
    std::atomic<bool> failed_{false};
    std::thread worker_;
};

}  // namespace velmarq::store
