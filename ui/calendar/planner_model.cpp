/*
 * Turns stored calendar records into appointments in local time, works out which days a view
 * shows, and decides which appointments fall on those days and where they sit beside each other.
 * MakeAppointment settles once whether an item is all-day and which days it covers, and the
 * queries and both placement functions rely on that. The model sorts its index on the first query
 * after an Add, not on each Add. Query results point into m_items, so they must not be kept over a
 * later Add or RemoveAll.
 */
#include "ui/calendar/planner_model.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace velmarq::ui {
namespace {

constexpr std::int64_t kTicksPerMsec = 10'000;
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;  // 1970-01-01 in FILETIME ticks
constexpr int kMinutesPerDay = 24 * 60;
// The row lengths of the time scales 0 to 10.
constexpr int kRowMinutes[] = {60, 30, 20, 15, 10, 6, 5, 4, 3, 2, 1};

// The format's "no date": 1 January 4501 00:00 UTC.
engine::FileTime NoDateTicks() {
    const QDateTime noDate(QDate(4501, 1, 1), QTime(0, 0), QTimeZone::utc());
    return static_cast<engine::FileTime>(noDate.toMSecsSinceEpoch() * kTicksPerMsec +
                                         kUnixEpochTicks);
}

// The added 7 keeps the remainder from going negative. With Sunday (7) first, a Wednesday (3) goes
// back (3 - 7 + 7) % 7 = 3 days.
QDate WeekStart(QDate date, Qt::DayOfWeek firstDay) {
    return date.addDays(-((date.dayOfWeek() - firstDay + 7) % 7));
}

int MinuteOfDay(const QDateTime& time) {
    return time.time().hour() * 60 + time.time().minute();
}

// Exact to the millisecond: a finish at 00:00:30 already counts as part of the new day.
bool AtMidnight(const QDateTime& time) {
    return time.time() == QTime(0, 0);
}

// Start order: earlier first, then the longer first.
bool StartsBefore(const CAppointment* a, const CAppointment* b) {
    // Items equal in start, last day and end minute compare false both ways, so the stable sorts
    // keep them in the order they were added.
    if (a->m_start != b->m_start)
        return a->m_start < b->m_start;
    return a->days.last > b->days.last ||
           (a->days.last == b->days.last && a->endMinute > b->endMinute);
}

}  // namespace

// Settings 1 to 6 match Qt's Monday to Saturday, but Qt numbers Sunday 7, so 0 needs its own case.
// Other values fall back to the locale.
Qt::DayOfWeek FirstDayOfWeek(int setting) {
    if (setting >= 0 && setting <= 6)
        return setting == 0 ? Qt::Sunday : static_cast<Qt::DayOfWeek>(setting);
    return QLocale().firstDayOfWeek();
}

int MinutesPerRow(int scale) {
    if (scale < 0 || scale >= static_cast<int>(std::size(kRowMinutes)))
        return kRowMinutes[0];
    return kRowMinutes[scale];
}

// Gives an invalid QDateTime for a missing, zero or out-of-range value, so callers need only test
// isValid().
QDateTime LocalTimeOf(std::optional<engine::FileTime> stored) {
    if (!stored || *stored == 0 || *stored > static_cast<engine::FileTime>(INT64_MAX))
        return {};
    // The check above keeps the cast and this subtraction within 64 signed bits. One tick before
    // 1970 becomes -((1 + 9999) / 10000) = -1 ms, where plain division would give 0.
    const auto ticks = static_cast<std::int64_t>(*stored) - kUnixEpochTicks;
    // Towards the past, so that a time before 1970 keeps its second.
    const std::int64_t msecs =
        ticks >= 0 ? ticks / kTicksPerMsec : -((-ticks + kTicksPerMsec - 1) / kTicksPerMsec);
    QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    // Accepted tick counts can reach past the year 30000, hence the cap.
    if (!local.isValid() || local.date().year() > 9999)
        return {};
    return local;
}

