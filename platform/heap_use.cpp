#include "platform/heap_use.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmarq::platform {
namespace {

#if defined(__GLIBC__)
// Four arenas: eight decoding workers, the walk and the writers allocate side by side, and each
// arena keeps its own free memory. Measured with eight workers: at 2 arenas their locks held back
// the decoding (tree load of 2 GB 0.27 s, save 2.6 s, 0.5 GB as MSG 1.5 s), at 4 those took
// 0.16 s, 2.3-2.5 s and 1.3-1.4 s for 15-50 MB more at the peak; 8 were no faster and held
// 70 MB more.
constexpr int kArenas = 4;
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
