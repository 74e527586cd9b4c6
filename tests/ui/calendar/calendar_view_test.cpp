// The calendar view and the month calendar over a recording frame: hit tests and double clicks,
// the layout commands, "Today" and "Go to Date", the month calendar's selection through the
// document, tooltips, and a planner that nothing changes.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include "app/filing/recovered_folders.h"
#include "tests/engine/save/env_scope.h"
#include "tests/support/fake_view_frame.h"
#include "ui/calendar/calendar_bar.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/locale_texts.h"
#include "ui/calendar/planner_ctrl.h"
#include "ui/navigation/folder_bars.h"

namespace velmarq::ui {
namespace {

using engine::test::EnvScope;
using testing::FakeViewFrame;

engine::FileTime Utc(int year, int month, int day, int hour = 0, int minute = 0) {
    const QDateTime time(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    return static_cast<engine::FileTime>(time.toMSecsSinceEpoch() * 10'000 +
                                         116'444'736'000'000'000);
}

QDate Mar(int day) {
    return QDate(2024, 3, day);
}

engine::ItemHandle Handle(pst::NodeIndex node) {
    return {node, 0x200u + node, 1};
}

app::FiledItem<engine::RecoveredCalendarItem> Row(const std::string& subject,
                                                  std::optional<engine::FileTime> start,
                                                  std::optional<engine::FileTime> end,
                                                  engine::ItemHandle item) {
    app::FiledItem<engine::RecoveredCalendarItem> row;
    row.fields.strSubject = subject;
    row.fields.dtStart = start;
    row.fields.dtEnd = end;
    row.nItemRef = item;
    return row;
}

class CalendarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        frame.values.m_nCalendarView = 3;
        frame.values.m_plannerOptions.nViewType = 3;
        frame.recovery.m_nActiveView = 2;
        view = std::make_unique<CCalendarView>(frame);
        view->resize(900, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void Load(const app::CalendarItems& items) {
        view->ClearItems();
        view->LoadCalendarAppointments(items);
        QCoreApplication::processEvents();
    }
    // A point inside the appointment's first box.
    QPoint Inside(const std::string& subject) {
        for (const CAppointment& item : view->planner().model().appointments()) {
            if (item.m_strSubject.toStdString() == subject) {
                const QRect box = view->planner().BoxOf(&item);
                EXPECT_FALSE(box.isEmpty()) << subject;
                return box.center();
            }
        }
        ADD_FAILURE() << subject;
        return {};
    }

    const EnvScope tz{"TZ", "UTC0"};
    FakeViewFrame frame;
    std::unique_ptr<CCalendarView> view;
};

TEST_F(CalendarViewTest, FolderOpensOnItsEarliestStartInTheKeptLayout) {
    frame.values.m_plannerOptions.nViewType = 2;
    Load({Row("late", Utc(2024, 3, 20, 9), Utc(2024, 3, 20, 10), Handle(1)),
          Row("none", std::nullopt, std::nullopt, Handle(2)),
          Row("early", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(3))});
    EXPECT_EQ(view->m_dtEarliestStart, Mar(13));
    EXPECT_EQ(view->PlannerType(), 2);
    EXPECT_EQ(view->planner().model().days(), (DaySpan{Mar(11), Mar(17)}));
    // The record without a start has no day: it is not kept.
    EXPECT_EQ(view->planner().model().appointments().size(), 2u);

    Load({});
    EXPECT_EQ(view->CurrentDate(), QDate::currentDate());
    EXPECT_TRUE(view->planner().model().appointments().empty());
}

TEST_F(CalendarViewTest, DoubleClickOpensThePreviewOfTheAppointmentUnderThePoint) {
    frame.values.m_plannerOptions.nViewType = 0;
    Load({Row("with node", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(7)),
          Row("no node", Utc(2024, 3, 13, 14), Utc(2024, 3, 13, 15), engine::ItemHandle{})});
    CPlannerCtrl& planner = view->planner();

    const QPoint box = Inside("with node");
    EXPECT_EQ(planner.HitTest(box).appointment->m_nItemRef, Handle(7));
    QTest::mouseDClick(planner.viewport(), Qt::LeftButton, {}, box);
    ASSERT_EQ(frame.opener.appointments.size(), 1u);
    EXPECT_EQ(frame.opener.appointments[0], Handle(7));

    // An appointment without a node and an empty slot open nothing.
    QTest::mouseDClick(planner.viewport(), Qt::LeftButton, {}, Inside("no node"));
    const QPoint emptySlot(planner.viewport()->width() - 20, planner.viewport()->height() - 10);
    EXPECT_EQ(planner.HitTest(emptySlot).area, CPlannerCtrl::Area::Empty);
    QTest::mouseDClick(planner.viewport(), Qt::LeftButton, {}, emptySlot);
    EXPECT_EQ(frame.opener.appointments.size(), 1u);
}

TEST_F(CalendarViewTest, MonthPartsThatAreNoAppointmentOpenNothing) {
    app::CalendarItems items;
    for (int i = 0; i < 30; ++i)
        items.push_back(Row("busy " + std::to_string(i), Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10),
                            Handle(static_cast<pst::NodeIndex>(10 + i))));
    Load(items);
    CPlannerCtrl& planner = view->planner();
    ASSERT_EQ(view->PlannerType(), kPlannerMonth);

    EXPECT_EQ(planner.HitTest(QPoint(300, 5)).area, CPlannerCtrl::Area::WeekdayRow);
    EXPECT_EQ(planner.HitTest(QPoint(5, 100)).area, CPlannerCtrl::Area::CaptionStrip);
    // The full cell lists what fits and a "+n" mark for the rest.
    const CAppointment* first = &planner.model().appointments().front();
    const QRect firstBox = planner.BoxOf(first);
    ASSERT_FALSE(firstBox.isEmpty());
    QPoint more;
    for (int y = firstBox.top(); y < planner.viewport()->height() && more.isNull(); ++y) {
        for (int x = firstBox.left(); x <= firstBox.right(); ++x) {
            if (planner.HitTest({x, y}).area == CPlannerCtrl::Area::MoreMark) {
                more = {x, y};
                break;
            }
        }
    }
    ASSERT_FALSE(more.isNull());
    for (const QPoint point : {QPoint(300, 5), QPoint(5, 100), more})
        QTest::mouseDClick(planner.viewport(), Qt::LeftButton, {}, point);
    EXPECT_TRUE(frame.opener.appointments.empty());
    QTest::mouseDClick(planner.viewport(), Qt::LeftButton, {}, firstBox.center());
    EXPECT_EQ(frame.opener.appointments.size(), 1u);
}

TEST_F(CalendarViewTest, LayoutCommandsSetTheLayoutAndBothKeptTypes) {
    Load({Row("a", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(1))});
    const std::pair<int, DaySpan> cases[] = {
        {kPlannerDay, {Mar(13), Mar(13)}},
        {kPlannerWorkWeek, {Mar(11), Mar(15)}},
        {kPlannerWeek, {Mar(11), Mar(17)}},
        {kPlannerMonth, {QDate(2024, 2, 26), Mar(31)}},
    };
    for (const auto& [type, days] : cases) {
        view->OnViewType(type);
        EXPECT_EQ(view->PlannerType(), type);
        EXPECT_EQ(view->planner().model().days(), days);
        EXPECT_EQ(frame.values.m_nCalendarView, type);
        EXPECT_EQ(frame.values.m_plannerOptions.nViewType, type);
    }
}

TEST_F(CalendarViewTest, TodayAndGoToDateActOnlyOnTheActiveCalendar) {
    Load({Row("a", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(1))});
    int asked = 0;
    std::optional<QDate> answer = QDate(2025, 6, 2);
    view->SetDateChooser([&](QWidget*) {
        ++asked;
        return answer;
    });

    frame.recovery.m_nActiveView = 1;
    view->OnToday();
    view->OnGoToDate();
    EXPECT_EQ(view->CurrentDate(), Mar(13));
    EXPECT_EQ(asked, 0);

    frame.recovery.m_nActiveView = 2;
    view->OnGoToDate();
    EXPECT_EQ(view->CurrentDate(), QDate(2025, 6, 2));
    EXPECT_EQ(frame.recovery.m_dateGoto, DaysOfDate(QDate(2025, 6, 2)));
    answer.reset();
    view->OnGoToDate();
    EXPECT_EQ(view->CurrentDate(), QDate(2025, 6, 2));
    view->OnToday();
    EXPECT_EQ(view->CurrentDate(), QDate::currentDate());
}

TEST_F(CalendarViewTest, NothingTheUserDoesChangesAnAppointment) {
    frame.values.m_plannerOptions.nViewType = 0;
    Load({Row("fixed", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(1))});
    CPlannerCtrl& planner = view->planner();
    const auto before = planner.model().appointments();
    const QPoint box = Inside("fixed");
    QTest::mousePress(planner.viewport(), Qt::LeftButton, {}, box);
    QTest::mouseMove(planner.viewport(), box + QPoint(0, 120));
    QTest::mouseRelease(planner.viewport(), Qt::LeftButton, {}, box + QPoint(0, 120));
    EXPECT_NE(planner.selected(), nullptr);
    for (const int key : {Qt::Key_Delete, Qt::Key_Return, Qt::Key_X, Qt::Key_Space})
        QTest::keyClick(&planner, static_cast<Qt::Key>(key));
    QTest::keyClicks(&planner, QStringLiteral("new subject"));
    const auto& after = planner.model().appointments();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].m_strSubject, before[0].m_strSubject);
    EXPECT_EQ(after[0].m_start, before[0].m_start);
    EXPECT_EQ(after[0].m_finish, before[0].m_finish);
}

TEST_F(CalendarViewTest, TooltipsFollowTheMode) {
    frame.values.m_plannerOptions.nViewType = 0;
    Load({Row("Tipped", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(1))});
    const QPoint box = Inside("Tipped");
    EXPECT_TRUE(view->planner().ToolTipAt(box).contains(QStringLiteral("Tipped")));
    app::PlannerOptions options = frame.values.m_plannerOptions;
    options.nToolTipMode = 0;
    view->ApplyCalendarOptions(options, true);
    EXPECT_TRUE(view->planner().ToolTipAt(box).isEmpty());
}

TEST_F(CalendarViewTest, RecurringAppointmentsCarryTheirMarkAndNoImportance) {
    auto row = Row("again", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(1));
    row.fields.bRecurring = 1;
    Load({row, Row("once", Utc(2024, 3, 13, 11), Utc(2024, 3, 13, 12), Handle(2))});
    const auto& items = view->planner().model().appointments();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].m_bRecurring);
    EXPECT_FALSE(items[1].m_bRecurring);
    for (const CAppointment& item : items) {
        EXPECT_EQ(item.m_nImportance, 0);
        EXPECT_EQ(item.m_bPrivate, 0);
    }
}

