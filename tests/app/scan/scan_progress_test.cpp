// The progress bars of a scan and a load: each moves with the work done and stands at its end
// when its work has ended, whatever the number of items.
#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

#include "app/shell/traverse_pst_file.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"

namespace velmarq::testing {
namespace {

using app::CTraversePstFile;

class ScanProgressTest : public MainFrameTest, public ::testing::WithParamInterface<const char*> {
  public:
    void SetUp() override {
        MainFrameTest::SetUp();
        chosenFile = QString::fromStdString(test::fixturePath(GetParam()).string());
    }

    // Opens the selection dialog, takes the file and presses Start, with `act` run on the dialog
    // before Start.
    void Scan(const std::function<void(CTraversePstFile&)>& beforeStart) {
        WhenModalShows([&](QWidget* widget) {
            auto* dialog = qobject_cast<CTraversePstFile*>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->selectButton()->click();
            beforeStart(*dialog);
            dialog->startButton()->click();
        });
        frame->command(32784)->trigger();
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    }
};

TEST_P(ScanProgressTest, TheSelectionDialogsBarsStandAtTheirEndsWhenItCloses) {
    Make();
    struct AtClose {
        int value, maximum;
    };
    std::vector<AtClose> overall, main;
    Scan([&](CTraversePstFile& dialog) {
        QObject::connect(&dialog, &QDialog::finished, [&] {
            overall.push_back({dialog.bar(1)->value(), dialog.bar(1)->maximum()});
            main.push_back({dialog.bar(0)->value(), dialog.bar(0)->maximum()});
        });
    });
    ASSERT_EQ(overall.size(), 1u);
    EXPECT_EQ(overall[0].value, overall[0].maximum);
    EXPECT_EQ(main[0].value, main[0].maximum);
    EXPECT_EQ(summaries.size(), 1u);
}

TEST_P(ScanProgressTest, TheStatusBarFollowsTheLoadAndEndsFull) {
    Make();
    auto* bar = frame->statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { values.push_back(value); });
    Scan([](CTraversePstFile&) {});
    ASSERT_EQ(summaries.size(), 1u);
    // Showing and hiding the panes sets the bar to 0 before it is set again in the same step;
    // apart from that it only moves forward.
    const auto last = std::find(values.rbegin(), values.rend(), 100);
    ASSERT_NE(last, values.rend()) << "the bar never reached its end";
    std::vector<int> load(values.begin(), last.base());
    std::erase(load, 0);
    EXPECT_TRUE(std::is_sorted(load.begin(), load.end())) << ::testing::PrintToString(values);
    EXPECT_TRUE(std::any_of(load.begin(), load.end(), [](int v) { return v > 0 && v < 100; }))
        << "the bar only jumped to its end: " << ::testing::PrintToString(values);
    EXPECT_EQ(bar->maximum(), 100);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScanProgressTest,
                         ::testing::Values("ansi/pstsdk-test_ansi.pst",
                                           "unicode/pstsdk-sample1.pst"),
                         [](const auto& param) { return test::testNameOf(param.param); });

}  // namespace
}  // namespace velmarq::testing
