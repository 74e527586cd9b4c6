// The calendar view as the frame's commands reach it: the layout buttons, "Today" and "Go to
// Date", the planner options, and what the commands' states are drawn from.
#pragma once

#include <QDate>

#include "app/common/planner_options.h"
#include "app/windows/window_registry.h"

namespace velmarq::app {

class ICalendarCommands {
  public:
    virtual ~ICalendarCommands() = default;
    // The layout shown: 0 day, 1 work week, 2 week, 3 month.
    virtual int PlannerType() const = 0;
    // The date the layout is shown for.
    virtual QDate CurrentDate() const = 0;
    // A layout button: shows that layout and keeps it as the one to open with.
    virtual void OnViewType(int type) = 0;
    // Both act only while the calendar is the active view.
    virtual void OnToday() = 0;
    virtual void OnGoToDate() = 0;
    virtual void ApplyCalendarOptions(const PlannerOptions& options, bool redraw) = 0;
};

// The calendar behind a window of the splitter; null when the window is a stand-in.
inline ICalendarCommands* AsCalendarCommands(IFrameView* view) {
    return dynamic_cast<ICalendarCommands*>(view);
}

}  // namespace velmarq::app