// The Calendar page and the view, joined through the frame's document.
class DateNavigatorTest : public CalendarViewTest {
  protected:
    void SetUp() override {
        CalendarViewTest::SetUp();
        page = std::make_unique<CCalendarBarDlg>(frame);
        Load({Row("a", Utc(2024, 3, 13, 9), Utc(2024, 3, 13, 10), Handle(1))});
    }
    std::unique_ptr<CCalendarBarDlg> page;
};

TEST_F(DateNavigatorTest, ThreeDaysShowInTheDayLayout) {
    page->calendar().SelectRange(Mar(12), Mar(14));
    EXPECT_EQ(frame.doc.m_dateRangeStart, DaysOfDate(Mar(12)));
    EXPECT_EQ(frame.doc.m_dateRangeEnd, DaysOfDate(Mar(14)));
    EXPECT_EQ(view->PlannerType(), kPlannerDay);
    EXPECT_EQ(view->planner().model().days(), (DaySpan{Mar(12), Mar(14)}));
    EXPECT_EQ(frame.values.m_nCalendarView, 0);
    EXPECT_EQ(frame.values.m_plannerOptions.nViewType, 0);
}

TEST_F(DateNavigatorTest, EightDaysTurnToTheMonthLayout) {
    view->OnViewType(kPlannerDay);
    page->calendar().SelectRange(Mar(11), Mar(18));
    EXPECT_EQ(view->PlannerType(), kPlannerMonth);
    EXPECT_EQ(view->planner().model().days(), (DaySpan{Mar(11), Mar(24)}));
    EXPECT_EQ(frame.values.m_nCalendarView, 3);
    EXPECT_EQ(frame.values.m_plannerOptions.nViewType, 3);
}

