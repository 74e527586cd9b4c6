// The planner settings that every calendar view and the date navigator take from the application.
#pragma once

#include <cstdint>

namespace velmarq::app {

struct PlannerOptions {
    std::uint32_t clrBackground = 0xFF000000;  // "the default colour"; the view sets its own
    int nViewType = 3;                         // 0 day, 1 work week, 2 week, 3 month
    int nToolTipMode = 2;                      // 0: no tool tips
    int nDrawFlags = -1;                       // -1: the flags of the current look
    int nFirstDayOfWeek = -1;                  // -1: the locale's
    double dWorkStart = 9.0;                   // working hours, in hours
    double dWorkEnd = 18.0;
    int nViewFirstHour = 0;
    int nViewLastHour = 23;
    int nDayViewOption = 0;      // time scale of the day layouts: 0 is 60-minute rows
    int nWeekViewOption1 = 1;    // week: show each appointment's end time too
    int nWeekViewOption2 = 0;    // week: times as clock icons
    int nMonthViewOption1 = 1;   // month: show the end time too
    int nMonthViewOption2 = 0;   // month: times as clock icons
    int nMonthViewOption3 = 1;   // month: compressed weekend
    int nCalendarBarOption = 0;  // handed to the date navigator
};

}  // namespace velmarq::app
