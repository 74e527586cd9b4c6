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
#endif

}  // namespace

void KeepHeapCompact() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_ARENA_MAX, kArenas); });
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace velmarq::platform
