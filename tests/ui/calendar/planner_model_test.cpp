#include "ui/calendar/planner_model.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

#include "tests/engine/save/env_scope.h"

namespace velmarq::ui {
namespace {

using engine::test::EnvScope;

constexpr const char* kLosAngeles = "PST8PDT,M3.2.0,M11.1.0";
constexpr const char* kSaoPaulo = "<-03>3";
constexpr const char* kTokyo = "JST-9";

QDate Mar(int day) {
    return QDate(2024, 3, day);
}

// A stored time of a UTC wall-clock time.
engine::FileTime Utc(int year, int month, int day, int hour = 0, int minute = 0) {
    const QDateTime time(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    return static_cast<engine::FileTime>(time.toMSecsSinceEpoch() * 10'000 +
                                         116'444'736'000'000'000);
}

CAppointment Made(std::optional<engine::FileTime> start, std::optional<engine::FileTime> end) {
    engine::RecoveredCalendarItem record;
    record.strSubject = "s";
    record.dtStart = start;
    record.dtEnd = end;
    auto made = MakeAppointment(record, {});
    EXPECT_TRUE(made.has_value());
    return made.value_or(CAppointment{});
}

TEST(PlannerRules, IntervalPicksTheLayout) {
    struct Case {
        QDate first, last;
        Qt::DayOfWeek firstDay;
        PlannerLayout expected;
    };
    const Case cases[] = {
        {Mar(13), Mar(13), Qt::Monday, {kPlannerDay, {Mar(13), Mar(13)}}},
        {Mar(12), Mar(14), Qt::Monday, {kPlannerDay, {Mar(12), Mar(14)}}},
        {Mar(11), Mar(15), Qt::Monday, {kPlannerDay, {Mar(11), Mar(15)}}},
        {Mar(11), Mar(17), Qt::Monday, {kPlannerWeek, {Mar(11), Mar(17)}}},
        {Mar(10), Mar(16), Qt::Monday, {kPlannerDay, {Mar(10), Mar(16)}}},
        {Mar(10), Mar(16), Qt::Sunday, {kPlannerWeek, {Mar(10), Mar(16)}}},
        {Mar(11), Mar(18), Qt::Monday, {kPlannerMonth, {Mar(11), Mar(24)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString() + " to " +
                     c.last.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(LayoutForInterval(c.first, c.last, c.firstDay), c.expected);
    }
    EXPECT_FALSE(LayoutForInterval(QDate(), QDate(), Qt::Monday));
    EXPECT_FALSE(LayoutForInterval(Mar(14), Mar(12), Qt::Monday));
}

TEST(PlannerRules, EmptyIntervalLeavesTheModelWhereItWas) {
    CPlannerModel model;
    model.SetFirstDayOfWeek(Qt::Monday);
    model.SetType(kPlannerWeek);
    model.GoTo(Mar(13));
    EXPECT_FALSE(model.ShowInterval(QDate(), QDate()));
    EXPECT_EQ(model.type(), kPlannerWeek);
    EXPECT_EQ(model.days(), (DaySpan{Mar(11), Mar(17)}));
}

TEST(PlannerRules, DaysEachTypeShows) {
    struct Case {
        QDate date;
        int type;
        DaySpan sunday, monday;
    };
    const Case cases[] = {
        {Mar(13), kPlannerDay, {Mar(13), Mar(13)}, {Mar(13), Mar(13)}},
        {Mar(13), kPlannerWorkWeek, {Mar(11), Mar(15)}, {Mar(11), Mar(15)}},
        {Mar(13), kPlannerWeek, {Mar(10), Mar(16)}, {Mar(11), Mar(17)}},
        {Mar(13),
         kPlannerMonth,
         {QDate(2024, 2, 25), QDate(2024, 4, 6)},
         {QDate(2024, 2, 26), Mar(31)}},
        {Mar(17), kPlannerWorkWeek, {Mar(18), Mar(22)}, {Mar(11), Mar(15)}},
        {Mar(17), kPlannerWeek, {Mar(17), Mar(23)}, {Mar(11), Mar(17)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " type " +
                     std::to_string(c.type));
        EXPECT_EQ(DaysShown(c.type, c.date, Qt::Sunday), c.sunday);
        EXPECT_EQ(DaysShown(c.type, c.date, Qt::Monday), c.monday);
    }
}

TEST(PlannerRules, TypeAfterAnIntervalShowsItsFirstDayAlone) {
    CPlannerModel model;
    model.SetFirstDayOfWeek(Qt::Monday);
    model.ShowInterval(Mar(12), Mar(14));
    EXPECT_EQ(model.days().count(), 3);
    model.SetType(kPlannerDay);
    EXPECT_EQ(model.days(), (DaySpan{Mar(12), Mar(12)}));
}

TEST(PlannerRules, OpeningDateIsTheEarliestStartThatExists) {
    const EnvScope tz("TZ", "UTC0");
    const QDate today = QDate(2030, 1, 2);
    using Starts = std::vector<std::optional<engine::FileTime>>;
    struct Case {
        Starts starts;
        QDate expected;
    };
    const Case cases[] = {
        {{Utc(2024, 3, 10), Utc(2024, 3, 3)}, Mar(3)},
        {{std::nullopt, Utc(2024, 3, 5)}, Mar(5)},
        {{Utc(2024, 3, 5), std::nullopt}, Mar(5)},
        {{std::nullopt, std::nullopt}, today},
        {{}, today},
        {{engine::FileTime{0}, Utc(2024, 3, 5)}, Mar(5)},
        {{Utc(1960, 7, 1), Utc(2021, 3, 4)}, QDate(1960, 7, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningDate(c.starts, today), c.expected);
}

TEST(PlannerRules, FirstDayOfWeekFollowsTheSettingOrTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FirstDayOfWeek(-1), Qt::Sunday);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FirstDayOfWeek(-1), Qt::Monday);
    EXPECT_EQ(FirstDayOfWeek(0), Qt::Sunday);
    EXPECT_EQ(FirstDayOfWeek(3), Qt::Wednesday);
    EXPECT_EQ(FirstDayOfWeek(9), Qt::Monday);
    QLocale::setDefault(before);
}

TEST(PlannerRules, TimeScales) {
    const int expected[] = {60, 30, 20, 15, 10, 6, 5, 4, 3, 2, 1};
    for (int scale = 0; scale < 11; ++scale)
        EXPECT_EQ(MinutesPerRow(scale), expected[scale]);
    EXPECT_EQ(MinutesPerRow(-1), 60);
    EXPECT_EQ(MinutesPerRow(11), 60);
}

struct Slot {
    int column, columns;
    bool operator==(const Slot&) const = default;
};

std::vector<Slot> SideBySide(const std::vector<std::pair<int, int>>& minutes) {
    std::vector<CAppointment> items;
    for (auto [start, end] : minutes) {
        CAppointment item;
        item.startMinute = start;
        item.endMinute = end;
        item.hasSpan = end > start;
        items.push_back(item);
    }
    std::vector<const CAppointment*> day;
    for (const auto& item : items)
        day.push_back(&item);
    std::vector<Slot> placed(items.size());
    for (const GridPlace& place : PlaceInGrid(day, 60))
        placed[place.appointment] = {place.column, place.columns};
    return placed;
}

TEST(PlannerRules, OverlappingAppointmentsSitSideBySide) {
    struct Case {
        std::vector<std::pair<int, int>> minutes;
        std::vector<Slot> expected;
    };
    const Case cases[] = {
        {{{540, 600}, {570, 660}, {600, 660}}, {{0, 2}, {1, 2}, {0, 2}}},
        {{{540, 600}, {600, 660}}, {{0, 1}, {0, 1}}},
        {{{540, 720}, {540, 600}, {600, 660}, {660, 720}}, {{0, 2}, {1, 2}, {1, 2}, {1, 2}}},
        {{{540, 600}, {540, 600}, {540, 600}}, {{0, 3}, {1, 3}, {2, 3}}},
        {{{540, 540}}, {{0, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideBySide(c.minutes), c.expected);
}

TEST(PlannerRules, AppointmentWithoutEndTakesOneRow) {
    const EnvScope tz("TZ", "UTC0");
    const CAppointment item = Made(Utc(2024, 3, 13, 9), std::nullopt);
    const auto places = PlaceInGrid({&item}, 30);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].startMinute, 540);
    EXPECT_EQ(places[0].endMinute, 570);
}

struct Placed {
    QDate first, last;
    bool allDay;
    int startMinute, endMinute;
    bool operator==(const Placed&) const = default;
};

Placed PlaceOf(const CAppointment& item) {
    return {item.days.first, item.days.last, item.allDay, item.startMinute,
            item.allDay ? 0 : item.endMinute};
}

TEST(PlannerRules, PlacementInLocalTime) {
    struct Case {
        const char* tz;
        std::optional<engine::FileTime> start, end;
        Placed expected;
    };
    const QDate aug19(2004, 8, 19), aug20(2004, 8, 20);
    const QDate apr27(2021, 4, 27), apr28(2021, 4, 28);
    const Case cases[] = {
        {"UTC0", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), {Mar(13), Mar(13), false, 540, 600}},
        {"UTC0", Utc(2024, 3, 13), Utc(2024, 3, 14), {Mar(13), Mar(13), true, 0, 0}},
        {"UTC0", Utc(2024, 3, 13, 22), Utc(2024, 3, 14, 1), {Mar(13), Mar(14), true, 1320, 0}},
        {"UTC0", Utc(2024, 3, 13, 22), Utc(2024, 3, 14), {Mar(13), Mar(13), false, 1320, 1440}},
        {"UTC0", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 8), {Mar(13), Mar(13), false, 540, 540}},
        {"UTC0", Utc(2024, 3, 13, 9), Utc(4501, 1, 1), {Mar(13), Mar(13), false, 540, 540}},
        {"UTC0",
         Utc(2004, 8, 19, 18, 30),
         Utc(2004, 8, 19, 19, 30),
         {aug19, aug19, false, 1110, 1170}},
        {kSaoPaulo,
         Utc(2004, 8, 19, 18, 30),
         Utc(2004, 8, 19, 19, 30),
         {aug19, aug19, false, 930, 990}},
        {kTokyo,
         Utc(2004, 8, 19, 18, 30),
         Utc(2004, 8, 19, 19, 30),
         {aug20, aug20, false, 210, 270}},
        {"UTC0", Utc(2021, 4, 27, 3), Utc(2021, 4, 28, 3), {apr27, apr28, true, 180, 0}},
        {kSaoPaulo, Utc(2021, 4, 27, 3), Utc(2021, 4, 28, 3), {apr27, apr27, true, 0, 0}},
        {kTokyo, Utc(2021, 4, 27, 3), Utc(2021, 4, 28, 3), {apr27, apr28, true, 720, 0}},
        {kLosAngeles,
         Utc(2024, 3, 10, 9, 30),
         Utc(2024, 3, 10, 11, 30),
         {Mar(10), Mar(10), false, 90, 270}},
        {"UTC0",
         Utc(1960, 7, 1, 9),
         Utc(1960, 7, 1, 10),
         {QDate(1960, 7, 1), QDate(1960, 7, 1), false, 540, 600}},
        // A damaged end centuries later is one span, not one entry per day.
        {"UTC0",
         Utc(2024, 3, 13, 9),
         Utc(9000, 1, 1, 1),
         {Mar(13), QDate(9000, 1, 1), true, 540, 0}},
    };
    for (const Case& c : cases) {
        const EnvScope tz("TZ", c.tz);
        SCOPED_TRACE(c.tz);
        EXPECT_EQ(PlaceOf(Made(c.start, c.end)), c.expected);
    }
}

TEST(PlannerRules, RecordsWithoutAStartAreNotKept) {
    engine::RecoveredCalendarItem record;
    EXPECT_FALSE(MakeAppointment(record, {}));
    record.dtStart = 0;
    EXPECT_FALSE(MakeAppointment(record, {}));
    record.dtStart = ~engine::FileTime{0};
    EXPECT_FALSE(MakeAppointment(record, {}));
}

TEST(PlannerRules, TheHourRepeatedInAutumnPutsBothAtTheSameWallClock) {
    const EnvScope tz("TZ", kLosAngeles);
    const CAppointment first = Made(Utc(2024, 11, 3, 8, 30), Utc(2024, 11, 3, 8, 50));
    const CAppointment second = Made(Utc(2024, 11, 3, 9, 30), Utc(2024, 11, 3, 9, 50));
    EXPECT_EQ(PlaceOf(first), (Placed{QDate(2024, 11, 3), QDate(2024, 11, 3), false, 90, 110}));
    EXPECT_EQ(PlaceOf(second), PlaceOf(first));
    const auto places = PlaceInGrid({&first, &second}, 60);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].columns, 2);
    EXPECT_NE(places[0].column, places[1].column);
}

TEST(PlannerModelIndex, FindsSpanningAppointmentsOnceByOverlap) {
    const EnvScope tz("TZ", "UTC0");
    CPlannerModel model;
    model.Add(Made(Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10)));
    model.Add(Made(Utc(2024, 3, 1, 9), Utc(9000, 1, 1)));
    model.Add(Made(Utc(2024, 3, 12, 22), Utc(2024, 3, 14, 1)));
    model.Add(Made(Utc(2024, 3, 20, 9), Utc(2024, 3, 20, 10)));
    EXPECT_EQ(model.AppointmentsIn({Mar(13), Mar(13)}).size(), 3u);
    EXPECT_EQ(model.GridAppointmentsOn(Mar(13)).size(), 1u);
    EXPECT_EQ(model.AllDayAppointmentsIn({Mar(11), Mar(17)}).size(), 2u);
    EXPECT_EQ(model.AppointmentsIn({Mar(15), Mar(19)}).size(), 1u);
    EXPECT_EQ(model.AppointmentsIn({QDate(2024, 2, 1), QDate(2024, 2, 29)}).size(), 0u);
    model.RemoveAll();
    EXPECT_TRUE(model.AppointmentsIn({Mar(1), Mar(31)}).empty());
}

TEST(PlannerModelIndex, AllDayLanesStackOverlappingSpans) {
    const EnvScope tz("TZ", "UTC0");
    const CAppointment a = Made(Utc(2024, 3, 11), Utc(2024, 3, 14));
    const CAppointment b = Made(Utc(2024, 3, 12), Utc(2024, 3, 13));
    const CAppointment c = Made(Utc(2024, 3, 14), Utc(2024, 3, 15));
    EXPECT_EQ(AllDayLanes({&a, &b, &c}, {Mar(11), Mar(17)}), (std::vector<int>{0, 1, 0}));
}

}  // namespace
}  // namespace velmarq::ui