std::optional<PlannerLayout> LayoutForInterval(QDate first, QDate last, Qt::DayOfWeek firstDay) {
    if (!first.isValid() || !last.isValid() || last < first)
        return std::nullopt;
    const qint64 count = first.daysTo(last) + 1;
    // Seven days starting on another weekday are not a calendar week and end up in the day layout
    // with exactly those days.
    if (count == 7 && first.dayOfWeek() == firstDay)
        return PlannerLayout{kPlannerWeek, {first, last}};
    if (count > 7) {
        // Widened to whole weeks: with Monday first, Wednesday the 8th to Thursday the 16th shows
        // Monday the 6th to Sunday the 19th.
        const QDate start = WeekStart(first, firstDay);
        return PlannerLayout{kPlannerMonth, {start, WeekStart(last, firstDay).addDays(6)}};
    }
    return PlannerLayout{kPlannerDay, {first, last}};
}

DaySpan DaysShown(int type, QDate date, Qt::DayOfWeek firstDay) {
    switch (type) {
        case kPlannerWorkWeek: {
            // Monday is looked up inside the date's own week, so it can lie after the date: with
            // Sunday first, a Sunday shows the five days following it.
            const QDate monday = WeekStart(date, firstDay).addDays((Qt::Monday - firstDay + 7) % 7);
            return {monday, monday.addDays(4)};
        }
        case kPlannerWeek: {
            const QDate start = WeekStart(date, firstDay);
            return {start, start.addDays(6)};
        }
        case kPlannerMonth: {
            // Whole weeks around the month, so days of the neighbouring months can appear at both
            // ends.
            const QDate start = WeekStart(QDate(date.year(), date.month(), 1), firstDay);
            const QDate end =
                WeekStart(QDate(date.year(), date.month(), date.daysInMonth()), firstDay)
                    .addDays(6);
            return {start, end};
        }
        default:
            return {date, date};
    }
}

QDate OpeningDate(const std::vector<std::optional<engine::FileTime>>& starts, QDate today) {
    std::optional<QDateTime> earliest;
    for (const auto& start : starts) {
        const QDateTime local = LocalTimeOf(start);
        if (local.isValid() && (!earliest || local < *earliest))
            earliest = local;
    }
    return earliest ? earliest->date() : today;
}

std::optional<CAppointment> MakeAppointment(const engine::RecoveredCalendarItem& record,
                                            engine::ItemHandle item) {
    CAppointment appointment;
    appointment.m_start = LocalTimeOf(record.dtStart);
    if (!appointment.m_start.isValid())
        return std::nullopt;
    // The "no date" value would convert to a real date in 4501 and stretch the item over
    // centuries, so it is left as no finish.
    if (record.dtEnd && *record.dtEnd != NoDateTicks())
        appointment.m_finish = LocalTimeOf(record.dtEnd);
    // A finish at or before the start is dropped, and the item is then treated as having none.
    if (appointment.m_finish.isValid() && appointment.m_finish <= appointment.m_start)
        appointment.m_finish = QDateTime();
    appointment.m_strSubject = QString::fromStdString(record.strSubject);
    appointment.m_strLocation = QString::fromStdString(record.strLocation);
    appointment.m_nItemRef = item;
    appointment.m_bRecurring = record.bRecurring != 0;

    const QDate startDay = appointment.m_start.date();
    appointment.startMinute = MinuteOfDay(appointment.m_start);
    appointment.days = {startDay, startDay};
    const QDateTime& finish = appointment.m_finish;
    if (!finish.isValid()) {
        appointment.endMinute = appointment.startMinute;
        return appointment;
    }
    appointment.hasSpan = true;
    const QDate endDay = finish.date();
    const bool endsAtMidnight = AtMidnight(finish);
    // A finish at midnight belongs to the day before. 22:00 to 00:00 stays in the time grid and
    // ends at minute 1440, while 00:00 to the next 00:00 is all-day. 22:00 to 01:00 also becomes
    // all-day, covering two days.
    const bool sameDay = endDay == startDay || (endDay == startDay.addDays(1) && endsAtMidnight);
    if (sameDay && !(appointment.startMinute == 0 && endDay != startDay)) {
        appointment.endMinute = endDay == startDay ? MinuteOfDay(finish) : kMinutesPerDay;
        return appointment;
    }
    appointment.allDay = true;
    // From the 3rd at 00:00 to the 5th at 00:00 covers the 3rd and 4th only.
    appointment.days.last = endsAtMidnight ? endDay.addDays(-1) : endDay;
    appointment.endMinute = kMinutesPerDay;
    return appointment;
}

