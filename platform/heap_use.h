// How the process's heap behaves under many threads. glibc gives each new thread an arena of its
// own, up to eight per core, and keeps what is freed in each for later; with a dozen decoding and
// scanning threads that kept memory, never given back, outweighed what the save itself held.
#pragma once

#include <chrono>
#include <cstdint>

namespace velmarq::platform {

// Caps the arenas and keeps large buffers for reuse, once for the process; later calls do nothing.
// Call it before starting worker threads: arenas already made are kept.
void KeepHeapCompact();

// Lets ReturnFreeHeap reach the arena of the calling thread: call it on each worker thread of a
// job before the thread allocates. Costs 64 KB until the next ReturnFreeHeap.
void NoteWorkerArena();

// Hands the heap's free memory back to the system, the free tops of the workers' arenas included:
// after a job whose buffers are all gone.
void ReturnFreeHeap();

// Holds a job's resident memory near a budget. Under it, the heap keeps what is freed for reuse,
// as KeepHeapCompact sets it, which is fastest; over it, each arena gives back the free top of its
// heap once a few megabytes collect there, which costs time (fresh pages fault in) but keeps
// memory that no buffer uses from piling up in every arena. Call check() often, on one thread: it
// reads the resident size at most every 50 ms. The normal limit comes back when the budget ends.
class ResidentBudget {
  public:
    explicit ResidentBudget(std::uint64_t bytes);
    ~ResidentBudget();
    ResidentBudget(const ResidentBudget&) = delete;
    ResidentBudget& operator=(const ResidentBudget&) = delete;

    void check();
    bool tight() const { return tight_; }

  private:
    std::uint64_t bytes_;
    std::chrono::steady_clock::time_point nextCheck_{};
    bool tight_ = false;
};

// The process's resident memory in bytes; 0 when it cannot be read.
std::uint64_t ResidentBytes();

}  // namespace velmarq::platform
