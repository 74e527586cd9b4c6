// The blocking call from workers to the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/jobs/gui_call.h"
#include "tests/support/gui_call_fixture.h"

namespace velmarq::app {
namespace {

using testing::ServeUntil;

using GuiCallTest = testing::GuiCallFixture;

TEST_F(GuiCallTest, TenThousandCallsRunOnTheGuiThreadInOrderWithTheirValues) {
    constexpr int kCalls = 10000;
    std::vector<int> order;  // touched on the GUI thread only
    std::atomic<int> wrongValues{0}, offGuiThread{0};
    std::atomic<bool> done{false};
    QThread* gui = QThread::currentThread();
    std::thread worker([&] {
        for (int i = 0; i < kCalls; ++i) {
            const std::optional<long> value = RunOnGuiThread([&, i] {
                if (QThread::currentThread() != gui)
                    ++offGuiThread;
                order.push_back(i);
                return static_cast<long>(i) * 7 + 1;
            });
            if (value != static_cast<long>(i) * 7 + 1)
                ++wrongValues;
        }
        done = true;
    });
    ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(wrongValues, 0);
    EXPECT_EQ(offGuiThread, 0);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(host->PendingCalls(), 0u);
}

TEST_F(GuiCallTest, ACallDuringAModalDialogIsServedByTheDialogsLoop) {
    QDialog dialog;
    bool sawModal = false;
    std::optional<int> answer;
    std::thread worker;
    QTimer::singleShot(0, &dialog, [&] {
        worker = std::thread([&] {
            answer = RunOnGuiThread([&] {
                sawModal = QApplication::activeModalWidget() == &dialog;
                dialog.accept();
                return 42;
            });
        });
    });
    // Only guards against a hang: a served call closes the dialog long before.
    QTimer::singleShot(20000, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    worker.join();
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(answer, 42);
}

TEST_F(GuiCallTest, ACallOnTheGuiThreadRunsDirectly) {
    // Closed: a call that went through the queue would not run at all.
    host->Close();
    int runs = 0;
    EXPECT_TRUE(RunOnGuiThread([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(RunOnGuiThread([] { return std::string("direct"); }), std::string("direct"));
}

// Starts a worker that makes one call and waits until the call is posted.
struct WaitingWorker {
    std::atomic<bool> ran{false};
    std::atomic<bool> finished{false};
    std::optional<int> value = 5;
    std::thread thread;

    void Start(GuiCallHost& host) {
        thread = std::thread([this] {
            value = RunOnGuiThread([this] {
                ran = true;
                return 1;
            });
            finished = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (host.PendingCalls() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
};

TEST_F(GuiCallTest, TheApplicationQuittingEndsAWaitingCallAsNotRun) {
    WaitingWorker worker;
    QTimer::singleShot(0, qApp, [&] {
        worker.Start(*host);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    // Without serving events: the end of the wait must come from the quit itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker.finished && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    const bool endedByTheQuit = worker.finished;
    if (!endedByTheQuit)
        host.reset();  // frees the worker so that the test can fail cleanly
    worker.thread.join();
    EXPECT_TRUE(endedByTheQuit);
    EXPECT_FALSE(worker.ran);
    EXPECT_EQ(worker.value, std::nullopt);
    // Later calls are refused at once, and the dropped call never runs.
    std::thread late([&] { EXPECT_FALSE(RunOnGuiThread([] {})); });
    late.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(worker.ran);
}

TEST_F(GuiCallTest, TheHostGoingAwayEndsAWaitingCallAsNotRun) {
    WaitingWorker worker;
    worker.Start(*host);
    ASSERT_EQ(host->PendingCalls(), 1u);
    host.reset();
    worker.thread.join();
    EXPECT_FALSE(worker.ran);
    EXPECT_EQ(worker.value, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(worker.ran);
}

TEST_F(GuiCallTest, WithoutAHostAWorkersCallIsNotRun) {
    host.reset();
    bool ran = false;
    std::thread worker([&] { EXPECT_FALSE(RunOnGuiThread([&] { ran = true; })); });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST_F(GuiCallTest, APostedCallReturnsAtOnceAndItsTicketWaitsForItsRun) {
    std::atomic<bool> ran{false}, posted{false}, waited{false}, ranBeforeTheWaitEnded{false};
    std::thread worker([&] {
        GuiCallTicket ticket = PostToGuiThread([&] { ran = true; });
        // The GUI thread serves no events until this is set: the call cannot have run yet.
        EXPECT_FALSE(ran.load());
        posted = true;
        EXPECT_TRUE(ticket.Wait());
        ranBeforeTheWaitEnded = ran.load();
        waited = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!posted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(ServeUntil([&] { return waited.load(); }));
    worker.join();
    EXPECT_TRUE(ranBeforeTheWaitEnded);
    EXPECT_EQ(host->PendingCalls(), 0u);
}

TEST_F(GuiCallTest, APostedCallDroppedOnTheGuiThreadNeverRuns) {
    bool ran = false;
    GuiCallTicket ticket;
    std::thread worker([&] { ticket = PostToGuiThread([&] { ran = true; }); });
    worker.join();
    ASSERT_EQ(host->PendingCalls(), 1u);
    EXPECT_FALSE(ticket.DropOrWait());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(host->PendingCalls(), 0u);
}

}  // namespace
}  // namespace velmarq::app
