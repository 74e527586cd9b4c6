/*
 * Turns stored time values into an ItemTime, which keeps the FILETIME beside its Unix seconds, and
 * prints one as local time. The readers all end in ItemTimeFromFileTime, so its range check holds
 * for each source, and a value that is too short or out of range gives no time.
 */
#include "engine/item_time.h"

#include <cstdio>
#include <ctime>

#include "pst/core/endian.h"
#include "pst/text/filetime.h"

namespace velmarq::engine {
namespace {

// 10000-01-01 00:00 UTC in FILETIME ticks: the first instant a four-digit year cannot show.
constexpr std::uint64_t kEndOfYear9999 = 2'650'467'744'000'000'000ull;

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<ItemTime> ItemTimeFromFileTime(std::uint64_t fileTime) {
    if (fileTime == 0 || fileTime >= kEndOfYear9999)
        return std::nullopt;
    return ItemTime{fileTime, pst::FileTimeToUnixTime(fileTime)};
}

std::optional<ItemTime> ItemTimeFromStored(std::span<const std::uint8_t> stored) {
    const auto fileTime = pst::readLeAt<std::uint64_t>(stored, 0);
    if (!fileTime)
        return std::nullopt;
    return ItemTimeFromFileTime(*fileTime);
}

std::optional<ItemTime> ItemTimeFromStored(const std::optional<pst::RawValue>& stored) {
    if (!stored)
        return std::nullopt;
    return ItemTimeFromStored(stored->bytes());
}

std::optional<ItemTime> ConversationIndexTime(std::span<const std::uint8_t> index) {
    if (index.size() < 6)
        return std::nullopt;
    std::uint64_t high = 0;
    // Byte 0 is skipped; bytes 1 to 5 are the top 40 bits of the FILETIME, highest byte first. 01
    // D0 00 00 00 becomes 0x01D0000000000000. The low 24 bits are left zero, so the result can be
    // up to about 1.7 seconds early.
    for (std::size_t i = 1; i < 6; ++i)
        high = (high << 8) | index[i];
    return ItemTimeFromFileTime(high << 24);
}

std::string TimeText(const ItemTime& time) {
    const auto seconds = static_cast<std::time_t>(time.unixSeconds);
    // The weekday and month index the name tables below, so they are checked along with the
    // conversion; a failure gives an empty text.
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_wday < 0 || local.tm_wday > 6 ||
        local.tm_mon < 0 || local.tm_mon > 11)
        return {};
    char text[64];
    // The day is padded to three places and so brings its own blank: "Mon Jan  5 09:03:00 2015",
    // but "Jan 15" with one blank.
    const int n =
        std::snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %lld", kWeekdays[local.tm_wday],
                      kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<long long>(local.tm_year) + 1900);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace velmarq::engine
