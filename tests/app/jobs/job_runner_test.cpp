// The job runner, the wait that keeps the event loop running, and the scripted engine on them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/jobs/gui_call.h"
#include "app/jobs/job_runner.h"
#include "app/jobs/wait_with_message_loop.h"
#include "tests/support/gui_call_fixture.h"
#include "tests/support/test_engine.h"

namespace velmarq::app {
namespace {

using testing::PlayResult;
using testing::ScriptedCall;
using testing::TestEngine;

// Records the sink calls it gets and whether each came on the GUI thread.
class RecordingSink : public engine::EngineSink {
  public:
    // Names in order of arrival. The tests compare the whole list, so a lost, extra or reordered
    // call fails them.
    std::vector<std::string> calls;
    // Counted here rather than asserted, so that a call on the wrong thread shows as a nonzero
    // number in the test that owns the sink.
    int offGuiThread = 0;

    // The three calls that return a tree item give back the fixed values 1, 2 and 3; the other
    // overrides drop Record's default of 0.
    engine::TreeItem TreeLoadStart() override { return Record("TreeLoadStart", 1); }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement&) override {
        return Record("AddFolderUnicode", 2);
    }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement&) override {
        return Record("AddFolderAnsi", 3);
    }
    void FolderStatus(const engine::FolderStatusRecord&) override { Record("FolderStatus"); }
    void SelectFolder(engine::TreeItem) override { Record("SelectFolder"); }
    void FolderLevelDone() override { Record("FolderLevelDone"); }
    void ItemDone(const engine::ItemDoneRecord&) override { Record("ItemDone"); }
    void SpecialItemRow(const engine::SpecialItemRowRecord&) override { Record("SpecialItemRow"); }
    void MailItemDone(const engine::ItemRowRecord&) override { Record("MailItemDone"); }
    void MailPreviewReady(const engine::ItemContentRecord&) override { Record("MailPreview"); }
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord&) override {
        Record("AppointmentPreview");
    }
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord&) override {
        Record("JournalTaskPreview");
    }
    void ItemCounters() override { Record("ItemCounters"); }
    void JobDone() override { Record("JobDone"); }

  private:
    // All overrides go through here, so each call is checked for its thread and listed. The
    // members have no lock: they rely on the calls being handed over to the GUI thread, where the
    // tests read them too.
    engine::TreeItem Record(const char* name, engine::TreeItem item = 0) {
        if (!OnGuiThread())
            ++offGuiThread;
        calls.emplace_back(name);
        return item;
    }
};

// Gates count these calls from 0: a gate of 1 holds the engine after TreeLoadStart, a gate of 2
// after ItemCounters as well. JobDone is not in the script; the engine sends it by itself at the
// end.
std::vector<ScriptedCall> ThreeCalls() {
    return {testing::CallTreeLoadStart(), testing::CallItemCounters(),
            testing::CallFolderLevelDone()};
}

// A job playing three calls into a recording sink; its end keeps the result.
struct HeldJob {
    // The body plays into this object's sink and the end slot keeps a reference to the whole
    // object, so a HeldJob must stay in place until its body has left.
    TestEngine engine{ThreeCalls()};
    RecordingSink sink;
    // Empty until the end slot has run with a result, so a value here proves both that the slot
    // ran and that the body returned normally.
    std::optional<PlayResult> ended;
    std::optional<JobHandle> job;
};

class JobRunnerTest : public testing::GuiCallFixture {
  protected:
    // The runner goes before the base class tears down; as a plain member it would live on until
    // the fixture itself is destroyed. A test that has already reset it does no harm, since
    // resetting an empty pointer does nothing.
    void TearDown() override {
        runner.reset();
        GuiCallFixture::TearDown();
    }

    // Starts `held` and returns once it waits before call `gate`.
    bool StartHeld(HeldJob& held, std::size_t gate, JobKind kind = JobKind::Progress) {
        // The gate is set before the start, because the body could otherwise run past it before it
        // exists.
        held.engine.HoldBefore(gate);
        held.job = runner->Start<PlayResult>(
            kind, nullptr, held.engine.Body(held.sink),
            [&held](JobHandle, std::optional<PlayResult> result) { held.ended = result; });
        // The handle is tested first: a refused job never reaches its gate, so there would be
        // nothing to wait for.
        return held.job.has_value() && held.engine.WaitUntilHeld(gate);
    }

    // Held by pointer so that a test can destroy the runner while a body is still running.
    std::unique_ptr<JobRunner> runner = std::make_unique<JobRunner>();
};

