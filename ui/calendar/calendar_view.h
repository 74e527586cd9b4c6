// ui/calendar/ holds the calendar view: the planner, the date navigator, "Go to Date".
//
// The calendar view: one recovered calendar folder in the planner, read-only. The layout buttons,
// "Today" and "Go to Date" act on it; the month calendar's selection moves it through the
// document; a double click on an appointment opens its preview.
#pragma once

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/filing/recovered_folders.h"
#include "app/windows/calendar_commands.h"
#include "app/windows/window_registry.h"
#include "ui/calendar/planner_ctrl.h"

namespace velmarq::app {
class IViewFrame;
}

namespace velmarq::ui {

// Days since 30 December 1899, as the document and the recovery state keep dates.
QDate DateOfDays(double days);
double DaysOfDate(QDate date);

class CCalendarView final : public QWidget, public app::IFrameView, public app::ICalendarCommands {
    Q_OBJECT

  public:
    // Asks for the date of "Go to Date"; nothing when cancelled.
    using DateChooser = std::function<std::optional<QDate>(QWidget* parent)>;

    explicit CCalendarView(app::IViewFrame& frame, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    // Removes all appointments.
    void ClearItems() override;
    // Shows the folder's appointments.
    void LoadItems(const app::itemsintreeview& folder) override;

    int PlannerType() const override { return m_planner->model().type(); }
    QDate CurrentDate() const override { return m_planner->model().currentDate(); }
    void OnViewType(int type) override;
    void OnToday() override;
    void OnGoToDate() override;
    void ApplyCalendarOptions(const app::PlannerOptions& options, bool redraw) override;

    // The document's range moved: the planner shows it; an empty range leaves it.
    void OnUpdate();
    // The planner's layout changed by itself: it becomes the one kept.
    void StorePlannerType();
    void LoadCalendarAppointments(const app::CalendarItems& items);
    void AddCalendarAppointment(const engine::RecoveredCalendarItem& record,
                                engine::ItemHandle item);
    void OnAppointmentDblClk(QPoint point);

    CPlannerCtrl& planner() { return *m_planner; }
    void SetDateChooser(DateChooser chooser) { m_chooseDate = std::move(chooser); }

    // The date the last folder opened on.
    QDate m_dtEarliestStart;

  private:
    app::IViewFrame& m_frame;
    CPlannerCtrl* m_planner;
    DateChooser m_chooseDate;
};

}  // namespace velmarq::ui
