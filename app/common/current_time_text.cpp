/*
 * Turns seconds since 1970 into text through pst::TimeText; a failed std::time gives -1 and so an
 * empty text.
 */
#include "app/common/current_time_text.h"

#include <ctime>

#include "pst/text/filetime.h"

namespace velmarq::app {

std::string CurrentTimeTextOf(std::int64_t unixSeconds) {
    return unixSeconds > 0 ? pst::TimeText(unixSeconds) : std::string();
}

std::string GetCurrentTimeText() {
    return CurrentTimeTextOf(static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace velmarq::app
