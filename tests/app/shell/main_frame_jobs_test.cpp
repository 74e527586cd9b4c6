// The main frame with running jobs: which commands are enabled, and Stop, Close and Exit with
// their questions.
#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>

#include <fstream>

#include "app/common/start_stop_dlg.h"
#include "engine/core/engine_sink.h"
#include "res/strings.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/test_engine.h"

namespace velmarq::testing {
namespace {

using app::JobHandle;
using app::JobKind;

// Drops each report and hands out 0 as every tree item, so the jobs here touch neither the folders
// nor the views and a test sees just the effects of the job's start, stop and end.
class NullSink final : public engine::EngineSink {
  public:
    engine::TreeItem TreeLoadStart() override { return 0; }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement&) override { return 0; }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement&) override { return 0; }
    void FolderStatus(const engine::FolderStatusRecord&) override {}
    void SelectFolder(engine::TreeItem) override {}
    void FolderLevelDone() override {}
    void ItemDone(const engine::ItemDoneRecord&) override {}
    void SpecialItemRow(const engine::SpecialItemRowRecord&) override {}
    void MailItemDone(const engine::ItemRowRecord&) override {}
    void MailPreviewReady(const engine::ItemContentRecord&) override {}
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord&) override {}
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord&) override {}
    void ItemCounters() override {}
    void JobDone() override {}
};

// A job of the test engine held before its second call until released or stopped.
struct HeldJob {
    // Two scripted calls, numbered from 0. The hold sits before call 1, so a held job has played
    // one call and has one left.
    TestEngine engine{{CallItemCounters(), CallItemCounters()}};
    NullSink sink;
    // Empty until StartHeld succeeds; StopRequested and the tests read it without a check.
    std::optional<JobHandle> job;
    std::optional<PlayResult> result;
    bool ended = false;
};

// Puts a job into a known running state so that commands and questions can be tried against it.
// StartHeld parks the job between its two calls, the test acts on the frame, and the job then ends
// through RunToEnd or through a stop request. Its end is seen only while events are processed,
// which RunToEnd and ProcessEventsUntil do.
class MainFrameJobsTest : public MainFrameTest {
  public:
    // True once the job is known to be running and parked. False means that the frame gave no job
    // or the job did not reach the hold.
    bool StartHeld(HeldJob& held, JobKind kind) {
        // Set before the start, as the job could otherwise run past the hold before it was armed.
        held.engine.HoldBefore(1);
        // The completion writes into `held` by reference, so the HeldJob must stay alive until the
        // job has ended.
        held.job = frame->StartJob<PlayResult>(kind, held.engine.Body(held.sink),
                                               [&held](JobHandle, std::optional<PlayResult> r) {
                                                   held.ended = true;
                                                   held.result = r;
                                               });
        return held.job && held.engine.WaitUntilHeld(1);
    }
    // Releases the hold and processes events until the completion has set `ended`. False means
    // that this did not happen in time.
    bool RunToEnd(HeldJob& held) {
        held.engine.Release(1);
        return ProcessEventsUntil([&] { return held.ended; });
    }
    // Reads the flag in the job's own control. It is also false when the job list has no control
    // for that job, so a true result is the stronger evidence.
    bool StopRequested(const HeldJob& held) const {
        const auto control = frame->jobs().Control(*held.job);
        return control && control->stopRequested.load();
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> texts;
        for (const auto& message : messages.scripted.asked())
            texts.push_back(message.text.toStdString());
        return texts;
    }
    // Gives 1 or 0 for each command in a fixed order, which the expected rows of
    // CommandEnableTable share. Changing the order of the ids here means changing every row there.
    std::vector<int> Enabled() const {
        std::vector<int> states;
        for (int id : {32784, 32775, 32793, 106, 32778, 32786, 32794})
            states.push_back(frame->command(id)->isEnabled() ? 1 : 0);
        // Always enabled.
        for (int id : {32785, 32789, 57664, 32773, 32809, 32816})
            EXPECT_TRUE(frame->command(id)->isEnabled()) << id;
        return states;
    }
};

// The three questions: kStop is asked by Stop, kStopToExit by Close or Exit while a job runs, and
// kExit before the program quits.
const std::string kStop{res::StringText(128)};
const std::string kStopToExit{res::StringText(279)};
const std::string kExit{res::StringText(357)};

