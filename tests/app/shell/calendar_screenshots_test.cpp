// Pictures of the calendar for a person to look at: the four layouts of the sample file's calendar
// in the real window, the same over a generated busy year, the Calendar page with marked days and
// a selected range, the ribbon's Calendar category and the "Go to Date" dialog.
// Run with VELMARQ_TEST_PLATFORM=xcb under xvfb-run to take them from an X server.
#include <gtest/gtest.h>

#include <QTest>

#include "app/shell/frame_bars.h"
#include "bench/planner_appointments.h"
#include "tests/app/shell/window_road.h"
#include "tests/engine/save/env_scope.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"
#include "ui/calendar/calendar_bar.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/goto_day_dialog.h"
#include "ui/navigation/folder_bars.h"
#include "ui/navigation/outlook_bar.h"

namespace velmarq::testing {
namespace {

using engine::test::EnvScope;

const char* const kLayoutNames[] = {"day", "work_week", "week", "month"};

class CalendarShots : public WindowRoadFixture {
  protected:
    void SetUp() override {
        WindowRoadFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        WindowRoadFixture::TearDown();
    }
    void Shoot(const QString& name) { ShootWindow(*frame, frame->frameGeometry(), name); }
    ui::CCalendarView& View() {
        return *dynamic_cast<ui::CCalendarView*>(frame->frameWindow(app::kCalendarWindow));
    }
    ui::CCalendarBarDlg& Page() {
        return dynamic_cast<ui::COutlookBar*>(frame->navigationPane())->calendarPage();
    }
    app::itemsintreeview* Calendar() {
        for (auto& node : state().folders()) {
            if (node.name == "Calendar" && node.nItemType == app::kCalendarFolderType)
                return &node;
        }
        return nullptr;
    }
};

TEST_F(CalendarShots, TheLayoutsOfTheSampleAndOfABusyYear) {
    const EnvScope tz("TZ", "UTC0");
    Make();
    frame->resize(1280, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(OpenAndScan(test::fixturePath("unicode/iped-test_sample.pst")));
    app::itemsintreeview* calendar = Calendar();
    ASSERT_NE(calendar, nullptr);
    frame->ShowFolderItems(calendar->hItem);
    for (int type = 0; type < 4; ++type) {
        frame->command(2001 + type)->trigger();
        View().planner().GoTo(QDate(2004, 8, 19));
        View().planner().ScrollHome();
        View().planner().ScrollToHour(type < 2 ? 12 : 0);
        Shoot(QStringLiteral("calendar_iped_%1.png").arg(QLatin1String(kLayoutNames[type])));
    }
    // The Calendar page: marked days and a selected range, which the planner shows.
    Page().calendar().SelectRange(QDate(2004, 8, 17), QDate(2004, 8, 19));
    View().planner().ScrollToHour(12);
    Shoot(QStringLiteral("calendar_iped_navigator_range.png"));

    // A busy year in place of the folder's rows.
    std::get<app::CalendarItems>(calendar->pItems) =
        bench::MakePlannerYear(QDate(2024, 1, 1), 5000);
    frame->ShowFolderItems(calendar->hItem);
    const QDate busyDay(2024, 1, 15);  // a Monday with thirty appointments
    for (int type = 0; type < 4; ++type) {
        frame->command(2001 + type)->trigger();
        View().planner().GoTo(type == 0 ? QDate(2024, 3, 13) : busyDay);
        View().planner().ScrollToHour(type < 2 ? 7 : 0);
        Shoot(QStringLiteral("calendar_busy_%1.png").arg(QLatin1String(kLayoutNames[type])));
    }
    frame->command(2001)->trigger();
    View().planner().GoTo(busyDay);
    View().planner().ScrollToHour(7);
    Shoot(QStringLiteral("calendar_busy_day_overlaps.png"));

    // "Go to Date" over the window.
    WhenModalShows([](QWidget* modal) {
        ShootWindow(*modal, modal->frameGeometry(), QStringLiteral("calendar_go_to_date.png"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    frame->command(33021)->trigger();
}

// The dates of a German desktop in each layout, over the turn of 2014 to 2015.
TEST_F(CalendarShots, TheLayoutsInGerman) {
    const EnvScope tz("TZ", "UTC0");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Make();
    frame->resize(1280, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(OpenAndScan(test::fixturePath("unicode/iped-test_sample.pst")));
    app::itemsintreeview* calendar = Calendar();
    ASSERT_NE(calendar, nullptr);
    frame->ShowFolderItems(calendar->hItem);
    for (int type = 0; type < 4; ++type) {
        frame->command(2001 + type)->trigger();
        View().planner().GoTo(QDate(2015, 1, 1));
        View().planner().ScrollToHour(8);
        Shoot(QStringLiteral("calendar_german_%1.png").arg(QLatin1String(kLayoutNames[type])));
    }
}

// The planner's time ruler with twelve-hour times, and the month calendar in the Black look; then
// the same under the bare C locale.
TEST_F(CalendarShots, TheRulerAndTheNavigatorInTheBlackLook) {
    const EnvScope tz("TZ", "UTC0");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Make();
    frame->resize(1280, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(OpenAndScan(test::fixturePath("unicode/iped-test_sample.pst")));
    frame->command(32810)->trigger();
    app::itemsintreeview* calendar = Calendar();
    ASSERT_NE(calendar, nullptr);
    frame->ShowFolderItems(calendar->hItem);
    frame->command(2002)->trigger();
    Page().calendar().SelectRange(QDate(2004, 8, 17), QDate(2004, 8, 17));
    View().planner().ScrollToHour(9);
    Shoot(QStringLiteral("calendar_black_look_us_ruler.png"));
    QLocale::setDefault(QLocale::c());
    frame->command(2001)->trigger();
    View().planner().update();
    Page().calendar().update();
    View().planner().ScrollToHour(9);
    Shoot(QStringLiteral("calendar_black_look_c_locale.png"));
    frame->command(32809)->trigger();
}

}  // namespace
}  // namespace velmarq::testing