TEST_F(DateNavigatorTest, ClearingSendsOneNoticeOnlyForASelectionAndLeavesThePlanner) {
    QSignalSpy notices(&frame.doc, &app::CVelmarqDoc::changed);
    page->ClearSelection();
    EXPECT_EQ(notices.count(), 0);

    page->calendar().SelectRange(Mar(12), Mar(14));
    ASSERT_EQ(notices.count(), 1);
    page->ClearMarkedDates();
    EXPECT_EQ(notices.count(), 2);
    EXPECT_EQ(frame.doc.m_dateRangeStart, 0.0);
    EXPECT_EQ(frame.doc.m_dateRangeEnd, 0.0);
    EXPECT_TRUE(page->calendar().SelectedDays().empty());
    // The empty range leaves the planner on the days it showed.
    EXPECT_EQ(view->planner().model().days(), (DaySpan{Mar(12), Mar(14)}));
}

TEST_F(DateNavigatorTest, AnotherFolderClearsTheSelectionAndReplacesTheMarks) {
    app::RecoveryState& state = frame.recovery;
    const auto addFolder = [&](engine::TreeItem item, const std::string& name,
                               app::CalendarItems rows) -> app::itemsintreeview& {
        app::itemsintreeview& node = state.AddFolderNode(item, 1, name, 8, item, 1);
        app::EnsureContainer(node);
        std::get<app::CalendarItems>(node.pItems) = std::move(rows);
        node.nItemCount = static_cast<int>(std::get<app::CalendarItems>(node.pItems).size());
        state.m_arrCalendarFolders.push_back({item, name});
        return node;
    };
    addFolder(61, "one", {Row("x", Utc(2024, 3, 5, 9), std::nullopt, Handle(1))});
    addFolder(62, "two",
              {Row("y", Utc(2024, 4, 9, 9), std::nullopt, Handle(2)),
               Row("z", std::nullopt, std::nullopt, Handle(3))});
    CCalendarListBar& list = page->calendarListBar();
    list.OnClickTask(61);
    EXPECT_EQ(page->calendar().markedDays(), (std::set<QDate>{Mar(5)}));
    page->calendar().SelectRange(Mar(12), Mar(14));

    QSignalSpy notices(&frame.doc, &app::CVelmarqDoc::changed);
    list.OnClickTask(62);
    EXPECT_EQ(notices.count(), 1);
    EXPECT_TRUE(page->calendar().SelectedDays().empty());
    EXPECT_EQ(page->calendar().markedDays(), (std::set<QDate>{QDate(2024, 4, 9)}));
}

