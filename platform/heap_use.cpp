#include "platform/heap_use.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmarq::platform {
namespace {

#if defined(__GLIBC__)
// Four arenas: eight decoding workers, the walk and the writers allocate side by side. On a 2 GB
// mailbox with eight workers, two arenas' locks held back the tree load: 0.27-0.32 s, against
// 0.17-0.20 s with four. The save took the same time with both; eight held more for nothing.
constexpr int kArenas = 4;
// Large buffers (attachments, runs of blocks, files being made) come and go all through a save.
// Left to glibc, those over its moving threshold are mapped and unmapped each time, and the top
// of the heap is trimmed as soon as it holds twice that: every new buffer faults in fresh zeroed
// pages, under a lock that all threads share. Fixed limits keep such buffers in the heap for
// reuse. Measured on a 0.5 GB mailbox saved as MSG files: 1.3-1.7 s against 2.1-2.3 s.
constexpr int kMappedFrom = 32 << 20;
// What the top of an arena keeps free before it is trimmed. malloc_trim cannot trim the other
// arenas' tops, so this much may stay with each of them after a job: at 64 MB a 2 GB save left
// 130-146 MB behind, at 32 MB 77-116 MB, in the same time. At 16 MB the save took 40 % longer.
constexpr int kTrimFrom = 32 << 20;
// The limit while a job is over its resident budget. Measured on a 1 GB mailbox saved as MSG and
// EML files from the window: with 4 MB throughout, the peak fell from 238-313 MB to 184-196 MB
// and the save took 10-18 % longer.
constexpr int kTightTrimFrom = 4 << 20;

// glibc trims the top of an arena other than the first only when a free of at least 64 KB reaches
// that arena and finds its top over the trim threshold; malloc_trim never does. So each worker
// leaves a block of that size from its arena, and ReturnFreeHeap frees them all with the
// threshold lowered for the moment: each free trims its own arena's top.
constexpr std::size_t kProbeBytes = 64 * 1024;
constexpr std::size_t kMaxProbes = 256;  // a bound, should a caller never return the heap

struct Probes {
    std::mutex mutex;
    std::vector<void*> blocks;
    int tightBudgets = 0;  // budgets over their limit now
    int trimFrom() const { return tightBudgets > 0 ? kTightTrimFrom : kTrimFrom; }
};
Probes& probes() {
    static Probes* all = new Probes;  // never destroyed: workers may still note at exit
    return *all;
}
#endif

}  // namespace

void KeepHeapCompact() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_ARENA_MAX, kArenas);
        mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        mallopt(M_TRIM_THRESHOLD, kTrimFrom);
    });
#endif
}

void NoteWorkerArena() {
#if defined(__GLIBC__)
    Probes& all = probes();
    std::lock_guard lock(all.mutex);
    if (all.blocks.size() >= kMaxProbes)
        return;
    if (void* block = std::malloc(kProbeBytes))
        all.blocks.push_back(block);
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
    KeepHeapCompact();  // the threshold put back below is this one
    Probes& all = probes();
    {
        std::lock_guard lock(all.mutex);
        mallopt(M_TRIM_THRESHOLD, 0);
        for (void* block : all.blocks)
            std::free(block);
        all.blocks.clear();
        mallopt(M_TRIM_THRESHOLD, all.trimFrom());
    }
    malloc_trim(0);
#endif
}

std::uint64_t ResidentBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2)
        return 0;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

namespace {

void countTightBudget([[maybe_unused]] int change) {
#if defined(__GLIBC__)
    KeepHeapCompact();
    Probes& all = probes();
    std::lock_guard lock(all.mutex);
    all.tightBudgets += change;
    mallopt(M_TRIM_THRESHOLD, all.trimFrom());
#endif
}

}  // namespace

ResidentBudget::ResidentBudget(std::uint64_t bytes) : bytes_(bytes) {}

ResidentBudget::~ResidentBudget() {
    if (tight_)
        countTightBudget(-1);
}

void ResidentBudget::check() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextCheck_)
        return;
    nextCheck_ = now + std::chrono::milliseconds(50);
    const std::uint64_t resident = ResidentBytes();
    // Loosened again only well under the budget, so that a job hovering at it does not switch
    // the heap back and forth.
    const bool over = resident > bytes_;
    const bool wellUnder = resident != 0 && resident < bytes_ / 4 * 3;
    if (!tight_ && over) {
        tight_ = true;
        countTightBudget(+1);
    } else if (tight_ && wellUnder) {
        tight_ = false;
        countTightBudget(-1);
    }
}

}  // namespace velmarq::platform