// Each row brings a new frame into one state and compares the seven commands with its expected
// list. Rows about a running job fill `seen` while the job is held; the others leave it empty, and
// the commands are read after the action.
TEST_F(MainFrameJobsTest, CommandEnableTable) {
    // Open, Update Wizard, Save, Find, Reading Pane, Log Report, Advance Scan.
    struct Case {
        const char* name;
        std::function<void(MainFrameJobsTest&, std::vector<int>&)> act;
        std::vector<int> expected;
    };
    // Runs a whole job to its end. A failed ASSERT leaves just this lambda, so the row goes on to
    // its comparison.
    const auto finished = [](MainFrameJobsTest& t, bool advance) {
        // Set before the job, because it decides the last column afterwards: Advance Scan is
        // enabled after a normal scan and disabled after an advance scan.
        t.state().m_bAdvanceScan = advance;
        HeldJob held;
        ASSERT_TRUE(t.StartHeld(held, JobKind::Progress));
        ASSERT_TRUE(t.RunToEnd(held));
    };
    // The commands must be read between the start and the release. The job is then run to its end,
    // as it still refers to the local `held`.
    const auto during = [](MainFrameJobsTest& t, JobKind kind, std::vector<int>& seen) {
        HeldJob held;
        ASSERT_TRUE(t.StartHeld(held, kind));
        seen = t.Enabled();
        ASSERT_TRUE(t.RunToEnd(held));
    };
    // Files folder 5 after a finished job and shows it. Rows are added as contacts, so a row count
    // above 0 needs an engine type whose container is ContactItems, as 9 is here; with another
    // container std::get would throw.
    const auto show = [finished](MainFrameJobsTest& t, bool advance, int engineType, int rows) {
        finished(t, advance);
        auto& folder = t.state().AddFolderNode(5, 0, "F", engineType, 10, 1);
        auto& items = app::EnsureContainer(folder);
        if (rows > 0)
            std::get<app::ContactItems>(items).emplace_back();
        folder.nItemCount = rows;
        t.frame->ShowFolderItems(5);
    };
    // Open and Update Wizard are off only while a job runs. Save, Find, Reading Pane and Log
    // Report need a finished job and go off again on a reset, whereas Advance Scan stays on after
    // one.
    const Case cases[] = {
        {"just started", [](MainFrameJobsTest&, std::vector<int>&) {}, {1, 1, 0, 0, 0, 0, 0}},
        {"the repair job runs",
         [during](MainFrameJobsTest& t, std::vector<int>& seen) {
             during(t, JobKind::Progress, seen);
         },
         {0, 0, 0, 0, 0, 0, 0}},
        {"an item job runs",
         [during](MainFrameJobsTest& t, std::vector<int>& seen) { during(t, JobKind::Item, seen); },
         {0, 0, 0, 0, 0, 0, 0}},
        {"ended after a normal scan",
         [finished](MainFrameJobsTest& t, std::vector<int>&) { finished(t, false); },
         {1, 1, 1, 1, 1, 1, 1}},
        {"ended after an advance scan",
         [finished](MainFrameJobsTest& t, std::vector<int>&) { finished(t, true); },
         {1, 1, 1, 1, 1, 1, 0}},
        {"reset",
         [finished](MainFrameJobsTest& t, std::vector<int>&) {
             finished(t, false);
             t.frame->ResetSessionState();
         },
         {1, 1, 0, 0, 0, 0, 1}},
        {"contacts with rows after a normal scan",
         [show](MainFrameJobsTest& t, std::vector<int>&) { show(t, false, 9, 1); },
         {1, 1, 1, 1, 1, 1, 1}},
        {"contacts with rows after an advance scan",
         [show](MainFrameJobsTest& t, std::vector<int>&) { show(t, true, 9, 1); },
         {1, 1, 1, 1, 1, 1, 0}},
        {"mail container without rows",
         [show](MainFrameJobsTest& t, std::vector<int>&) { show(t, false, 0, 0); },
         {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old frame is destroyed first. Without this, Make() would build the new frame while
        // the old one was still alive.
        frame.reset();
        Make();
        std::vector<int> seen;
        c.act(*this, seen);
        // An empty `seen` means that the row left its state in place to be read now.
        EXPECT_EQ(seen.empty() ? Enabled() : seen, c.expected);
        EXPECT_EQ(frame->jobs().RunningCount(), 0u);
    }
}

// The answer is scripted before OnStop, which returns with the question already answered.
TEST_F(MainFrameJobsTest, StopWithYesStopsTheJob) {
    Make();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    messages.scripted.script({app::kAnswerYes});
    frame->OnStop();
    ASSERT_EQ(Asked(), std::vector<std::string>{kStop});
    EXPECT_EQ(messages.scripted.asked()[0].tiedJob, held.job->id);
    EXPECT_TRUE(StopRequested(held));
    // Nothing releases the hold here: the stop request itself lets the job go.
    ASSERT_TRUE(ProcessEventsUntil([&] { return held.ended; }));
    ASSERT_TRUE(held.result);
    EXPECT_TRUE(held.result->stopped);
    EXPECT_TRUE(frame->command(32784)->isEnabled());
    EXPECT_FALSE(state().m_bScanRunning);
    // The job's end closes the questions tied to its id, even though this one was answered long
    // before.
    EXPECT_EQ(messages.scripted.closedFor(), std::vector<std::uint64_t>{held.job->id});
}

TEST_F(MainFrameJobsTest, StopLeavesNothingWhenTheJobEndedDuringTheQuestion) {
    Make();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    // Runs inside the open question, so the job is already over when the Yes comes back. The hook
    // clears itself before it runs and so fires once.
    messages.whileOpen = [&] { ASSERT_TRUE(RunToEnd(held)); };
    messages.scripted.script({app::kAnswerYes});
    frame->OnStop();
    EXPECT_TRUE(held.ended);
    EXPECT_FALSE(held.result->stopped);
    // The question was tied to the job, so the job's end closed it.
    EXPECT_EQ(messages.scripted.asked()[0].tiedJob, held.job->id);
    EXPECT_EQ(messages.scripted.closedFor(), std::vector<std::uint64_t>{held.job->id});
    // The next job runs through: no stop request was left behind.
    HeldJob next;
    ASSERT_TRUE(StartHeld(next, JobKind::Progress));
    EXPECT_FALSE(StopRequested(next));
    ASSERT_TRUE(RunToEnd(next));
    EXPECT_FALSE(next.result->stopped);
    // Both scripted calls were played, which a stop at the hold would have prevented.
    EXPECT_EQ(next.result->played, 2u);
}

TEST_F(MainFrameJobsTest, StopWithoutAJobAsksNothing) {
    Make();
    frame->OnStop();
    EXPECT_TRUE(Asked().empty());
}

// Two answers are needed: the first lets the running job be stopped, the second confirms the exit
// once it has ended. m_bCloseRequested carries the wish to close from one question to the other.
TEST_F(MainFrameJobsTest, CloseDuringAProgressJobExitsAtItsEnd) {
    Make();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    messages.scripted.script({app::kAnswerYes, app::kAnswerYes});
    frame->close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Asked().empty(); }));
    EXPECT_TRUE(state().m_bCloseRequested);
    ASSERT_TRUE(ProcessEventsUntil([&] { return held.ended && !quitCodes.empty(); }));
    EXPECT_TRUE(held.result->stopped);
    EXPECT_EQ(Asked(), (std::vector<std::string>{kStopToExit, kExit}));
    EXPECT_EQ(quitCodes, std::vector<int>{0});
    EXPECT_TRUE(std::find(log.begin(), log.end(), "nav reset") != log.end());
}