// Bodies that return at once leave the least time between start and end. A running flag left
// behind in one round would make the next Start of the same kind return nothing, and the assertion
// then names the round.
TEST_F(JobRunnerTest, FiveHundredJobsThatReturnAtOnceLeaveNoRunningFlag) {
    int starts = 0, ends = 0, wrong = 0, stillRunningAtEnd = 0;
    int startedSignals = 0, endedSignals = 0;
    QObject::connect(runner.get(), &JobRunner::jobStarted, [&] { ++startedSignals; });
    QObject::connect(runner.get(), &JobRunner::jobEnded, [&] { ++endedSignals; });
    for (int i = 0; i < 500; ++i) {
        // The inputs are copied into the body when the job starts.
        const std::string input = "job " + std::to_string(i);
        auto job = runner->Start<std::string>(
            JobKind::Progress, [&] { ++starts; },
            [input](engine::JobControl&) { return input + " done"; },
            [&, i](JobHandle, std::optional<std::string> result) {
                ++ends;
                // An empty optional is unequal to any string, so a lost result counts as wrong,
                // and so does one from another round: round 7 has to give "job 7 done".
                if (result != "job " + std::to_string(i) + " done")
                    ++wrong;
                // The kind must be free by the time its end slot runs; a flag cleared only after
                // the slot would be counted here.
                if (runner->IsRunning(JobKind::Progress))
                    ++stillRunningAtEnd;
            });
        ASSERT_TRUE(job.has_value()) << i;
        // Each round waits for its own job, since a second job of the kind is refused while the
        // first one runs.
        ASSERT_TRUE(WaitWithMessageLoop(*runner, *job)) << i;
    }
    EXPECT_EQ(starts, 500);
    EXPECT_EQ(ends, 500);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(stillRunningAtEnd, 0);
    EXPECT_EQ(startedSignals, 500);
    EXPECT_EQ(endedSignals, 500);
    EXPECT_EQ(runner->RunningCount(), 0u);
    EXPECT_FALSE(runner->IsRunning(JobKind::Progress));
}

TEST_F(JobRunnerTest, TheStartRunsOnTheGuiThreadBeforeTheBodyAndTheEndAfterIt) {
    std::vector<std::string> order;  // GUI thread only, except the body's own entry below
    std::atomic<bool> bodySawStart{false};
    bool endOnGui = false;
    auto job = runner->Start<int>(
        JobKind::Item, [&] { order.push_back(OnGuiThread() ? "start on gui" : "start off gui"); },
        [&](engine::JobControl&) {
            // The start slot has made its entry before the body begins, and the end slot adds its
            // own only after the body returns, so this read on the worker does not overlap a
            // write.
            bodySawStart = order.size() == 1;
            // The value tells where the body ran: 7 off the GUI thread, 0 on it. The "end 7"
            // expected below thus checks thread and result together, and -1 would mean that the
            // result was lost.
            return OnGuiThread() ? 0 : 7;
        },
        [&](JobHandle, std::optional<int> result) {
            endOnGui = OnGuiThread();
            order.push_back("end " + std::to_string(result.value_or(-1)));
        });
    ASSERT_TRUE(job.has_value());
    ASSERT_TRUE(WaitWithMessageLoop(*runner, *job));
    EXPECT_TRUE(bodySawStart);
    EXPECT_TRUE(endOnGui);
    EXPECT_EQ(order, (std::vector<std::string>{"start on gui", "end 7"}));
}

TEST_F(JobRunnerTest, ABodyThatThrowsEndsWithoutAResult) {
    // Starts with a value so that the nullopt expected at the end must have been written by the
    // end slot.
    std::optional<int> seen = 1;
    bool ended = false;
    auto job = runner->Start<int>(
        JobKind::Other, nullptr,
        [](engine::JobControl&) -> int { throw std::runtime_error("damaged"); },
        [&](JobHandle, std::optional<int> result) {
            ended = true;
            seen = result;
        });
    ASSERT_TRUE(job.has_value());
    ASSERT_TRUE(WaitWithMessageLoop(*runner, *job));
    EXPECT_TRUE(ended);
    EXPECT_EQ(seen, std::nullopt);
}

