/*
 * Builds a repeatable set of made-up appointments by walking the days of a year and drawing times
 * from a generator with a fixed seed. A day is either a busy one or an ordinary one, which now and
 * then starts with a long entry. After 365 days the walk returns to the first day and goes on
 * until the requested count is reached.
 */
#include "bench/planner_appointments.h"

#include <QDateTime>
#include <QTimeZone>

#include <random>
#include <string>

namespace velmarq::bench {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds between the start of 1601, where FILETIME counts from, and the Unix epoch.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;
// Every this many days, one day carries thirty overlapping appointments.
constexpr int kBusyDayEvery = 9;
constexpr int kBusyDayCount = 30;

const char* const kSubjects[] = {"Team meeting",     "Budget review", "Lunch with Ana",
                                 "Call with Zürich", "Dentist",       "Project sync",
                                 "Training",         "Interview",     "Release planning"};
const char* const kPlaces[] = {"Room 4", "", "Café Central", "Online", "Building B"};

// Drops parts of a second; the Unix epoch itself becomes 116444736000000000.
engine::FileTime Stored(const QDateTime& utc) {
    return static_cast<engine::FileTime>((utc.toSecsSinceEpoch() + kUnixEpochSeconds) *
                                         kTicksPerSecond);
}

}  // namespace

app::CalendarItems MakePlannerYear(QDate first, std::size_t count) {
    std::mt19937 random(20240313);
    // A plain remainder gives the same draws with every standard library, which
    // std::uniform_int_distribution does not promise.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    app::CalendarItems items;
    items.reserve(count);
    const auto add = [&](const QDateTime& start, const QDateTime& end, int index) {
        app::FiledItem<engine::RecoveredCalendarItem> row;
        row.fields.strSubject = std::string(kSubjects[index % std::size(kSubjects)]) + " " +
                                std::to_string(items.size() + 1);
        row.fields.strLocation = kPlaces[index % std::size(kPlaces)];
        row.fields.dtStart = Stored(start);
        row.fields.dtEnd = Stored(end);
        row.fields.bRecurring = index % 7 == 0 ? 1 : 0;
        // The row is not in the list yet, so items.size() is its own index and both values are
        // unique.
        row.nItemRef.node = static_cast<pst::NodeIndex>(items.size());
        row.nItemRef.nid = 0x200000 + items.size();
        items.push_back(std::move(row));
    };
    for (int day = 0; items.size() < count; day = (day + 1) % 365) {
        const QDateTime midnight(first.addDays(day), QTime(0, 0), QTimeZone::utc());
        // Days 5, 14, 23 and so on. A full thirty share 24 possible starts, 8:00 to 13:45, so some
        // must coincide.
        if (day % kBusyDayEvery == 5) {
            for (int i = 0; i < kBusyDayCount && items.size() < count; ++i) {
                const QDateTime start = midnight.addSecs((8 * 60 + 15 * pick(24)) * 60);
                add(start, start.addSecs((30 + 15 * pick(8)) * 60), i);
            }
            continue;
        }
        // About one ordinary day in 40 gets each kind. The outer loop has just left room for this
        // one entry.
        const int kind = pick(40);
        if (kind == 0) {
            add(midnight, midnight.addDays(1), day);  // all day
        } else if (kind == 1) {
            const QDateTime start = midnight.addSecs(14 * 3600);
            add(start, start.addDays(1 + pick(4)), day);  // over several days
        }
        // Starts fall between 7:00 and 17:30, lengths between 30 and 120 minutes.
        for (int i = 0, n = 8 + pick(8); i < n && items.size() < count; ++i) {
            const QDateTime start = midnight.addSecs((7 * 60 + 30 * pick(22)) * 60);
            add(start, start.addSecs((30 + 30 * pick(4)) * 60), day + i);
        }
    }
    return items;
}

}  // namespace velmarq::bench
