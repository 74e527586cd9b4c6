// Decodes the nodes a walk will ask for on worker threads, ahead of the walk and in its order, so
// that the one thread that walks (listing or writing) finds each item ready. What is held ahead is
// bounded in items and in bytes, so memory stays flat whatever the mailbox's size.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/node_decoding.h"
#include "pst/index/node_tree.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// A decoder of a worker's own: decoders keep per-read state and are never shared by threads.
using NodeDecodingFactory = std::function<std::unique_ptr<NodeDecoding>()>;

// The workers a walk may use to decode ahead; none: the walk decodes each node itself.
struct DecodeWorkers {
    NodeDecodingFactory make;
    unsigned count = 0;  // fewer than 2: no workers
};

// The bytes a decoded item holds, roughly: its records and every text and byte value in them, its
// recipients' and attachments', nested messages included.
std::uint64_t HeldBytesOf(const pst::DecodedItem& item);

class DecodeAhead {
  public:
    struct Limits {
        unsigned workers = 2;
        std::size_t items = 32;  // decoded and not yet used by the walk, at most
        std::uint64_t bytes = std::uint64_t{96} << 20;  // the next item is decoded beyond this
    };
    // Whether a node is worth decoding; called on the workers, so it must only read shared state.
    using Wanted = std::function<bool(pst::NodeIndex)>;

    DecodeAhead(const pst::NodeTree& tree, const NodeDecodingFactory& make, Wanted wanted,
                Limits limits);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The decode of the node at cursor when a worker made it (the inner value empty when the
    // node did not decode); nothing when the caller must decode it itself: a node the workers
    // passed over or went past, or one whose decode failed on a worker.
    std::optional<std::optional<pst::DecodedItem>> take(pst::NodeIndex cursor);

  private:
    struct Slot {
        bool done = false;
        bool made = false;
        std::optional<pst::DecodedItem> item;
        std::uint64_t bytes = 0;
    };
    void work(NodeDecoding& decoder);
    Slot decodeOne(NodeDecoding& decoder, pst::NodeIndex cursor) const;
    // Hands what the walk used since its last lock back to the workers; called with mutex_ held.
    void giveBack();
    // Items decoded or under way and not yet used by the walk, as of its last lock.
    std::uint64_t inWindow() const { return next_ - head_ + walkHolds_; }

    const pst::NodeTree& tree_;
    Wanted wanted_;
    Limits limits_;
    // Every node in the walk's pre-order, and each node's place in it.
    std::vector<pst::NodeIndex> order_;
    std::vector<std::uint32_t> place_;

    std::mutex mutex_;
    // Each side is woken only when the other made what it waits for: the walk when the item at
    // the head is done, a worker when the walk took one and so made room.
    std::condition_variable headDone_;
    std::condition_variable room_;
    std::deque<Slot> slots_;  // tickets head_ .. next_-1
    std::uint64_t head_ = 0;  // the first ticket not yet taken
    std::uint64_t next_ = 0;  // the next ticket a worker takes
    std::uint64_t heldBytes_ = 0;
    // Items the walk took and had not used at its last lock; they count against the room.
    std::size_t walkHolds_ = 0;
    // The walk's own: the items it took from the head in one go, the tickets it has used, and
    // what it used since its last lock, given back to the workers at the next.
    std::deque<Slot> ready_;
    std::uint64_t taken_ = 0;
    std::size_t used_ = 0;
    std::uint64_t usedBytes_ = 0;
    bool stop_ = false;
    std::vector<std::unique_ptr<NodeDecoding>> decoders_;
    std::vector<std::thread> threads_;
};

// Starts decoding ahead of a walk over tree when workers has at least two workers, each holding up
// to four items ahead; leaves ahead empty otherwise, and the walk decodes every node itself.
void StartDecodeAhead(std::optional<DecodeAhead>& ahead, const pst::NodeTree& tree,
                      const DecodeWorkers& workers, DecodeAhead::Wanted wanted);

}  // namespace velmarq::engine