TEST_F(JobRunnerTest, ASecondJobOfAKindIsRefusedAndOtherKindsRun) {
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, 1));
    const auto first = held.job;
    bool secondStarted = false;
    auto second = runner->Start<int>(
        JobKind::Progress, [&] { secondStarted = true; }, [](engine::JobControl&) { return 0; },
        nullptr);
    EXPECT_FALSE(second.has_value());
    EXPECT_FALSE(secondStarted);  // a refused job does not run its start either
    auto item = runner->Start<int>(
        JobKind::Item, nullptr, [](engine::JobControl&) { return 0; }, nullptr);
    // A job may come with neither a start nor an end slot.
    ASSERT_TRUE(item.has_value());
    // The Progress job is still held at its gate here, so this returns only because the wait is
    // for one job and not for all that run.
    EXPECT_TRUE(WaitWithMessageLoop(*runner, *item));
    EXPECT_EQ(runner->RunningJob(JobKind::Progress), first);
    held.engine.Release(1);
    ASSERT_TRUE(WaitWithMessageLoop(*runner, *first));
    ASSERT_TRUE(held.ended.has_value());
    // Only scripted calls are counted as played: three here, while the sink lists four names, the
    // last being the engine's own JobDone.
    EXPECT_EQ(held.ended->played, 3u);
    EXPECT_FALSE(held.ended->stopped);
    EXPECT_EQ(held.sink.calls, (std::vector<std::string>{"TreeLoadStart", "ItemCounters",
                                                         "FolderLevelDone", "JobDone"}));
    EXPECT_EQ(held.sink.offGuiThread, 0);
}

TEST_F(JobRunnerTest, AStopRequestReachesItsJobBetweenCallsAndDiesWithIt) {
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, 2));
    const auto job = held.job;
    auto control = runner->Control(*job);
    ASSERT_NE(control, nullptr);
    // The gate is never released in this test: the stop request alone has to free the held engine.
    // Calls 0 and 1 have been played by then, which gives the count of 2 below.
    EXPECT_TRUE(runner->RequestStop(*job));
    ASSERT_TRUE(WaitWithMessageLoop(*runner, *job));
    ASSERT_TRUE(held.ended.has_value());
    EXPECT_TRUE(held.ended->stopped);
    EXPECT_EQ(held.ended->played, 2u);
    EXPECT_TRUE(held.ended->jobDoneSent);  // the engine's last message, stopped or not
    EXPECT_EQ(held.sink.calls,
              (std::vector<std::string>{"TreeLoadStart", "ItemCounters", "JobDone"}));
    // A request for the ended job is refused and leaves nothing for the next job of its kind.
    EXPECT_FALSE(runner->RequestStop(*job));
    // The test still holds the pointer it got while the job ran, yet a lookup by the ended handle
    // gives null.
    EXPECT_EQ(runner->Control(*job), nullptr);
    // Starts as true so that a body that never ran would fail the check as well.
    std::atomic<bool> nextSawStop{true};
    auto next = runner->Start<int>(
        JobKind::Progress, nullptr,
        [&](engine::JobControl& own) {
            nextSawStop = own.stopping();
            return 0;
        },
        nullptr);
    ASSERT_TRUE(next.has_value());
    // The kind is the same but the handle is new, so an old handle cannot reach a later job.
    EXPECT_NE(*next, *job);
    ASSERT_TRUE(WaitWithMessageLoop(*runner, *next));
    EXPECT_FALSE(nextSawStop);
}

TEST_F(JobRunnerTest, WaitingOnAnEndedJobIsTrueAtOnce) {
    auto job = runner->Start<int>(
        JobKind::Item, nullptr, [](engine::JobControl&) { return 1; }, nullptr);
    ASSERT_TRUE(job.has_value());
    ASSERT_TRUE(WaitWithMessageLoop(*runner, *job));
    bool loopRan = false;
    // A zero timer fires on the first turn of any event loop, which makes it a probe for whether
    // the wait ran one.
    QTimer::singleShot(0, [&] { loopRan = true; });
    EXPECT_TRUE(WaitWithMessageLoop(*runner, *job));
    EXPECT_FALSE(loopRan);  // returned without running the event loop
    // Lets the timer fire while the flag it refers to still exists.
    QCoreApplication::processEvents();
    // A default handle names no running job and counts as ended.
    EXPECT_TRUE(WaitWithMessageLoop(*runner, JobHandle{}));
}

TEST_F(JobRunnerTest, WaitingOnARunningJobServesItsCallsAndEndsWithIt) {
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, 1, JobKind::Item));
    // The release comes from a timer on the GUI thread, so it happens only if the wait serves
    // events. A wait that simply blocked would never see the job end.
    QTimer::singleShot(10, [&] { held.engine.Release(1); });
    EXPECT_TRUE(WaitWithMessageLoop(*runner, *held.job));
    EXPECT_FALSE(runner->IsRunning(*held.job));
    ASSERT_TRUE(held.ended.has_value());  // the end slot has run when the wait returns
    EXPECT_EQ(held.ended->played, 3u);
}

