#include "platform/heap_use.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmarq::platform {
namespace {

#if defined(__GLIBC__)
// Two arenas: the walk and the workers still allocate side by side. Measured on a 2 GB save with
// eight workers, 2, 4 and 64 arenas took the same CPU time within the noise, while each arena
// kept its own free memory (about 100 MB more at 4, 200 MB more at 64).
constexpr int kArenas = 2;
// Large buffers (attachments, runs of blocks, files being made) come and go all through a save.
// Left to glibc, those over its moving threshold are mapped and unmapped each time, and the top
// of the heap is trimmed as soon as it holds twice that: every new buffer faults in fresh zeroed
// pages, under a lock that all threads share. Fixed limits keep such buffers in the heap for
// reuse; ReturnFreeHeap hands it all back once the job ends. Measured on a 0.5 GB mailbox saved
// as MSG files: 1.7-2.1 s against 2.3 s, with the peak about the same.
constexpr int kMappedFrom = 32 << 20;
constexpr int kTrimFrom = 64 << 20;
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

void ReturnFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace velmarq::platform
