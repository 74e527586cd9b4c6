// Scan progress from a worker to the GUI thread: nothing waits, bars coalesce, texts keep order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <string>
#include <thread>
#include <vector>

#include "app/jobs/gui_call.h"
#include "app/jobs/queued_scan_observer.h"
#include "tests/support/qt_thread_warnings.h"

namespace velmarq::app {
namespace {

using platform::ProgressBar;
using platform::ScanText;

class RecordingView : public ScanProgressView {
  public:
    std::vector<std::string> events;
    int offGuiThread = 0;

    void ScanRange(ProgressBar bar, int low, int high) override {
        Record(Name(bar) + " range " + std::to_string(low) + "-" + std::to_string(high));
    }
    void ScanPosition(ProgressBar bar, int position) override {
        Record(Name(bar) + " at " + std::to_string(position));
    }
    void ScanStatus(ScanText text) override {
        // Texts are recorded by their enum number: ScanningFile reads as 145 and BuildingTree as
        // 147 in the expected lists.
        Record("status " + std::to_string(static_cast<int>(text)));
    }
    void ScanShowExtra() override { Record("extra"); }

  private:
    static std::string Name(ProgressBar bar) {
        return bar == ProgressBar::Main ? "main" : "second";
    }
    // All view calls end here, so one list holds bars and texts in the order in which they were
    // delivered.
    void Record(std::string event) {
        if (!OnGuiThread())
            ++offGuiThread;
        events.push_back(std::move(event));
    }
};

// Counts the queued calls delivered to it.
class CountingContext : public QObject {
  public:
    int delivered = 0;
    bool event(QEvent* event) override {
        // A queued call reaches its context object as a MetaCall event. It is counted, then passed
        // on, because QObject::event is what carries the call out.
        if (event->type() == QEvent::MetaCall)
            ++delivered;
        return QObject::event(event);
    }
};

using QueuedScanObserverTest = testing::QtThreadWarningsFail;

TEST_F(QueuedScanObserverTest, BarsCoalesceToTheirLatestValuesAndTextsKeepTheirOrder) {
    CountingContext context;
    RecordingView view;
    QueuedScanObserver observer(&context, &view);
    // The worker never waits: it runs to its end before the GUI thread serves anything.
    std::thread worker([&] {
        // This first change posts the bar update. Later bar changes only alter the values that the
        // update reads when it is served, which is why the range arrives as 0-500 and never as
        // 0-100.
        observer.setRange(ProgressBar::Main, 0, 100);
        observer.status(ScanText::ScanningFile);
        observer.setRange(ProgressBar::Main, 0, 500);
        observer.setRange(ProgressBar::Second, 0, 12);
        for (int i = 0; i < 1000; ++i)
            observer.step(ProgressBar::Main);
        observer.showExtra();
        // The step after the second text adds one to this position, so the single update shows 10
        // and no 9 is ever seen.
        observer.setPosition(ProgressBar::Second, 9);
        observer.status(ScanText::BuildingTree);
        observer.step(ProgressBar::Second);
    });
    // The GUI thread serves nothing while it sits in this join, so a worker that waited for an
    // answer would hang the test here.
    worker.join();
    QCoreApplication::processEvents();
    // One update for all bar changes (it was posted first), then the texts in order.
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"main range 0-500", "main at 1000", "second range 0-12",
                                        "second at 10", "status 145", "extra", "status 147"}));
    EXPECT_EQ(view.offGuiThread, 0);
    // The main bar ends at 1000 although its range stops at 500: the observer hands on the count
    // as it is.
    EXPECT_EQ(context.delivered, 4);  // one bar update for 1,000 steps, three texts
}

// Serving an update must also clear the mark that one is pending. If it stayed set, the change to
// 4 would be taken as covered by the update already served and would never be shown.
TEST_F(QueuedScanObserverTest, AChangeAfterAnUpdateWasServedPostsTheNextOne) {
    QObject context;
    RecordingView view;
    QueuedScanObserver observer(&context, &view);
    // Joined before events are served, so the report is certain to be in the queue by then.
    std::thread([&] { observer.setPosition(ProgressBar::Main, 3); }).join();
    QCoreApplication::processEvents();
    std::thread([&] { observer.setPosition(ProgressBar::Main, 4); }).join();
    QCoreApplication::processEvents();
    // Nothing new: no update.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.events, (std::vector<std::string>{"main at 3", "main at 4"}));
}

TEST_F(QueuedScanObserverTest, ReportsQueuedForAContextThatWentAwayAreDropped) {
    RecordingView view;
    {
        // Leaving the block destroys the observer first and then the context, and Qt removes the
        // events still posted to a QObject when it is destroyed. The view lives outside the block,
        // so a report delivered after all would be recorded and fail the test.
        QObject context;
        QueuedScanObserver observer(&context, &view);
        std::thread([&] {
            observer.setRange(ProgressBar::Main, 0, 5);
            observer.status(ScanText::ScanningFile);
        }).join();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.events.empty());
}

}  // namespace
}  // namespace velmarq::app
