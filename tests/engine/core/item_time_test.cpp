// Item times: the FILETIME range that counts as a time (before 1970 included), the conversation
// index header, and the one text form, made in the local time zone.
#include <gtest/gtest.h>

#include "engine/core/item_time.h"
#include "tests/engine/save/env_scope.h"

namespace velmarq::engine {
namespace {

using test::EnvScope;

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;

std::uint64_t ticksAt(std::int64_t unixSeconds) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond) +
                                      unixSeconds) *
           kTicksPerSecond;
}

TEST(ItemTime, RangeOfTimes) {
    struct Case {
        const char* name;
        std::uint64_t fileTime;
        std::optional<std::int64_t> unixSeconds;
    };
    const Case cases[] = {
        {"zero is no time", 0, std::nullopt},
        {"first tick of 1601", 1, -11'644'473'600},
        {"1950 is kept", ticksAt(-631'152'000), -631'152'000},
        {"epoch", kUnixEpochTicks, 0},
        {"last second of 9999", ticksAt(253'402'300'799), 253'402'300'799},
        {"year 10000 is none", ticksAt(253'402'300'800), std::nullopt},
        {"all ones is none", ~std::uint64_t{0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto time = ItemTimeFromFileTime(c.fileTime);
        ASSERT_EQ(time.has_value(), c.unixSeconds.has_value()) << c.name;
        if (time) {
            EXPECT_EQ(time->unixSeconds, *c.unixSeconds) << c.name;
            EXPECT_EQ(time->fileTime, c.fileTime) << c.name;
        }
    }
}

TEST(ItemTime, StoredValueNeedsEightBytes) {
    const std::vector<std::uint8_t> stored = {0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01};
    EXPECT_EQ(ItemTimeFromStored(stored)->fileTime, 0x019DB1DED53E8000ull);
    EXPECT_FALSE(ItemTimeFromStored(std::span(stored).first(7)));
    EXPECT_FALSE(ItemTimeFromStored(std::optional<pst::RawValue>()));
}

TEST(ItemTime, ConversationIndexHeader) {
    // The header of a real mail: the FILETIME's six high-order bytes, big-endian, then a GUID.
    // pffexport shows this index's time as Jun 21, 2011 23:44:20.9952768 UTC.
    std::vector<std::uint8_t> index = {0x01, 0xCC, 0x30, 0x6D, 0x24, 0x91};
    index.resize(22, 0xAB);
    const auto time = ConversationIndexTime(index);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->fileTime, 0x01CC'306D'2491'0000ull);
    EXPECT_EQ(time->unixSeconds, 1'308'699'860);
    EXPECT_TRUE(ConversationIndexTime(std::span(index).first(6)));
    EXPECT_FALSE(ConversationIndexTime(std::span(index).first(5)));
    EXPECT_FALSE(ConversationIndexTime(std::vector<std::uint8_t>(22, 0)));
}

TEST(ItemTime, TextInLocalTime) {
    struct Case {
        const char* zone;
        std::int64_t unixSeconds;
        const char* text;
    };
    const Case cases[] = {
        {"UTC0", 0, "Thu Jan  1 00:00:00 1970"},
        {"UTC0", -631'152'000, "Sun Jan  1 00:00:00 1950"},
        {"UTC0", -11'644'473'599, "Mon Jan  1 00:00:01 1601"},
        {"UTC0", 253'402'300'799, "Fri Dec 31 23:59:59 9999"},
        // Two hours east of UTC: the last hour of 1999 is already 2000 there.
        {"XYZ-2", 946'681'200, "Sat Jan  1 01:00:00 2000"},
        {"XYZ+5", 946'681'200, "Fri Dec 31 18:00:00 1999"},
    };
    for (const Case& c : cases) {
        EnvScope zone("TZ", c.zone);
        const auto time = ItemTimeFromFileTime(ticksAt(c.unixSeconds));
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(TimeText(*time), c.text) << c.zone;
    }
}

}  // namespace
}  // namespace velmarq::engine