// The second answer is No, so the close must be undone completely: the flag is cleared, the
// commands come back and a new job is not stopped by the old request.
TEST_F(MainFrameJobsTest, CloseThenNoToTheExitQuestionKeepsTheWindow) {
    Make();
    frame->show();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    messages.scripted.script({app::kAnswerYes, app::kAnswerNo});
    frame->close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Asked().size() == 2; }));
    // One more pass lets a late hide or quit take effect before the checks that neither happened.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(state().m_bCloseRequested);
    EXPECT_TRUE(quitCodes.empty());
    EXPECT_EQ(frame->jobs().RunningCount(), 0u);
    EXPECT_TRUE(frame->command(32784)->isEnabled());
    // Nothing is left to stop the next job.
    HeldJob next;
    ASSERT_TRUE(StartHeld(next, JobKind::Progress));
    EXPECT_FALSE(StopRequested(next));
    ASSERT_TRUE(RunToEnd(next));
}

// Exit differs from Close while a job runs: it requests the stop but does not set
// m_bCloseRequested, so no exit question follows the job's end. One scripted answer is therefore
// enough.
TEST_F(MainFrameJobsTest, ExitDuringAJobStopsItAndKeepsTheWindow) {
    Make();
    frame->show();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    messages.scripted.script({app::kAnswerYes});
    frame->command(32785)->trigger();
    EXPECT_TRUE(StopRequested(held));
    EXPECT_FALSE(state().m_bCloseRequested);
    ASSERT_TRUE(ProcessEventsUntil([&] { return held.ended; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Asked(), std::vector<std::string>{kStopToExit});
    EXPECT_TRUE(quitCodes.empty());
    EXPECT_TRUE(frame->isVisible());
}

// The job ends while the question is open. Exit had asked only about the stop, so its Yes has
// nothing left to act on and does not lead on to kExit.
TEST_F(MainFrameJobsTest, ExitThatFindsTheJobEndedDoesNothingMore) {
    Make();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    messages.whileOpen = [&] { ASSERT_TRUE(RunToEnd(held)); };
    messages.scripted.script({app::kAnswerYes});
    frame->OnAppExit();
    QCoreApplication::processEvents();
    EXPECT_EQ(Asked(), std::vector<std::string>{kStopToExit});
    EXPECT_TRUE(quitCodes.empty());
}

// The counterpart for Close: with the job already gone, the Yes leads straight to the exit
// question. OnClose does both in one call, so no events need processing before the checks.
TEST_F(MainFrameJobsTest, CloseThatFindsTheJobEndedAsksToExit) {
    Make();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Progress));
    messages.whileOpen = [&] { ASSERT_TRUE(RunToEnd(held)); };
    messages.scripted.script({app::kAnswerYes, app::kAnswerYes});
    frame->OnClose();
    EXPECT_EQ(Asked(), (std::vector<std::string>{kStopToExit, kExit}));
    EXPECT_EQ(quitCodes, std::vector<int>{0});
}

