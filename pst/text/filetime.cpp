#include "pst/text/filetime.h"

#include "pst/core/endian.h"

namespace velmarq::pst {

namespace {
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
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

}  // namespace velmarq::pst
