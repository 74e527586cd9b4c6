// The preview dialogs' loaders over a real scan: the item decoded again reaches the window the
// frame forwards it to, the end always comes back with the outcome, and nothing counts towards
// the repair.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <tuple>

#include "app/shell/traverse_pst_file.h"
#include "app/windows/item_show.h"
#include "tests/app/scan/selection_scan.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"

namespace velmarq::testing {
namespace {

// Each test scans a sample file, puts recording widgets where the frame looks for its preview
// windows, and calls the frame's loader starters directly. LoadItem and LoadMail pump events until
// no job is running, so a test can check the reported outcome and the recorders as soon as they
// return. The tests then alter what a load depends on, such as the handle's generation, the source
// path, the scan flags or a target pointer, and check which outcome comes back and which recorder
// stays empty.
class RecordingShow final : public QWidget, public app::IItemShow {
  public:
    void ShowMailItem(const engine::ItemContentRecord& content) override {
        mails.push_back(content.strSubject);
    }
    void ShowAppointment(const engine::AppointmentPreviewRecord& preview) override {
        appointments.push_back(preview);
    }
    void ShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) override {
        tasks.push_back(preview);
    }
    // Left empty on purpose of the counts: a clear between loads does not drop earlier records, so
    // sizes add up over several loads in one test.
    void ClearItem() override {}

    std::vector<std::string> mails;
    std::vector<engine::AppointmentPreviewRecord> appointments;
    std::vector<engine::JournalTaskPreviewRecord> tasks;
};

class PreviewLoaderTest : public MainFrameTest {
  public:
    // The recorders are hooked up only after the scan, so they start out empty for the loads the
    // test makes itself.
    void ScanFixture(const char* fixture) {
        Make();
        ScanThroughSelection(*this, test::fixturePath(fixture));
        state().m_hReadingPane = &pane;
        state().m_hCalendarPreviewDlg = &calendar;
        state().m_hTaskJournalPreviewDlg = &tasks;
        state().m_hSearchPreviewDlg = &search;
    }

    // A folder's items are a variant with one alternative per row type, so folders holding another
    // type are skipped. Handles come in folder order, then row order.
    template <class Items>
    std::vector<engine::ItemHandle> Handles() const {
        std::vector<engine::ItemHandle> found;
        for (const auto& folder : frame->state().folders())
            if (const auto* rows = std::get_if<Items>(&folder.pItems))
                for (const auto& row : *rows)
                    found.push_back(row.nItemRef);
        return found;
    }

    // With no mail row the result is a default handle rather than a failure.
    engine::ItemHandle FirstMail() const {
        const app::MailItemSummary* row = FirstMailRow();
        return row ? row->nItemRef : engine::ItemHandle{};
    }

    // Runs the task loader to its end; the outcome, or none when it did not start.
    std::optional<engine::ItemPreviewOutcome> LoadItem(engine::ItemHandle item) {
        std::optional<engine::ItemPreviewOutcome> outcome;
        // Counted apart from the outcome, since a second call of the callback would only overwrite
        // the outcome and go unnoticed.
        int ends = 0;
        // The callback writes to locals of this function, so the function has to wait for the
        // job's end before it returns.
        const bool started = frame->StartPreviewTasksJournalThread(
            item, [&](const engine::ItemPreviewResult& result) {
                outcome = result.outcome;
                ++ends;
            });
        if (!started)
            return std::nullopt;
        // Checked before events are pumped: a started load holds its thread entry until its end
        // has been handled, and the entry must be gone after the wait.
        EXPECT_TRUE(frame->taskPreviewThread().has_value());
        EXPECT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(frame->taskPreviewThread().has_value());
        return outcome;
    }