TEST_F(DateNavigatorTest, FirstDayOfWeekFollowsTheOptionOrTheLocale) {
    app::PlannerOptions options;
    options.nFirstDayOfWeek = -1;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    page->ApplyPlannerOptions(options);
    EXPECT_EQ(page->calendar().firstDayOfWeek(), Qt::Sunday);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    page->ApplyPlannerOptions(options);
    EXPECT_EQ(page->calendar().firstDayOfWeek(), Qt::Monday);
    options.nFirstDayOfWeek = 3;
    page->ApplyPlannerOptions(options);
    EXPECT_EQ(page->calendar().firstDayOfWeek(), Qt::Wednesday);
}

TEST(CalendarBar, ClickShiftClickDragAndKeysSelectDays) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CCalendarBar bar;
    bar.resize(200, 250);
    bar.SetFirstDayOfWeek(Qt::Monday);
    bar.ShowMonth(Mar(1));
    bar.show();
    QSignalSpy changes(&bar, &CCalendarBar::selectionChanged);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.DayRect(Mar(12)).center());
    EXPECT_EQ(bar.SelectedDays(), (std::vector<QDate>{Mar(12)}));
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::ShiftModifier, bar.DayRect(Mar(14)).center());
    EXPECT_EQ(bar.SelectedDays(), (std::vector<QDate>{Mar(12), Mar(13), Mar(14)}));
    QTest::mousePress(&bar, Qt::LeftButton, {}, bar.DayRect(Mar(4)).center());
    QTest::mouseMove(&bar, bar.DayRect(Mar(5)).center());
    QMouseEvent drag(QEvent::MouseMove, QPointF(bar.DayRect(Mar(6)).center()),
                     QPointF(bar.mapToGlobal(bar.DayRect(Mar(6)).center())), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&bar, &drag);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, bar.DayRect(Mar(6)).center());
    EXPECT_EQ(bar.SelectedDays(), (std::vector<QDate>{Mar(4), Mar(5), Mar(6)}));
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.SelectedDays(), (std::vector<QDate>{Mar(7)}));
    QTest::keyClick(&bar, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(bar.SelectedDays().size(), 8u);
    EXPECT_GE(changes.count(), 5);
    // Days outside the month and the arrows are no day.
    EXPECT_FALSE(bar.DayAt(bar.PreviousArrow().center()));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.NextArrow().center());
    EXPECT_EQ(bar.firstMonth(), QDate(2024, 4, 1));
    QLocale::setDefault(QLocale::c());
}

