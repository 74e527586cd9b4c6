#include "pst/text/filetime.h"

#include <cstdio>
#include <ctime>

#include "pst/core/endian.h"

namespace velmarq::pst {

namespace {
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

std::int64_t FileTimeToUnixTime(std::uint64_t fileTime) {
    // Unsigned subtraction wraps without undefined behaviour; the conversion to signed is modulo
    // 2^64 since C++20.
    const auto ticks = static_cast<std::int64_t>(fileTime - kUnixEpochTicks);
    std::int64_t seconds = ticks / kTicksPerSecond;
    if (ticks % kTicksPerSecond < 0)
        --seconds;
    return seconds;
}

std::optional<std::int64_t> FileTimeToUnixTime(std::span<const std::uint8_t> stored) {
    const auto fileTime = readLeAt<std::uint64_t>(stored, 0);
    if (!fileTime)
        return std::nullopt;
    return FileTimeToUnixTime(*fileTime);
}

std::string TimeText(std::int64_t unixSeconds) {
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_wday < 0 || local.tm_wday > 6 ||
        local.tm_mon < 0 || local.tm_mon > 11)
        return {};
    char text[64];
    const int n =
        std::snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %lld", kWeekdays[local.tm_wday],
                      kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<long long>(local.tm_year) + 1900);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace velmarq::pst
