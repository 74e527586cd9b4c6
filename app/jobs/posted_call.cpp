/*
 * Holds the one mutex that all posted calls share, created on first use.
 */
#include "app/jobs/posted_call.h"

namespace velmarq::app {

std::mutex& PostedCallMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace velmarq::app