// Overlapping appointments share the width in columns. For 9:00-10:00, 9:30-11:00 and 10:00-10:30
// the columns are 0, 1 and 0, and all three get a count of 2, since the second links them into one
// cluster. The result is in start order, not input order; each place carries its index into day.
std::vector<GridPlace> PlaceInGrid(const std::vector<const CAppointment*>& day, int rowMinutes) {
    std::vector<GridPlace> places;
    places.reserve(day.size());
    for (std::size_t i = 0; i < day.size(); ++i) {
        const CAppointment& item = *day[i];
        // An item without a span, or one shorter than its minute values can show, takes one row,
        // cut off at midnight: at 60 minutes a row, 23:30 runs from 1410 to 1440.
        const int end = item.hasSpan && item.endMinute > item.startMinute
                            ? item.endMinute
                            : std::min(item.startMinute + rowMinutes, kMinutesPerDay);
        places.push_back({i, item.startMinute, std::max(end, item.startMinute + 1), 0, 1});
    }
    std::stable_sort(places.begin(), places.end(), [](const GridPlace& a, const GridPlace& b) {
        return a.startMinute != b.startMinute ? a.startMinute < b.startMinute
                                              : a.endMinute > b.endMinute;
    });
    std::size_t clusterStart = 0;
    int clusterEnd = -1;
    std::vector<int> columnEnds;
    // Each member gets the cluster's final column count, which is known only once the cluster is
    // complete.
    const auto closeCluster = [&](std::size_t end) {
        for (std::size_t j = clusterStart; j < end; ++j)
            places[j].columns = static_cast<int>(columnEnds.size());
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        GridPlace& place = places[i];
        // Starting exactly when the cluster ends is no overlap. The old cluster must be closed
        // before its start and columns are reset; for the first item this closes an empty range.
        if (place.startMinute >= clusterEnd) {
            closeCluster(i);
            clusterStart = i;
            columnEnds.clear();
        }
        // The leftmost column already free is reused, so a new one opens only when all are still
        // occupied.
        const auto free = std::find_if(columnEnds.begin(), columnEnds.end(),
                                       [&](int end) { return end <= place.startMinute; });
        if (free == columnEnds.end()) {
            place.column = static_cast<int>(columnEnds.size());
            columnEnds.push_back(place.endMinute);
        } else {
            place.column = static_cast<int>(free - columnEnds.begin());
            *free = place.endMinute;
        }
        clusterEnd = std::max(clusterEnd, place.endMinute);
    }
    // No later item closes the last cluster.
    closeCluster(places.size());
    return places;
}

// Each item takes the first lane whose last day lies before its own first day. Last days are
// inclusive, so items meeting on a day need separate lanes. In a Monday to Friday view,
// Saturday-Tuesday, Tuesday-Wednesday and Wednesday-Thursday get lanes 0, 1 and 0. Items are
// expected to touch the shown days.
std::vector<int> AllDayLanes(const std::vector<const CAppointment*>& items, const DaySpan& shown) {
    std::vector<int> lanes(items.size(), 0);
    std::vector<QDate> laneEnds;  // the last shown day each lane is taken to
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QDate first = std::max(items[i]->days.first, shown.first);
        const QDate last = std::min(items[i]->days.last, shown.last);
        std::size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] >= first)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(last);
        else
            laneEnds[lane] = last;
        lanes[i] = static_cast<int>(lane);
    }
    return lanes;
}

