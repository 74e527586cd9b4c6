#include "platform/heap_use.h"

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

// glibc trims the top of an arena other than the first only when a free of at least 64 KB reaches
// that arena and finds its top over the trim threshold; malloc_trim never does. So each worker
// leaves a block of that size from its arena, and ReturnFreeHeap frees them all with the
// threshold lowered for the moment: each free trims its own arena's top.
constexpr std::size_t kProbeBytes = 64 * 1024;
constexpr std::size_t kMaxProbes = 256;  // a bound, should a caller never return the heap

struct Probes {
    std::mutex mutex;
    std::vector<void*> blocks;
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
        mallopt(M_TRIM_THRESHOLD, kTrimFrom);
    }
    malloc_trim(0);
#endif
}

}  // namespace velmarq::platform
