// Item times: the FILETIME range that counts as a time (before 1970 included), the conversation
// index header, and the one text form, made in the local time zone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "engine/item_time.h"

namespace velmarq::engine {
namespace {

// A FILETIME counts 100-nanosecond ticks from the start of 1601 UTC, so ten million make a second.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000ull;

// Adds in signed seconds so that times before 1970 work: -631'152'000 becomes 11'013'321'600
// seconds after 1601, then ticks. An argument below -11'644'473'600 would wrap to a huge value.
std::uint64_t ticksAt(std::int64_t unixSeconds) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond) +
                                      unixSeconds) *
           kTicksPerSecond;
}

// Sets TZ for one test and puts the old value back.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = ::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        // An unset TZ is removed again rather than set to empty, which would be a different
        // setting. tzset then makes the C library take up the restored zone.
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};

TEST(ItemTime, RangeOfTimes) {
    struct Case {
        const char* name;
        std::uint64_t fileTime;
        std::optional<std::int64_t> unixSeconds;
    };
    // The first tick of 1601 shows that seconds round down: division truncating toward zero would
    // give -11'644'473'599.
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
            // The exact ticks must survive beside the seconds, which drop the fraction.
            EXPECT_EQ(time->fileTime, c.fileTime) << c.name;
        }
    }
}

TEST(ItemTime, StoredValueNeedsEightBytes) {
    // Little-endian bytes of kUnixEpochTicks, lowest byte first.
    const std::vector<std::uint8_t> stored = {0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01};
    EXPECT_EQ(ItemTimeFromStored(stored)->fileTime, 0x019DB1DED53E8000ull);
    EXPECT_FALSE(ItemTimeFromStored(std::span(stored).first(7)));
    EXPECT_FALSE(ItemTimeFromStored(std::optional<pst::RawValue>()));
}

TEST(ItemTime, ConversationIndexHeader) {
    // Reserved byte, then the FILETIME's five high-order bytes, big-endian, then a GUID.
    const std::uint64_t fileTime = 0x01D4'5B2C'7A00'0000ull;
    std::vector<std::uint8_t> index = {0x01, 0x01, 0xD4, 0x5B, 0x2C, 0x7A};
    // 22 bytes are the reserved byte, five time bytes and a 16-byte GUID. The 0xAB filler would
    // show up in the time's three low bytes, expected to be zero, if the GUID were read into them.
    index.resize(22, 0xAB);
    const auto time = ConversationIndexTime(index);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->fileTime, fileTime);
    // Six bytes already hold the whole time, so the GUID may be absent; with five the last time
    // byte is lost.
    EXPECT_TRUE(ConversationIndexTime(std::span(index).first(6)));
    EXPECT_FALSE(ConversationIndexTime(std::span(index).first(5)));
    // Zero time bytes give FILETIME 0, which is no time.
    EXPECT_FALSE(ConversationIndexTime(std::vector<std::uint8_t>(22, 0)));
}

TEST(ItemTime, TextInLocalTime) {
    struct Case {
        const char* zone;
        std::int64_t unixSeconds;
        const char* text;
    };
    // POSIX zone strings give the hours to add to local time to reach UTC, so "XYZ-2" lies east
    // and "XYZ+5" west. 946'681'200 is 23:00 UTC on 31 December 1999. The 1601 row starts one
    // second in, because tick 0 is no time.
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
        // Scoped to one row, so TZ is put back even when the assertion below leaves the test.
        ZoneScope zone(c.zone);
        const auto time = ItemTimeFromFileTime(ticksAt(c.unixSeconds));
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(TimeText(*time), c.text) << c.zone;
    }
}

}  // namespace
}  // namespace velmarq::engine
