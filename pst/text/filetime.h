// FILETIME values (100-ns ticks since 1601-01-01 UTC) as seconds since 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace velmarq::pst {

// floor((fileTime - 116,444,736,000,000,000) / 10,000,000), the difference taken modulo 2^64 as a
// signed number: times before 1970 are negative, rounded down; values past 2^63 ticks after 1970
// (the all-ones "no date" among them) come out before 1601, so consumers see no valid date.
std::int64_t FileTimeToUnixTime(std::uint64_t fileTime);

// The same for a FILETIME as stored (low 32 bits first); nothing when fewer than 8 bytes.
std::optional<std::int64_t> FileTimeToUnixTime(std::span<const std::uint8_t> stored);

}  // namespace velmarq::pst
