// What a job shares with the window while it runs: the stop request and the counters, atomics
// because the window reads and writes them from its own thread. Everything else a job needs is
// copied into its options when it starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace velmarq::engine {

struct JobCounters {
    // The window's per-kind counters; distribution lists count with contacts.
    std::atomic<std::uint64_t> mails{0}, appointments{0}, contacts{0}, journals{0}, notes{0},
        tasks{0};
    std::atomic<std::uint64_t> folders{0};      // folders announced
    std::atomic<std::uint64_t> itemsListed{0};  // items handed to a list builder
    std::atomic<std::uint64_t> failed{0};       // item nodes that could not be decoded
    // The load's progress: the index's nodes, and those it has gone past (all of them once it has
    // walked to the end).
    std::atomic<std::uint64_t> nodesToWalk{0}, nodesWalked{0};
};

struct JobControl {
    std::atomic<bool> stopRequested{false};
    JobCounters counters;
    // Set when a load ends, stopped or not.
    std::atomic<bool> workerBusy{false};
    std::atomic<bool> repairComplete{false};
    std::atomic<bool> recoveredTreeReady{false};
    // Why a read of the source failed, in the system's words; written by the job before it
    // ends, read only once it has.
    std::string sourceReadFailure;

    bool stopping() const { return stopRequested.load(std::memory_order_relaxed); }
    void requestStop() { stopRequested.store(true, std::memory_order_relaxed); }
};

}  // namespace velmarq::engine
