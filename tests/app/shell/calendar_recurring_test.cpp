// A recurring appointment written by our own writer into a new file, recovered through the real
// window: the calendar marks it as recurring only when the file holds its clip start too.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/app/shell/window_road.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/env_scope.h"
#include "tests/engine/write/written_item.h"
#include "tests/support/temp_dir.h"
#include "ui/calendar/calendar_view.h"

namespace velmarq::testing {
namespace {

constexpr std::int64_t kStart = 1'700'000'000;  // 14 November 2023, 22:13:20 UTC

// Builds the same appointment for both test values except for pftClipStart. nRecurring is 1 either
// way, so a different mark in the window can only come from the clip start.
pst::DecodedItem Appointment(bool clipStart) {
    pst::DecodedItem item = engine::test::MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .messageClass(std::nullopt)
                                .subject("Weekly review")
                                .build();
    auto a = std::make_unique<pst::AppointmentRecord>();
    a->pftStart = engine::test::StoredFileTime(engine::test::FileTimeAt(kStart));
    // The end is 1800 seconds after the start, 22:43:20 UTC, so the appointment stays within one
    // day in the zone the test sets.
    a->pftEnd = engine::test::StoredFileTime(engine::test::FileTimeAt(kStart + 1800));
    if (clipStart)
        a->pftClipStart = engine::test::StoredFileTime(engine::test::FileTimeAt(kStart));
    a->nRecurring = 1;
    item.pAppointment = std::move(a);
    return item;
}

class CalendarRecurring : public WindowRoadFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(CalendarRecurring, TheMarkNeedsTheRecurringFlagAndAClipStart) {
    const bool clipStart = GetParam();
    // The zone is fixed before anything is written or shown, because the day checked at the end is
    // a local one. At two hours east of UTC the same start would already fall on 15 November.
    const engine::test::EnvScope tz("TZ", "UTC0");
    velmarq::test::TempDir dir;
    const engine::test::ItemFile file{.path = dir.path() / "recurring.pst",
                                      .folder = "Calendar",
                                      .containerClass = "IPF.Appointment"};
    ASSERT_EQ(engine::test::WriteItemFile(file, Appointment(clipStart)).status,
              engine::ItemSaveStatus::Written);
    Make();
    frame->resize(1100, 720);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(OpenAndScan(file.path));
    // The folder is found by its type, not its name. The pointer refers to the node in the
    // session's own folder list, and stays null when no calendar folder was recovered.
    app::itemsintreeview* calendar = nullptr;
    for (auto& node : state().folders()) {
        if (node.nItemType == app::kCalendarFolderType)
            calendar = &node;
    }
    ASSERT_NE(calendar, nullptr);
    frame->ShowFolderItems(calendar->hItem);
    auto* view = dynamic_cast<ui::CCalendarView*>(frame->frameWindow(app::kCalendarWindow));
    ASSERT_NE(view, nullptr);
    const auto& shown = view->planner().model().appointments();
    // Stops the test unless exactly one row arrived, since the checks below index the first
    // element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].m_strSubject, QStringLiteral("Weekly review"));
    // The expected mark equals the parameter: false without a clip start, even though the
    // recurring flag was written as 1.
    EXPECT_EQ(shown[0].m_bRecurring, clipStart);
    EXPECT_EQ(shown[0].m_nImportance, 0);
    EXPECT_EQ(view->m_dtEarliestStart, QDate(2023, 11, 14));
}

INSTANTIATE_TEST_SUITE_P(ClipStart, CalendarRecurring, ::testing::Bool());

}  // namespace
}  // namespace velmarq::testing