TEST_F(JobRunnerTest, ASecondWaitWhileOneRunsIsRefused) {
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, 1));
    const auto job = held.job;
    std::optional<bool> second;
    // Fires inside the event loop of the first wait below, which is what makes the second wait a
    // nested one.
    QTimer::singleShot(0, [&] {
        // Released first, so that a wait that wrongly nested would still return.
        held.engine.Release(1);
        second = WaitWithMessageLoop(*runner, *job);
    });
    EXPECT_TRUE(WaitWithMessageLoop(*runner, *job));
    // An optional that was never filled is unequal to false, so this also proves that the timer
    // ran.
    EXPECT_EQ(second, false);
    ASSERT_TRUE(held.ended.has_value());
    // Once the first has returned, waits are accepted again.
    EXPECT_TRUE(WaitWithMessageLoop(*runner, *job));
}

}  // namespace
}  // namespace velmarq::app

namespace velmarq::app {
namespace {

TEST_F(JobRunnerTest, ARunnerGoingAwayStopsItsJobsWithoutWaitingForThem) {
    HeldJob held;
    ASSERT_TRUE(StartHeld(held, 1));
    // Fetched before the reset, as there is no runner to ask afterwards.
    const auto control = runner->Control(*held.job);
    runner.reset();  // returns while the body is still held
    EXPECT_TRUE(control->stopping());
    // The body leaves on the stop request; its last call is still served, its end slot is gone,
    // and its thread object goes away by itself (the leak check would see it otherwise).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Calls from the body need the GUI thread, so events are served until the second one arrives.
    // The deadline turns a body that never leaves into a failed check instead of an endless loop.
    while (held.sink.calls.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents does not deliver deferred deletes by itself, so they are sent explicitly;
        // otherwise objects waiting for deleteLater would remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(held.sink.calls, (std::vector<std::string>{"TreeLoadStart", "JobDone"}));
    EXPECT_FALSE(held.ended.has_value());
}

}  // namespace
}  // namespace velmarq::app

namespace velmarq::app {
namespace {

class StepJobTest : public testing::GuiCallFixture {
  protected:
    JobRunner runner;
};

TEST_F(StepJobTest, StepsRunOnePerTurnUntilDoneAndTheJobCountsMeanwhile) {
    int steps = 0;
    int otherEvents = 0;
    bool ended = false;
    const auto job = runner.StartSteps(
        JobKind::Item, nullptr,
        [&](engine::JobControl&) {
            ++steps;
            // Something else queued between two steps gets its turn before the next one.
            QMetaObject::invokeMethod(
                &runner, [&] { ++otherEvents; }, Qt::QueuedConnection);
            // True asks for another step. The fifth call gives 5 < 5, which is false, and ends the
            // job.
            return steps < 5;
        },
        [&](JobHandle) { ended = true; });
    ASSERT_TRUE(job);
    // StartSteps only queues the work: the kind is taken at once, but no step runs before the
    // event loop turns.
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(runner.IsRunning(JobKind::Item));
    // Refused because the kind is taken, so the null step function is never called.
    EXPECT_FALSE(runner.StartSteps(JobKind::Item, nullptr, nullptr, nullptr));
    while (!ended)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 5);
    // The events queued by steps 1 to 4 must each run before the step that follows. The one from
    // step 5 may come after the end, so 4 or 5 are both right.
    EXPECT_GE(otherEvents, 4);
    EXPECT_EQ(runner.RunningCount(), 0u);
}

TEST_F(StepJobTest, AStopRequestEndsTheJobBeforeItsNextStep) {
    int steps = 0;
    bool ended = false;
    const auto job = runner.StartSteps(
        JobKind::Item, nullptr, [&](engine::JobControl&) { return ++steps < 1000; },
        [&](JobHandle) { ended = true; });
    ASSERT_TRUE(job);
    QCoreApplication::processEvents();
    // The job must still be running here: one pass over the events may run some steps, but not the
    // thousand after which it would end by itself.
    ASSERT_TRUE(runner.RequestStop(*job));
    while (!ended)
        QCoreApplication::processEvents();
    // Fewer than 1000 steps means the stop request ended the job and not its own last step. The
    // end slot ran all the same, or the loop above would not have finished.
    EXPECT_LT(steps, 1000);
    EXPECT_FALSE(runner.IsRunning(*job));
}

}  // namespace
}  // namespace velmarq::app
