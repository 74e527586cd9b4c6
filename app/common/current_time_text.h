// The time now as the program's logs and reports write it.
#pragma once

#include <cstdint>
#include <string>

namespace velmarq::app {

// "Wed Jan  2 02:03:55 1980" in local time, no line end; empty when the seconds since 1970 are not
// above 0 or the local time cannot be worked out.
std::string CurrentTimeTextOf(std::int64_t unixSeconds);
// The same for the clock's time now.
std::string GetCurrentTimeText();

}  // namespace velmarq::app
