// FILETIME values (100-ns ticks since 1601-01-01 UTC) as seconds since 1970, and the one text form
// in which every view and file shows a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmarq::pst {

// floor((fileTime - 116,444,736,000,000,000) / 10,000,000), the difference taken modulo 2^64 as a
// signed number: times before 1970 are negative, rounded down; values past 2^63 ticks after 1970
// (the all-ones "no date" among them) come out before 1601, so consumers see no valid date.
std::int64_t FileTimeToUnixTime(std::uint64_t fileTime);

// The same for a FILETIME as stored (low 32 bits first); nothing when fewer than 8 bytes.
std::optional<std::int64_t> FileTimeToUnixTime(std::span<const std::uint8_t> stored);

// 10000-01-01 00:00 UTC in FILETIME ticks: the first instant a four-digit year cannot show. A
// FILETIME of 0 or from here on is no time.
inline constexpr std::uint64_t kFileTimeYear10000 = 2'650'467'744'000'000'000ull;

// "Wed Jan  7 09:05:03 1998": the instant in the system's local time zone, English names, no line
// end. Empty when the local time cannot be worked out.
std::string TimeText(std::int64_t unixSeconds);

}  // namespace velmarq::pst
