#include "store/eml/gmime_library.h"

#include <gmime/gmime.h>

#include <mutex>

namespace velmarq::store::eml {

void ensureGMime() {
    static std::once_flag once;
    // Never shut down: other threads may still hold GMime objects when the process ends.
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace velmarq::store::eml
