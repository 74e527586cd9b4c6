#include "store/model/file_time.h"

#include <gtest/gtest.h>

#include "store/model/store_error.h"

namespace velmarq::store {
namespace {

struct TimeCase {
    int year;
    unsigned month, day, hour, minute, second;
    std::uint64_t ticks;  // known FILETIME values
    const char* text;
};

TEST(FileTime, CalendarAndTicks) {
    const TimeCase cases[] = {
        {1601, 1, 1, 0, 0, 0, 0, "1601-01-01T00:00:00Z"},
        {1899, 12, 30, 0, 0, 0, 94353120000000000ull, "1899-12-30T00:00:00Z"},
        {1969, 12, 31, 23, 59, 59, 116444735990000000ull, "1969-12-31T23:59:59Z"},
        {1970, 1, 1, 0, 0, 0, 116444736000000000ull, "1970-01-01T00:00:00Z"},
        {2024, 2, 29, 12, 30, 15, 133536834150000000ull, "2024-02-29T12:30:15Z"},
    };
    for (const auto& c : cases) {
        const FileTime t = FileTime::fromUtc(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(t.ticks, c.ticks) << c.text;
        EXPECT_EQ(t.isoText(), c.text);
        EXPECT_EQ(FileTime::fromUnixSeconds(t.unixSeconds()), t) << c.text;
    }
    EXPECT_EQ(FileTime::fromUtc(1969, 12, 31, 23, 59, 59).unixSeconds(), -1);
}

TEST(FileTime, RefusesWhatIsNoDate) {
    EXPECT_THROW(FileTime::fromUtc(2023, 2, 29), StoreError);
    EXPECT_THROW(FileTime::fromUtc(2023, 1, 1, 24), StoreError);
    EXPECT_THROW(FileTime::fromUtc(1600, 12, 31, 23, 59, 59), StoreError);
    EXPECT_THROW(FileTime::fromUnixSeconds(-FileTime::kUnixEpochSeconds - 1), StoreError);
}

}  // namespace
}  // namespace velmarq::store
