// The calendar in the real window after a recovery of the sample file: its calendar folders shown
// from the folder tree and from the Calendar page in three time zones and by both scans, the
// ribbon's Calendar commands, "Go to Date", and the reset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/shell/ribbon_bar.h"
#include "app/shell/ribbon_layout.h"
#include "app/windows/calendar_commands.h"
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
using ui::CAppointment;

const char kIpedFixture[] = "unicode/iped-test_sample.pst";
const std::string kOlympus = "Updated: Olympus training for new hires";
const std::string kTerminar = "TERMINAR TESTE PST";

// One zone and scan mode with the local dates and times expected in it. The instants in the file
// are the same for each case; only their local reading changes.
struct ZoneCase {
    // Used as the suffix of the generated test's name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    const char* tz;
    // When true, the advance scan runs after the ordinary one, and the expected rows stay the
    // same.
    bool advance;
    // "Updated: Olympus ...": its local day and minutes.
    QDate olympusDay;
    // Minutes since local midnight, so 1110 is 18:30.
    int olympusStart;
    // "TERMINAR TESTE PST": the local days of its all-day span.
    QDate terminarFirst, terminarLast;
};

// Holds the helpers for both groups of tests here. The parameter is read only in the TEST_P body,
// which lets a derived fixture use the helpers without one.
class CalendarRoad : public WindowRoadFixture, public ::testing::WithParamInterface<ZoneCase> {
  protected:
    // Shows the window, then recovers the sample file. Callers that depend on local dates set TZ
    // before this. It returns void because the ASSERT macros need that.
    void Open(bool advance) {
        Make();
        frame->resize(1100, 720);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(OpenAndScan(test::fixturePath(kIpedFixture)));
        if (advance) {
            ASSERT_TRUE(AdvanceScan());
        }
    }
    // Matches name and type together, so a folder of another type with the same name is passed
    // over. Returns a pointer into the session's folder list, or null after recording a failure
    // that prints the name.
    app::itemsintreeview* Folder(const std::string& name) {
        for (auto& node : state().folders()) {
            if (node.name == name && node.nItemType == app::kCalendarFolderType)
                return &node;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Looks the window up on each call. EXPECT is used because ASSERT cannot appear in a function
    // that returns a value.
    ui::CCalendarView& View() {
        auto* view = dynamic_cast<ui::CCalendarView*>(frame->frameWindow(app::kCalendarWindow));
        EXPECT_NE(view, nullptr);
        return *view;
    }
    ui::CCalendarBarDlg& Page() {
        auto* pane = dynamic_cast<ui::COutlookBar*>(frame->navigationPane());
        EXPECT_NE(pane, nullptr);
        return pane->calendarPage();
    }
    // Collects addresses, not copies, of the planner's appointments. Use them before another
    // folder is shown, since that gives the planner other rows.
    std::vector<const CAppointment*> Shown() {
        std::vector<const CAppointment*> items;
        for (const CAppointment& item : View().planner().model().appointments())
            items.push_back(&item);
        return items;
    }
};

TEST_P(CalendarRoad, TheSampleCalendarsInLocalTime) {
    const ZoneCase& c = GetParam();
    const EnvScope tz("TZ", c.tz);
    Open(c.advance);
    app::itemsintreeview* calendar = Folder("Calendar");
    // The escapes are the two UTF-8 bytes of an accented "a". The second escape ends at the "r"
    // because that is not a hexadecimal digit; a following letter from a to f would have been read
    // into it.
    app::itemsintreeview* calendario = Folder("Calend\xC3\xA1rio");
    ASSERT_TRUE(calendar && calendario);

    frame->ShowFolderItems(calendar->hItem);
    EXPECT_EQ(state().m_nActiveView, 2);
    const auto olympus = Shown();
    // Both scans file the appointment once.
    ASSERT_EQ(olympus.size(), 1u);
    for (const CAppointment* item : olympus) {
        EXPECT_EQ(item->m_strSubject.toStdString(), kOlympus);
        EXPECT_FALSE(item->allDay);
        EXPECT_FALSE(item->m_bRecurring);
        EXPECT_EQ(item->days.first, c.olympusDay);
        EXPECT_EQ(item->startMinute, c.olympusStart);
        // The appointment lasts an hour and ends on its starting day in each zone here: the latest
        // end is 1110 + 60 = 1170, below the 1440 minutes of a day.
        EXPECT_EQ(item->endMinute, c.olympusStart + 60);
    }
    EXPECT_EQ(View().m_dtEarliestStart, c.olympusDay);
    EXPECT_EQ(Page().calendar().markedDays(), (std::set<QDate>{c.olympusDay}));
    EXPECT_TRUE(View().planner().model().days().contains(c.olympusDay));

    // The other folder, from the Calendar page's list.
    Page().calendar().SelectRange(c.olympusDay, c.olympusDay.addDays(2));
    auto& list = Page().calendarListBar();
    list.OnClickTask(calendario->hItem);
    EXPECT_TRUE(Page().calendar().SelectedDays().empty());
    const auto terminar = Shown();
    ASSERT_EQ(terminar.size(), 1u);
    EXPECT_EQ(terminar[0]->m_strSubject.toStdString(), kTerminar);
    // The blank at the end belongs to the expected text: the location is shown untrimmed.
    EXPECT_EQ(terminar[0]->m_strLocation.toStdString(), "em casa ");
    EXPECT_TRUE(terminar[0]->allDay);
    // The span includes both its ends. In UTC it covers 27 and 28 April, in the -03 zone only the
    // 27th, yet the month calendar is expected to mark just the first day in either case.
    EXPECT_EQ(terminar[0]->days, (ui::DaySpan{c.terminarFirst, c.terminarLast}));
    EXPECT_EQ(View().m_dtEarliestStart, c.terminarFirst);
    EXPECT_EQ(Page().calendar().markedDays(), (std::set<QDate>{c.terminarFirst}));
}

// POSIX zone strings count hours west of UTC as positive: "<-03>3" is three hours behind and
// "JST-9" nine ahead. So 18:30 UTC (1110) becomes 15:30 (930) in the first, and 03:30 (210) on the
// following day in the second.
INSTANTIATE_TEST_SUITE_P(
    Zones, CalendarRoad,
    ::testing::Values(ZoneCase{"utc", "UTC0", false, QDate(2004, 8, 19), 1110, QDate(2021, 4, 27),
                               QDate(2021, 4, 28)},
                      ZoneCase{"sao_paulo", "<-03>3", false, QDate(2004, 8, 19), 930,
                               QDate(2021, 4, 27), QDate(2021, 4, 27)},
                      ZoneCase{"tokyo", "JST-9", false, QDate(2004, 8, 20), 210, QDate(2021, 4, 27),
                               QDate(2021, 4, 28)},
                      ZoneCase{"utc_advance", "UTC0", true, QDate(2004, 8, 19), 1110,
                               QDate(2021, 4, 27), QDate(2021, 4, 28)},
                      ZoneCase{"sao_paulo_advance", "<-03>3", true, QDate(2004, 8, 19), 930,
                               QDate(2021, 4, 27), QDate(2021, 4, 27)}),
    [](const ::testing::TestParamInfo<ZoneCase>& param) { return param.param.name; });

// Takes over the helpers but is used with TEST_F, so its tests have no parameter and must not call
// GetParam.
class CalendarCommands : public CalendarRoad {};

TEST_F(CalendarCommands, TheRibbonsCalendarCommandsActOnTheView) {
    const EnvScope tz("TZ", "UTC0");
    Open(false);
    for (const int id : {2001, 2002, 2003, 2004, app::kGoToButton, 32821, 33021})
        ASSERT_NE(frame->command(id), nullptr) << id;
    QMenu* goTo = frame->command(app::kGoToButton)->menu();
    ASSERT_NE(goTo, nullptr);
    // The size is asserted before the two entries are read by index.
    ASSERT_EQ(goTo->actions().size(), 2);
    EXPECT_EQ(goTo->actions()[0]->text(), QStringLiteral("Today"));
    EXPECT_EQ(goTo->actions()[1]->text(), QStringLiteral("Go to Date"));
    EXPECT_EQ(frame->command(2002)->text(), QStringLiteral("Work Week"));

    // Another view is active: "Today" and "Go to Date" are off and do nothing.
    frame->SwitchView(1);
    EXPECT_FALSE(frame->command(32821)->isEnabled());
    EXPECT_FALSE(frame->command(33021)->isEnabled());

    frame->ShowFolderItems(Folder("Calendar")->hItem);
    ui::CCalendarView& view = View();
    // The command ids follow the layout numbers, so 2003 must give type 2. Each pass checks that
    // the view, the kept setting and the planner options agree, and that just one of the four
    // commands is checked.
    for (const int type : {0, 1, 2, 3}) {
        frame->command(2001 + type)->trigger();
        EXPECT_EQ(view.PlannerType(), type);
        EXPECT_EQ(app::CVelmarqApp::instance()->m_nCalendarView, type);
        EXPECT_EQ(app::CVelmarqApp::instance()->m_plannerOptions.nViewType, type);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(frame->command(2001 + other)->isChecked(), other == type);
    }
    EXPECT_TRUE(frame->command(32821)->isEnabled());
    EXPECT_TRUE(frame->command(33021)->isEnabled());
    // The month calendar shows the sample's month; "Today" turns it to this month.
    ui::CCalendarBar& months = Page().calendar();
    // Reduces the day to the first of its month and tests it against a half-open range. With a
    // first month of August 2004 and two months shown, September is inside and 1 October is
    // outside.
    const auto shows = [&months](QDate day) {
        const QDate month(day.year(), day.month(), 1);
        return month >= months.firstMonth() &&
               month < months.firstMonth().addMonths(months.MonthCount());
    };
    // Makes sure the current month is out of sight beforehand; otherwise the check after "Today"
    // would prove nothing.
    ASSERT_FALSE(shows(QDate::currentDate()));
    frame->command(32821)->trigger();
    EXPECT_EQ(view.CurrentDate(), QDate::currentDate());
    // "Today" turns itself off once the planner stands on the current date, and comes back on when
    // "Go to Date" moves it away.
    EXPECT_FALSE(frame->command(32821)->isEnabled());
    EXPECT_TRUE(shows(QDate::currentDate()));

    // "Go to Date": OK moves the planner there, Escape changes nothing.
    WhenModalShows([](QWidget* modal) {
        auto* dialog = qobject_cast<ui::CGotoDayDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Go to Date"));
        EXPECT_EQ(dialog->datePicker()->date(), QDate::currentDate());
        dialog->datePicker()->setDate(QDate(2004, 8, 19));
        dialog->okButton()->click();
    });
    // The dialog is modal, so its handler has to be registered before the trigger that opens it.
    frame->command(33021)->trigger();
    EXPECT_EQ(view.CurrentDate(), QDate(2004, 8, 19));
    EXPECT_EQ(state().m_dateGoto, ui::DaysOfDate(QDate(2004, 8, 19)));
    EXPECT_EQ(months.firstMonth(), QDate(2004, 8, 1));
    EXPECT_TRUE(frame->command(32821)->isEnabled());
    WhenModalShows([](QWidget* modal) {
        auto* dialog = qobject_cast<ui::CGotoDayDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Enters a different date before Escape, so a cancelled dialog that still applied its
        // picker would move the planner to 1999 and fail the check below.
        dialog->datePicker()->setDate(QDate(1999, 1, 1));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    frame->command(33021)->trigger();
    EXPECT_EQ(view.CurrentDate(), QDate(2004, 8, 19));
}

// The GoTo button opens its menu on a press; once a command of the menu has run, the button is
// drawn as any other, not as held down.
TEST_F(CalendarCommands, TheGoToButtonIsNotLeftPressedByItsMenu) {
    const EnvScope tz("TZ", "UTC0");
    Open(false);
    frame->ShowFolderItems(Folder("Calendar")->hItem);
    app::RibbonLargeButton* goTo = nullptr;
    // Several large buttons may exist, so the right one is recognised by sharing its default
    // action with the GoTo command.
    for (auto* button : frame->findChildren<app::RibbonLargeButton*>())
        if (button->defaultAction() == frame->command(app::kGoToButton))
            goTo = button;
    ASSERT_NE(goTo, nullptr);
    frame->command(2003)->trigger();
    // Schedules the menu click ahead of time, because the mouse click that opens the menu may not
    // return until the menu closes. The row is captured by value, as the timer fires after this
    // lambda has returned.
    const auto pick = [](int row) {
        QTimer::singleShot(50, [row] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            const QRect place = menu->actionGeometry(menu->actions()[row]);
            QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
        });
    };
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        // Only the second entry opens a dialog, which Escape has to close before the test can go
        // on.
        if (row == 1)
            WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        pick(row);
        // The pointer was over the button for the click and is elsewhere once the menu closed.
        goTo->setAttribute(Qt::WA_UnderMouse, true);
        QCursor::setPos(frame->mapToGlobal(frame->rect().center()));
        QTest::mouseClick(goTo, Qt::LeftButton);
        // Lets events still queued after the menu closed reach the button before its state is
        // read.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(goTo->isDown());
        EXPECT_FALSE(goTo->isChecked());
        EXPECT_FALSE(goTo->underMouse());
        ShootWindow(*frame, goTo->window()->frameGeometry(),
                    row == 0 ? QStringLiteral("goto_after_today.png")
                             : QStringLiteral("goto_after_go_to_date.png"));
    }
}

// Two separate settings objects share one folder, so the values read back must come from what was
// stored. Only m_nCalendarView is set before the save; the planner's view type is expected to
// follow it.
TEST_F(CalendarCommands, TheKeptLayoutSurvivesASaveAndALoad) {
    QTemporaryDir folder;
    app::AppSettings saved(folder.path());
    saved.m_nCalendarView = 2;
    ASSERT_TRUE(saved.SaveSettings());
    app::AppSettings loaded(folder.path());
    loaded.LoadSettings();
    EXPECT_EQ(loaded.m_nCalendarView, 2);
    EXPECT_EQ(loaded.m_plannerOptions.nViewType, 2);
}

TEST_F(CalendarCommands, TheResetEmptiesThePlannerAndTheMarks) {
    const EnvScope tz("TZ", "UTC0");
    Open(false);
    frame->ShowFolderItems(Folder("Calendar")->hItem);
    ASSERT_FALSE(View().planner().model().appointments().empty());
    ASSERT_FALSE(Page().calendar().markedDays().empty());
    // The two values differ on purpose: finding 1 in the planner options after the reset shows
    // that they were taken from the kept layout and did not stay at 3.
    app::CVelmarqApp::instance()->m_nCalendarView = 1;
    app::CVelmarqApp::instance()->m_plannerOptions.nViewType = 3;
    frame->ResetSessionState();
    EXPECT_TRUE(View().planner().model().appointments().empty());
    EXPECT_TRUE(Page().calendar().markedDays().empty());
    EXPECT_TRUE(Page().m_arrMarkedDates.empty());
    EXPECT_EQ(app::CVelmarqApp::instance()->m_plannerOptions.nViewType, 1);
}

TEST_F(CalendarCommands, AnEmptyCalendarOpensOnTodayInTheKeptLayout) {
    const EnvScope tz("TZ", "UTC0");
    Open(false);
    frame->ShowFolderItems(Folder("Calendar")->hItem);
    app::itemsintreeview* calendar = Folder("Calendar");
    // Empties the folder's own list after it has been shown once. The second ShowFolderItems then
    // has to replace rows, date and layout left from the first showing.
    std::get<app::CalendarItems>(calendar->pItems).clear();
    app::CVelmarqApp::instance()->m_nCalendarView = 2;
    frame->ShowFolderItems(calendar->hItem);
    EXPECT_EQ(state().m_nActiveView, 2);
    EXPECT_TRUE(View().planner().model().appointments().empty());
    EXPECT_EQ(View().CurrentDate(), QDate::currentDate());
    EXPECT_EQ(View().PlannerType(), 2);
    EXPECT_TRUE(Page().calendar().markedDays().empty());
}

}  // namespace
}  // namespace velmarq::testing
