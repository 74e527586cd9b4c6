// The preview dialogs' texts of dates, status, percentage and duration, case by case.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/scoped_time_zone.h"
#include "ui/previews/preview_texts.h"

namespace velmarq::ui {
namespace {

using namespace std::chrono;

// The FILETIME of that UTC moment.
engine::FileTime At(sys_seconds moment) {
    // A FILETIME counts steps of 100 nanoseconds from 1601-01-01 UTC. This is the number of
    // seconds from then to 1970: 134,774 days of 86,400 seconds.
    constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;
    // The offset is added while the sum is still signed, so moments before 1970 work too:
    // 1960-07-01 is -299,894,400 seconds and becomes 11,344,579,200 before the cast to unsigned.
    return static_cast<engine::FileTime>(moment.time_since_epoch().count() + kUnixEpochSeconds) *
           10'000'000u;
}

struct InstantCase {
    const char* zone;
    sys_seconds moment;
    const char* shown;
};

TEST(PreviewTextsTest, InstantsAreShownInLocalTimeWithTheirMarker) {
    // 05:06:07 UTC is 14:06 in Tokyo (+9) and 21:06 of the day before in Los Angeles (-8). The
    // seconds are dropped, not rounded.
    const sys_seconds march = sys_days{2021y / March / 4} + 5h + 6min + 7s;
    for (const InstantCase& c : {
             InstantCase{"UTC", march, "03/04/2021 05:06 AM"},
             InstantCase{"Asia/Tokyo", march, "03/04/2021 02:06 PM"},
             InstantCase{"America/Los_Angeles", march, "03/03/2021 09:06 PM"},
             InstantCase{"UTC", sys_days{2021y / March / 4} + 12h, "03/04/2021 12:00 PM"},
             InstantCase{"UTC", sys_days{2021y / March / 4} + 5min, "03/04/2021 12:05 AM"},
             InstantCase{"UTC", sys_days{1960y / July / 1}, "07/01/1960 12:00 AM"},
         }) {
        // The zone must be in force before the text is made, and it lasts for this one round.
        testing::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(PreviewDateTimeText(At(c.moment)).toStdString(), c.shown) << c.zone;
    }
    EXPECT_TRUE(PreviewDateTimeText(std::nullopt).isEmpty());
}

TEST(PreviewTextsTest, TaskDatesAreTheStoredDateInEveryZone) {
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles", "America/Sao_Paulo"}) {
        testing::ScopedTimeZone scope(zone);
        // Midnight would slip to April 27 in Los Angeles if it were converted to local time, and
        // 23:00 below would become April 29 in Tokyo.
        EXPECT_EQ(TaskDateText(At(sys_days{2021y / April / 28})).toStdString(), "04/28/2021");
        // Its time of day does not move the date.
        EXPECT_EQ(TaskDateText(At(sys_days{2021y / April / 28} + 23h)).toStdString(), "04/28/2021");
    }
    // Exactly midnight of 4501-01-01 stands for no date; one minute later is an ordinary date
    // again.
    EXPECT_TRUE(TaskDateText(At(sys_days{4501y / January / 1})).isEmpty());
    EXPECT_EQ(TaskDateText(At(sys_days{4501y / January / 1} + 1min)).toStdString(), "01/01/4501");
    EXPECT_TRUE(TaskDateText(std::nullopt).isEmpty());
}

TEST(PreviewTextsTest, StatusTexts) {
    // Values outside 0 to 4 fall back to "Not Started".
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Not Started"}, {1, "In Progress"}, {2, "Completed"},   {3, "Waiting on someone else"},
        {4, "Deferred"},    {5, "Not Started"}, {-1, "Not Started"}};
    for (const auto& [status, shown] : cases)
        EXPECT_EQ(TaskStatusText(status).toStdString(), shown) << status;
}

TEST(PreviewTextsTest, PercentagesInQuarterSteps) {
    // The steps change at 10, 35, 60 and 85, so 34 still gives "25 %" and 35 gives "50 %". A
    // missing or negative value gives no text.
    const std::pair<std::optional<std::int32_t>, const char*> cases[] = {
        {std::nullopt, ""}, {-5, ""},     {0, "0 %"},    {9, "0 %"},
        {10, "25 %"},       {34, "25 %"}, {35, "50 %"},  {59, "50 %"},
        {60, "75 %"},       {84, "75 %"}, {85, "100 %"}, {100, "100 %"}};
    for (const auto& [percent, shown] : cases)
        EXPECT_EQ(TaskPercentText(percent).toStdString(), shown) << percent.value_or(-99);
}

TEST(PreviewTextsTest, DurationsInTheirLargestUnit) {
    // The unit changes at 60, 1440 and 10080 minutes, and the division rounds down: 119 minutes is
    // "1 hour" and 10079 is "6 days". Zero and negative durations give no text.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, ""},           {-1, ""},          {1, "1 minutes"}, {59, "59 minutes"},
        {60, "1 hour"},    {119, "1 hour"},   {150, "2 hours"}, {1439, "23 hours"},
        {1440, "1 day"},   {4320, "3 days"},  {7200, "5 days"}, {10079, "6 days"},
        {10080, "1 week"}, {30240, "3 weeks"}};
    for (const auto& [minutes, shown] : cases)
        EXPECT_EQ(JournalDurationText(minutes).toStdString(), shown) << minutes;
}

}  // namespace
}  // namespace velmarq::ui