void CPlannerModel::Add(CAppointment appointment) {
    m_items.push_back(std::move(appointment));
    m_indexed = false;
}

void CPlannerModel::RemoveAll() {
    m_items.clear();
    m_items.shrink_to_fit();
    m_oneDay.clear();
    m_spanning.clear();
    // Empty lists are a correct index of an empty model.
    m_indexed = true;
}

void CPlannerModel::BuildIndex() const {
    if (m_indexed)
        return;
    m_oneDay.clear();
    m_spanning.clear();
    // One-day items are kept apart because their start order is also the order of their days,
    // which permits a binary search. The lists hold positions, not pointers, so growth of m_items
    // does not break them.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        (m_items[i].days.count() == 1 ? m_oneDay : m_spanning).push_back(i);
    const auto byStart = [this](std::size_t a, std::size_t b) {
        return StartsBefore(&m_items[a], &m_items[b]);
    };
    std::stable_sort(m_oneDay.begin(), m_oneDay.end(), byStart);
    std::stable_sort(m_spanning.begin(), m_spanning.end(), byStart);
    m_indexed = true;
}

std::vector<const CAppointment*> CPlannerModel::AppointmentsIn(const DaySpan& days) const {
    BuildIndex();
    std::vector<const CAppointment*> found;
    if (!days.first.isValid())
        return found;
    const auto from =
        std::lower_bound(m_oneDay.begin(), m_oneDay.end(), days.first,
                         [this](std::size_t i, QDate day) { return m_items[i].days.first < day; });
    for (auto it = from; it != m_oneDay.end() && m_items[*it].days.first <= days.last; ++it)
        found.push_back(&m_items[*it]);
    // An item that began long before the range may still reach into it, so the whole list is
    // checked.
    for (std::size_t i : m_spanning) {
        const CAppointment& item = m_items[i];
        if (item.days.first <= days.last && item.days.last >= days.first)
            found.push_back(&item);
    }
    // Merges the two groups back into one start order.
    std::stable_sort(found.begin(), found.end(), StartsBefore);
    return found;
}

// Together with AllDayAppointmentsIn this splits a day's items: each is in exactly one of the two.
std::vector<const CAppointment*> CPlannerModel::GridAppointmentsOn(QDate day) const {
    std::vector<const CAppointment*> found = AppointmentsIn({day, day});
    std::erase_if(found, [](const CAppointment* item) { return item->allDay; });
    return found;
}

std::vector<const CAppointment*> CPlannerModel::AllDayAppointmentsIn(const DaySpan& days) const {
    std::vector<const CAppointment*> found = AppointmentsIn(days);
    std::erase_if(found, [](const CAppointment* item) { return !item->allDay; });
    return found;
}

// The result tells only whether the type changed. The days are worked out again even for the same
// type, which replaces an interval set by ShowInterval.
bool CPlannerModel::SetType(int type) {
    if (type < kPlannerDay || type > kPlannerMonth)
        return false;
    const bool changed = type != m_type;
    m_type = type;
    m_days = DaysShown(type, m_current, m_firstDay);
    return changed;
}

void CPlannerModel::GoTo(QDate date) {
    if (!date.isValid())
        return;
    m_current = date;
    m_days = DaysShown(m_type, date, m_firstDay);
}

bool CPlannerModel::ShowInterval(QDate first, QDate last) {
    const auto layout = LayoutForInterval(first, last, m_firstDay);
    if (!layout)
        return false;
    const bool changed = layout->type != m_type;
    m_type = layout->type;
    // Later SetType calls start from the interval's first day; the shown days come from the
    // interval itself, not from DaysShown.
    m_current = first;
    m_days = layout->days;
    return changed;
}

void CPlannerModel::SetFirstDayOfWeek(Qt::DayOfWeek day) {
    if (day == m_firstDay)
        return;
    m_firstDay = day;
    // An interval's own days stay; the type's days follow the new week.
    if (m_type != kPlannerDay)
        m_days = DaysShown(m_type, m_current, m_firstDay);
}

}  // namespace velmarq::ui
