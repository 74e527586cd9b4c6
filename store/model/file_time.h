// FILETIME: 100-nanosecond intervals since 1601-01-01 00:00 UTC. Dates before 1970 are ordinary
// values here; nothing in the model drops them.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace velmarq::store {

struct FileTime {
    std::uint64_t ticks = 0;

    static constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601 to 1970

    // Throws StoreError (InvalidArgument) for an instant before 1601 or a calendar date that
    // does not exist.
    static FileTime fromUnixSeconds(std::int64_t seconds);
    static FileTime fromUtc(int year, unsigned month, unsigned day, unsigned hour = 0,
                            unsigned minute = 0, unsigned second = 0);

    // Whole seconds, rounded towards the past.
    std::int64_t unixSeconds() const;
    // "1969-07-20T20:17:40Z"; fractions of a second are not shown.
    std::string isoText() const;

    auto operator<=>(const FileTime&) const = default;
};

}  // namespace velmarq::store
