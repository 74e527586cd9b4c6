#include "store/model/file_time.h"

#include <chrono>
#include <cstdio>

#include "store/model/store_error.h"

namespace velmarq::store {

FileTime FileTime::fromUnixSeconds(std::int64_t seconds) {
    // The largest FILETIME is far beyond any int64 second count less the epoch offset.
    if (seconds < -kUnixEpochSeconds ||
        seconds > static_cast<std::int64_t>(UINT64_MAX / kTicksPerSecond) - kUnixEpochSeconds)
        throw StoreError(StoreErrorCode::InvalidArgument,
                         "time outside the FILETIME range: " + std::to_string(seconds));
    return FileTime{static_cast<std::uint64_t>(seconds + kUnixEpochSeconds) * kTicksPerSecond};
}

FileTime FileTime::fromUtc(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                           unsigned second) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{day}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        throw StoreError(StoreErrorCode::InvalidArgument, "no such date or time");
    const auto days = sys_days{date}.time_since_epoch().count();
    return fromUnixSeconds(std::int64_t{days} * 86400 + hour * 3600 + minute * 60 + second);
}

std::int64_t FileTime::unixSeconds() const {
    return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds;
}

std::string FileTime::isoText() const {
    using namespace std::chrono;
    const std::int64_t seconds = unixSeconds();
    const sys_days day{floor<days>(sys_seconds{std::chrono::seconds{seconds}})};
    const year_month_day date{day};
    const std::int64_t inDay = seconds - std::int64_t{day.time_since_epoch().count()} * 86400;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(inDay / 3600),
                  int(inDay / 60 % 60), int(inDay % 60));
    return buffer;
}

}  // namespace velmarq::store
