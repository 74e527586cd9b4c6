// The folder pane starts 250 pixels wide; the user can pull it wider, and the next run starts at
// the width the last one ended with.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QTest>

#include "app/common/start_stop_dlg.h"
#include "tests/app/shell/main_frame_fixture.h"

namespace velmarq::testing {
namespace {

class PaneWidthTest : public MainFrameTest {
  public:
    void TearDown() override {
        // Later frames of this run start as a first run does.
        app::CVelmarqApp::instance()->SaveNavigationPaneWidth(250);
        MainFrameTest::TearDown();
    }

    QDockWidget& Shown() {
        Make();
        frame->resize(1200, 800);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QCoreApplication::processEvents();
        return *frame->navigationDock();
    }

    void Exit() {
        messages.scripted.script({app::kAnswerYes});
        frame->OnAppExit();
        EXPECT_EQ(quitCodes, std::vector<int>{0});
        quitCodes.clear();
    }
};

TEST_F(PaneWidthTest, ThePaneIsPulledWiderAndTheNextRunStartsThere) {
    QDockWidget& dock = Shown();
    EXPECT_EQ(dock.width(), 250);
    // A pull on the edge between the pane and the views.
    const int y = dock.geometry().center().y();
    const QPoint edge(dock.geometry().right() + 3, y);
    QTest::mousePress(frame.get(), Qt::LeftButton, {}, edge);
    // The window follows the pull between turns of the event loop, as under a real hand.
    for (const int step : {60, 170}) {
        QTest::mouseMove(frame.get(), edge + QPoint(step, 0));
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(frame.get(), Qt::LeftButton, {}, edge + QPoint(170, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(dock.width(), 420);
    Exit();

    frame.reset();
    EXPECT_EQ(Shown().width(), 420);
}

TEST_F(PaneWidthTest, AStoredWidthBelowTheFirstStartsThere) {
    for (const int stored : {0, 100, -5}) {
        app::CVelmarqApp::instance()->SaveNavigationPaneWidth(stored);
        EXPECT_EQ(Shown().width(), 250) << stored;
        frame.reset();
    }
}

}  // namespace
}  // namespace velmarq::testing