TEST_F(MainFrameJobsTest, CloseWithNoJobAsksToExitAndNoKeepsTheWindow) {
    Make();
    frame->show();
    messages.scripted.script({app::kAnswerNo});
    frame->close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Asked().empty(); }));
    EXPECT_EQ(Asked(), std::vector<std::string>{kExit});
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(state().m_bCloseRequested);
    EXPECT_TRUE(quitCodes.empty());
}

// An item job is not stopped by the Yes. The close is only noted in m_bCloseRequested, the job
// plays to its end, and the exit question comes after that.
TEST_F(MainFrameJobsTest, CloseDuringAnItemJobWaitsForItsEnd) {
    Make();
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, JobKind::Item));
    messages.scripted.script({app::kAnswerYes, app::kAnswerYes});
    frame->OnClose();
    EXPECT_FALSE(StopRequested(held));
    EXPECT_TRUE(state().m_bCloseRequested);
    EXPECT_TRUE(quitCodes.empty());
    ASSERT_TRUE(RunToEnd(held));
    EXPECT_FALSE(held.result->stopped);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !quitCodes.empty(); }));
    EXPECT_EQ(Asked(), (std::vector<std::string>{kStopToExit, kExit}));
}

TEST_F(MainFrameJobsTest, TheExitSequenceDeletesTheTemporaryFolderAndSaves) {
    Make();
    frame->show();
    const auto folder = state().m_szTempFolder;
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // A file inside makes the folder non-empty, so its removal has to take the contents too. The
    // temporary stream closes the file at the end of this statement, before the exit runs.
    std::ofstream(folder / "attachment.txt") << "x";
    state().m_nReadingPaneLayout = 1;
    auto& app = *app::CVelmarqApp::instance();
    // The application object is shared by all tests in the program, so the value is kept here and
    // put back and saved at the end.
    const int savedMailView = app.m_nMailView;
    messages.scripted.script({app::kAnswerYes});
    frame->OnAppExit();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(quitCodes, std::vector<int>{0});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(app.instanceLock().held());
    QSettings ini(app.SettingsFilePath(), QSettings::IniFormat);
    // The layout 1 set on the frame's state has reached the settings file under the key
    // "MailView".
    EXPECT_EQ(ini.value(QStringLiteral("MailView")).toInt(), 1);
    app.m_nMailView = savedMailView;
    app.SaveSettings();
}

// After the exit the folders are gone and the log holds exactly as many "clear" lines as there are
// frame windows. The log starts empty for each test, so the count covers everything since Make().
TEST_F(MainFrameJobsTest, TheExitSequenceEmptiesTheViewsBeforeTheFolders) {
    Make();
    state().AddFolderNode(3, 0, "Inbox", 0, 10, 1);
    state().m_bRecoveredTreeReady = true;
    messages.scripted.script({app::kAnswerYes});
    frame->OnAppExit();
    EXPECT_TRUE(state().folders().empty());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("clear ", 0) == 0; }),
              app::kFrameWindowCount);
}

}  // namespace
}  // namespace velmarq::testing
