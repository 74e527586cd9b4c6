// The planner's data without its window: the appointments of one calendar folder in local time,
// indexed by local day, the current date and layout, and the rules that decide which days a
// layout shows and where each appointment goes in it. Qt Core only.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/engine_records.h"
#include "engine/core/item_handle.h"

namespace velmarq::ui {

// The layouts, numbered as the settings store them.
enum PlannerType : int {
    kPlannerDay = 0,
    kPlannerWorkWeek = 1,
    kPlannerWeek = 2,
    kPlannerMonth = 3,
};

// Local days, both ends included.
struct DaySpan {
    QDate first;
    QDate last;
    qint64 count() const { return first.isValid() ? first.daysTo(last) + 1 : 0; }
    bool contains(QDate day) const { return day >= first && day <= last; }
    bool operator==(const DaySpan&) const = default;
};

struct PlannerLayout {
    int type = kPlannerDay;
    DaySpan days;
    bool operator==(const PlannerLayout&) const = default;
};

// The first day of the week of a setting (0 Sunday to 6 Saturday); -1 and anything else outside
// that range take the default locale's.
Qt::DayOfWeek FirstDayOfWeek(int setting);

// The minutes of one row of the time grid for a time-scale setting; 60 for unknown values.
int MinutesPerRow(int scale);

// The local wall-clock time of a stored time; invalid for none, 0, and times past year 9999.
QDateTime LocalTimeOf(std::optional<engine::FileTime> stored);

// What a selection of days from `first` to `last` shows: seven days from the first day of the
// week as the week, more than seven as the month of every week they touch, else those days one
// column each. Nothing for a selection that is not a span of valid days.
std::optional<PlannerLayout> LayoutForInterval(QDate first, QDate last, Qt::DayOfWeek firstDay);

// The days a layout type shows for a date.
DaySpan DaysShown(int type, QDate date, Qt::DayOfWeek firstDay);

// The date a folder opens on: the local date of the earliest start that exists, else today.
QDate OpeningDate(const std::vector<std::optional<engine::FileTime>>& starts, QDate today);

// One appointment as the planner keeps it: read-only copies of the record's texts and times.
struct CAppointment {
    QDateTime m_start;   // local; always valid for a kept appointment
    QDateTime m_finish;  // local; invalid when the record has none (or it lies before the start)
    QString m_strSubject;
    QString m_strLocation;
    engine::ItemHandle m_nItemRef;
    int m_nImportance = 0;  // no importance is recorded for recovered appointments
    int m_bPrivate = 0;
    QString m_strExtra;
    bool m_bRecurring = false;

    // Where it goes: the days it covers and, in the time grid, its minutes on its one day.
    DaySpan days;
    bool allDay = false;
    int startMinute = 0;
    int endMinute = 0;     // past startMinute; 1440 for an end at the following midnight
    bool hasSpan = false;  // false: drawn as one row of the time grid at its start
};

// The appointment a record gives; nothing for a record without a usable start.
std::optional<CAppointment> MakeAppointment(const engine::RecoveredCalendarItem& record,
                                            engine::ItemHandle item);

// The columns of the time grid's appointments of one day, side by side where they overlap.
struct GridPlace {
    std::size_t appointment;  // index into the list given
    int startMinute;
    int endMinute;
    int column;
    int columns;
};
// `rowMinutes` is the length given to an appointment without a span.
std::vector<GridPlace> PlaceInGrid(const std::vector<const CAppointment*>& day, int rowMinutes);

// Lanes of the all-day row: each appointment's lane, the first free over all its days.
std::vector<int> AllDayLanes(const std::vector<const CAppointment*>& items, const DaySpan& shown);

class CPlannerModel {
  public:
    // The appointments, in the order added; the index follows at the next query.
    void Add(CAppointment appointment);
    void RemoveAll();
    const std::vector<CAppointment>& appointments() const { return m_items; }

    // The appointments that touch any of the days, by start then longer first; a spanning
    // appointment is found by overlap, once.
    std::vector<const CAppointment*> AppointmentsIn(const DaySpan& days) const;
    // Those of the time grid on that day, and those of the all-day row over the days.
    std::vector<const CAppointment*> GridAppointmentsOn(QDate day) const;
    std::vector<const CAppointment*> AllDayAppointmentsIn(const DaySpan& days) const;

    int type() const { return m_type; }
    QDate currentDate() const { return m_current; }
    const DaySpan& days() const { return m_days; }
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }

    // Each returns whether the type changed. A type shows its days for the current date; a date
    // is shown in the current type; an interval picks its own layout and starts at its first day.
    bool SetType(int type);
    void GoTo(QDate date);
    bool ShowInterval(QDate first, QDate last);
    void SetFirstDayOfWeek(Qt::DayOfWeek day);

  private:
    void BuildIndex() const;

    std::vector<CAppointment> m_items;
    // Appointments of one day, by day then start; those over several days, apart.
    mutable std::vector<std::size_t> m_oneDay;
    mutable std::vector<std::size_t> m_spanning;
    mutable bool m_indexed = true;
    int m_type = kPlannerMonth;
    QDate m_current = QDate::currentDate();
    DaySpan m_days = DaysShown(kPlannerMonth, QDate::currentDate(), Qt::Monday);
    Qt::DayOfWeek m_firstDay = Qt::Monday;
};

}  // namespace velmarq::ui
