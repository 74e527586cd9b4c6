// Writes handed to threads of their own and finished on the walk's thread in the order they were
// handed out. The walk goes on to the next items while files are written; what each item tells
// the user waits in its entry until every entry before it is finished. When the walk ends early
// (a stop, a failure of the destination), what was written past that point is taken back, so
// that the save ends as a walk of one thread would have ended there.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmarq::engine {

class OrderedWork {
  public:
    virtual ~OrderedWork() = default;
    // On a writer thread; catches what it throws and keeps it for finish().
    virtual void run() noexcept = 0;
    // On the walk's thread, once every entry before it is finished. May throw: the walk ends.
    virtual void finish() = 0;
    // On the walk's thread, when the walk ended before this entry: undo what run() made.
    virtual void takeBack() noexcept = 0;
};

class OrderedWrites {
  public:
    struct Limits {
        unsigned threads = 2;
        std::size_t entries = 16;                       // unfinished, at most
        std::uint64_t bytes = std::uint64_t{96} << 20;  // held by unfinished entries
    };
    // Whether the walk is to end after the entry just finished (a stop asked for meanwhile).
    using Ended = std::function<bool()>;

    OrderedWrites(Limits limits, Ended ended);
    // Takes back what is still unfinished and joins the threads.
    ~OrderedWrites();
    OrderedWrites(const OrderedWrites&) = delete;
    OrderedWrites& operator=(const OrderedWrites&) = delete;

    // Appends an entry; with `write`, its run() goes to a writer thread, else it is ready at once
    // and never waits. An entry with a write first finishes entries from the head until it fits
    // the limits. False when the walk ended while finishing (the entry was taken back).
    bool add(std::unique_ptr<OrderedWork> work, bool write, std::uint64_t bytes);
    // The newest entry, or null when every entry is finished.
    OrderedWork* newest();
    // Finishes the entries at the head whose writes are done. False when the walk ended.
    bool finishReady();
    // Finishes every entry, waiting for the writes. False when the walk ended early (the rest
    // was taken back).
    bool finishAll();
    // Takes back every unfinished entry, newest first, once its write is done or cancelled.
    void takeBackAll();

  private:
    enum class State { Queued, Running, Done };
    struct Entry {
        std::unique_ptr<OrderedWork> work;
        std::uint64_t bytes = 0;
        State state = State::Done;
    };
    void work();
    // Finishes the head entry, waiting for its write when `wait`. False when it was not done,
    // or when the walk ended after it.
    bool finishHead(bool wait, bool& ended);

    const Limits limits_;
    const Ended ended_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Entry>> entries_;  // in walk order, head first
    std::deque<std::shared_ptr<Entry>> toRun_;    // queued for a writer thread
    std::uint64_t heldBytes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmarq::engine
