/*
 * Runs file writes on several threads while the walk's thread finishes them strictly in walk
 * order. add() queues an entry both in entries_, which keeps the order, and in toRun_, from which
 * a thread picks it; finishHead() then waits for or polls the head's Done state. One mutex guards
 * both queues, the states and the byte count, but run(), finish() and takeBack() are called
 * without it. A failure or a stop empties the queues through takeBackAll().
 */
#include "engine/save/ordered_writes.h"

#include <algorithm>

#include "platform/heap_use.h"

namespace velmarq::engine {

OrderedWrites::OrderedWrites(Limits limits, Ended ended)
    : limits_(limits), ended_(std::move(ended)) {
    // At least one thread, since a queued write that nobody runs would leave finishHead() waiting
    // forever.
    const unsigned threads = std::max(1u, limits_.threads);
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

OrderedWrites::~OrderedWrites() {
    takeBackAll();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void OrderedWrites::work() {
    platform::NoteWorkerArena();
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !toRun_.empty(); });
            // Tested instead of stopping_, so a thread leaves only once the queue is drained.
            if (toRun_.empty())
                return;
            entry = std::move(toRun_.front());
            toRun_.pop_front();
            entry->state = State::Running;
        }
        entry->work->run();
        {
            std::lock_guard lock(mutex_);
            entry->state = State::Done;
        }
        done_.notify_all();
    }
}

bool OrderedWrites::add(std::unique_ptr<OrderedWork> work, bool write, std::uint64_t bytes) {
    // An entry without a write holds nothing and never waits for room.
    while (write) {
        {
            std::lock_guard lock(mutex_);
            // An empty queue admits a write of any size, or one above the byte limit would loop
            // here forever. With a limit of 96 MiB, 60 held and 50 coming, the head is finished
            // first.
            if (entries_.empty() ||
                (entries_.size() < limits_.entries && heldBytes_ + bytes <= limits_.bytes))
                break;
        }
        bool ended = false;
        finishHead(true, ended);
        if (ended) {
            // The new work is not in entries_ yet, so takeBackAll() has not reached it.
            work->takeBack();
            return false;
        }
    }
    auto entry = std::make_shared<Entry>();
    entry->work = std::move(work);
    entry->bytes = write ? bytes : 0;
    entry->state = write ? State::Queued : State::Done;
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        heldBytes_ += entry->bytes;
        if (write)
            toRun_.push_back(entry);
    }
    if (write)
        queued_.notify_one();
    return true;
}

OrderedWork* OrderedWrites::newest() {
    std::lock_guard lock(mutex_);
    return entries_.empty() ? nullptr : entries_.back()->work.get();
}

bool OrderedWrites::finishHead(bool wait, bool& ended) {
    std::shared_ptr<Entry> head;
    {
        std::unique_lock lock(mutex_);
        if (entries_.empty())
            return false;
        head = entries_.front();
        if (head->state != State::Done) {
            if (!wait)
                return false;
            done_.wait(lock, [&] { return head->state == State::Done; });
        }
        // Popped before finish(), so that a failure or stop takes back only the entries after this
        // one.
        entries_.pop_front();
        heldBytes_ -= head->bytes;
    }
    try {
        head->work->finish();
    } catch (...) {
        // The walk ends at this entry's failure: nothing after it was written.
        takeBackAll();
        throw;
    }
    if (ended_ && ended_()) {
        ended = true;
        takeBackAll();
        return false;
    }
    return true;
}

bool OrderedWrites::finishReady() {
    bool ended = false;
    while (finishHead(false, ended)) {
    }
    return !ended;
}

bool OrderedWrites::finishAll() {
    bool ended = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (entries_.empty())
                return true;
        }
        finishHead(true, ended);
        if (ended)
            return false;
    }
}

void OrderedWrites::takeBackAll() {
    std::deque<std::shared_ptr<Entry>> rest;
    {
        std::unique_lock lock(mutex_);
        rest.swap(entries_);
        heldBytes_ = 0;
        // Writes no thread began are never begun.
        for (const std::shared_ptr<Entry>& entry : toRun_)
            entry->state = State::Done;
        toRun_.clear();
        // Writes already running cannot be cancelled; takeBack() must not undo a file still being
        // made.
        done_.wait(lock, [&] {
            return std::all_of(rest.begin(), rest.end(),
                               [](const auto& entry) { return entry->state == State::Done; });
        });
    }
    // Newest first, so that files are gone before the older entry that made their folder checks
    // whether it is empty.
    for (auto it = rest.rbegin(); it != rest.rend(); ++it)
        (*it)->work->takeBack();
}

}  // namespace velmarq::engine
