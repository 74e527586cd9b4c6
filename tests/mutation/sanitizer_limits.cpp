// Memory bounds for the mutation test under AddressSanitizer. A parser that allocates what a
// damaged length asks for must fail here rather than take the machine; a process limit (ulimit)
// cannot do it, since the sanitizer reserves terabytes of address space at start.
#include "tests/support/sanitizer.h"

#if VELMARQ_ASAN
#include <sanitizer/asan_interface.h>

// Options in ASAN_OPTIONS come after these and win.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=2048:max_allocation_size_mb=256:allocator_may_return_null=1";
}
#endif