// Day names and times of the calendar: the locale's, or English names and "HH:mm" under C.
TEST(CalendarTexts, DayNamesAndTimesFollowTheLocaleOrFallBackUnderC) {
    const struct {
        QLocale locale;
        const char* monday;
        const char* tenOClock;
    } cases[] = {
        {QLocale::c(), "M", "10:00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "M", "10:00\u202fAM"},
        {QLocale(QLocale::German, QLocale::Germany), "M", "10:00"},
        {QLocale(QLocale::French, QLocale::France), "L", "10:00"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(ShownLocale().dayName(Qt::Monday, QLocale::NarrowFormat),
                  QString::fromUtf8(c.monday))
            << c.locale.name().toStdString();
        // Some locales put a narrow space before AM; either space is the locale's own.
        QString time = ShortTimeText(QTime(10, 0));
        time.replace(QChar(0x202F), QLatin1Char(' '));
        QString expected = QString::fromUtf8(c.tenOClock);
        expected.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(time, expected) << c.locale.name().toStdString();
        EXPECT_FALSE(ShortTimeText(QTime(23, 0)).contains(QStringLiteral(":00:00")));
    }
    QLocale::setDefault(QLocale::c());
}

// Every hour of the time ruler fits it, "10:00 AM" included.
TEST(CalendarTexts, TheTimeRulerFitsEveryHour) {
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        CPlannerCtrl planner;
        for (int hour = 0; hour < 24; ++hour) {
            const QString text = ShortTimeText(QTime(hour, 0));
            EXPECT_LE(planner.fontMetrics().horizontalAdvance(text) + 4, planner.RulerWidth())
                << text.toStdString();
        }
    }
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace velmarq::ui