    // Same pattern as LoadItem for the message dialog's loader. An empty result means the load did
    // not start, or that it ended without calling back.
    std::optional<engine::SelectedMailOutcome> LoadMail(engine::ItemHandle item) {
        std::optional<engine::SelectedMailOutcome> outcome;
        const bool started = frame->StartPreviewSearchedItemThread(
            item, [&](const engine::SelectedMailResult& result) { outcome = result.outcome; });
        if (!started)
            return std::nullopt;
        EXPECT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
        EXPECT_FALSE(frame->searchPreviewThread().has_value());
        return outcome;
    }

    RecordingShow pane, calendar, tasks, search;
};

// Compares the six counters as tuples of references. A counter added to KindCounts takes part only
// once it is added to both ties.
bool SameCounts(const app::KindCounts& a, const app::KindCounts& b) {
    return std::tie(a.m_nMailCount, a.m_nContactCount, a.m_nCalendarCount, a.m_nTaskCount,
                    a.m_nJournalCount, a.m_nNoteCount) ==
           std::tie(b.m_nMailCount, b.m_nContactCount, b.m_nCalendarCount, b.m_nTaskCount,
                    b.m_nJournalCount, b.m_nNoteCount);
}

TEST_F(PreviewLoaderTest, AnAppointmentReachesTheCalendarDialogAndCountsNothing) {
    ScanFixture("unicode/aspose-source-all-kinds.pst");
    const auto appointments = Handles<app::CalendarItems>();
    ASSERT_EQ(appointments.size(), 1u);
    // Both baselines are read after the scan, so a difference later can only come from the load.
    const app::KindCounts before = state().Counts();
    const std::size_t logLines = app::CVelmarqApp::instance()->m_arrLogInfo.size();
    EXPECT_EQ(LoadItem(appointments.front()), engine::ItemPreviewOutcome::Previewed);
    ASSERT_EQ(calendar.appointments.size(), 1u);
    EXPECT_EQ(calendar.appointments[0].subject, "Weekly meeting");
    EXPECT_EQ(calendar.appointments[0].location, "Room 5");
    EXPECT_TRUE(tasks.tasks.empty());
    EXPECT_TRUE(SameCounts(state().Counts(), before));
    EXPECT_EQ(app::CVelmarqApp::instance()->m_arrLogInfo.size(), logLines);
    // The frame's routing flags are the job's inputs, not the frame's state.
    EXPECT_FALSE(state().m_bTaskJournalPreviewOpen);
}

TEST_F(PreviewLoaderTest, TasksReachTheTaskDialogAndTheEndComesBackWithoutOne) {
    ScanFixture("unicode/iped-test_sample.pst");
    const auto items = Handles<app::TaskJournalItems>();
    ASSERT_EQ(items.size(), 2u);
    // Both loads go to the same recorder, one record each, which gives the two expected below.
    for (const auto& item : items)
        EXPECT_EQ(LoadItem(item), engine::ItemPreviewOutcome::Previewed);
    ASSERT_EQ(tasks.tasks.size(), 2u);
    EXPECT_EQ(tasks.tasks[0].kind, 12u);
    EXPECT_TRUE(calendar.appointments.empty());
    // With the task dialog gone the record goes nowhere, and the end still comes back.
    state().m_hTaskJournalPreviewDlg = nullptr;
    // Previewed reports that the item was decoded, not that a window took it: the recorder still
    // holds just the two from the loop.
    EXPECT_EQ(LoadItem(items.front()), engine::ItemPreviewOutcome::Previewed);
    EXPECT_EQ(tasks.tasks.size(), 2u);
}

TEST_F(PreviewLoaderTest, ItemsThatCannotBePreviewedEndWithTheirOutcome) {
    ScanFixture("unicode/aspose-source-all-kinds.pst");
    const engine::ItemHandle mail = FirstMail();
    EXPECT_EQ(LoadItem(mail), engine::ItemPreviewOutcome::NotPreviewable);
    // The handle still names an existing item and differs only in its generation, so it is the
    // generation that gets it refused.
    engine::ItemHandle stale = Handles<app::CalendarItems>().front();
    stale.generation += 1;
    EXPECT_EQ(LoadItem(stale), engine::ItemPreviewOutcome::StaleHandle);
    const auto source = state().m_strSourcePath;
    // The path now ends in ".gone" and names no file, while the handle is a current one, so the
    // failure comes from opening the source.
    state().m_strSourcePath = source.string() + ".gone";
    EXPECT_EQ(LoadItem(Handles<app::CalendarItems>().front()),
              engine::ItemPreviewOutcome::SourceUnreadable);
    EXPECT_EQ(LoadMail(mail), engine::SelectedMailOutcome::SourceUnreadable);
    state().m_strSourcePath = source;
    EXPECT_TRUE(calendar.appointments.empty());
    EXPECT_TRUE(search.mails.empty());
    // Loads that fail must also take back any wait cursor; a null override means that none is left
    // on Qt's cursor stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The index and engine class follow the kind of file and the procedure of the last scan; a slot
// the scan did not fill means the mailbox is gone and nothing is read.
TEST_F(PreviewLoaderTest, TheScanOfTheFilesKindAndProcedurePicksTheIndex) {
    ScanFixture("unicode/aspose-source-all-kinds.pst");
    const engine::ItemHandle item = Handles<app::CalendarItems>().front();
    struct Case {
        int pstKind;
        bool advance;
        engine::ItemPreviewOutcome outcome;
    };
    // The handle comes from a normal scan of a Unicode file, which is kind 2. Kind 0 finds the
    // same index; kind 1 or the advance flag points to a slot this scan did not fill, so the same
    // handle counts as stale.
    for (const Case& c : {Case{2, false, engine::ItemPreviewOutcome::Previewed},
                          Case{0, false, engine::ItemPreviewOutcome::Previewed},
                          Case{1, false, engine::ItemPreviewOutcome::StaleHandle},
                          Case{2, true, engine::ItemPreviewOutcome::StaleHandle}}) {
        state().m_nPstKind = c.pstKind;
        state().m_bAdvanceScan = c.advance;
        EXPECT_EQ(LoadItem(item), c.outcome) << c.pstKind << " " << c.advance;
    }
    // Two of the four cases are previewed, and the stale ones deliver nothing.
    EXPECT_EQ(calendar.appointments.size(), 2u);
}

TEST_F(PreviewLoaderTest, AFoundMailGoesToTheMessageDialogNotTheReadingPane) {
    ScanFixture("unicode/aspose-source-all-kinds.pst");
    const engine::ItemHandle mail = FirstMail();
    ASSERT_EQ(state().m_nSelectedRow, -1);
    EXPECT_EQ(LoadMail(mail), engine::SelectedMailOutcome::Shown);
    EXPECT_EQ(search.mails.size(), 1u);
    EXPECT_TRUE(pane.mails.empty());
    // The load itself moved the row from -1 to 0, so a mail opened before any selection is
    // delivered too.
    EXPECT_EQ(state().m_nSelectedRow, 0);
    // While the reading pane's load runs, its mail would reach the dialog: nothing starts.
    state().m_bItemThreadRunning = true;
    EXPECT_EQ(LoadMail(mail), std::nullopt);
    state().m_bItemThreadRunning = false;
}

TEST_F(PreviewLoaderTest, OneLoaderOfEachKindRunsAtATime) {
    ScanFixture("unicode/aspose-source-all-kinds.pst");
    const engine::ItemHandle item = Handles<app::CalendarItems>().front();
    EXPECT_TRUE(frame->StartPreviewTasksJournalThread(item, {}));
    // No events are pumped between the two starts, so the first load still holds its slot and the
    // second is refused. The empty callbacks show that a loader runs without one.
    EXPECT_FALSE(frame->StartPreviewTasksJournalThread(item, {}));
    // The limit is per loader: the mail load starts while the task load is still running.
    EXPECT_TRUE(frame->StartPreviewSearchedItemThread(FirstMail(), {}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_FALSE(frame->taskPreviewThread().has_value());
    EXPECT_FALSE(frame->searchPreviewThread().has_value());
}

}  // namespace
}  // namespace velmarq::testing
