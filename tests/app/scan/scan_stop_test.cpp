// Stopping and closing while the detection, the read pass or the load runs: each job is held at a
// gate so that the user's action lands in the middle of it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>

#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/log/log_report.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/scan/detection_held.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_gates.h"
#include "tests/support/modal_driver.h"
#include "tests/support/source_faults.h"

namespace velmarq::testing {
namespace {

using app::CTraversePstFile;
using app::kAnswerNo;
using app::kAnswerYes;

class ScanStopTest : public MainFrameTest {
  public:
    void SetUp() override {
        MainFrameTest::SetUp();
        chosenFile =
            QString::fromStdString(test::fixturePath("unicode/pstsdk-sample1.pst").string());
    }

    // Opens the selection dialog, takes the file, presses Start and runs `act` once the dialog
    // is back from the detection (the read pass may be running).
    void StartThen(const std::function<void(CTraversePstFile&)>& act) {
        bool acted = false;
        WhenModalShows([&](QWidget* widget) {
            auto* dialog = qobject_cast<CTraversePstFile*>(widget);
            ASSERT_NE(dialog, nullptr);
            dialog->selectButton()->click();
            dialog->startButton()->click();
            act(*dialog);
            acted = true;
        });
        frame->command(32784)->trigger();
        EXPECT_TRUE(acted);
    }

    std::vector<QString> Asked() const {
        std::vector<QString> texts;
        for (const auto& asked : messages.scripted.asked())
            texts.push_back(asked.text);
        return texts;
    }

    // The abort row is there and carries the time of the stop.
    static bool AbortLoggedWithATime() {
        for (const auto& row : app::CVelmarqApp::instance()->m_arrLogInfo)
            if (row.strItemType == app::ResText(390))
                return !row.strDescription.isEmpty();
        return false;
    }

    static bool LogHas(const QString& text) {
        for (const auto& row : app::CVelmarqApp::instance()->m_arrLogInfo)
            if (row.strItemType == text || row.strDescription == text)
                return true;
        return false;
    }
};

TEST_F(ScanStopTest, StopDuringTheScanKeepsTheDialogAndClosingItSaysTheScanWasStopped) {
    auto gate = std::make_shared<JobGate>(2);
    wrapReadPassObserver = GatedObserving(gate);
    Make();
    messages.scripted.script({kAnswerYes});
    StartThen([&](CTraversePstFile& dialog) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
        ASSERT_TRUE(dialog.readPassRunning());
        dialog.startButton()->click();  // Stop, and Yes to 128
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        gate->Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.readPassRunning(); }));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.startButton()->isEnabled());
        EXPECT_TRUE(dialog.startMode());
        dialog.close();
    });
    // Not "No record found.": the file was not read to its end.
    EXPECT_EQ(Asked(), (std::vector<QString>{app::ResText(128), app::ResText(20056)}));
    EXPECT_TRUE(LogHas(app::ResText(390)));
    EXPECT_FALSE(LogHas(app::ResText(459)));
    // Nothing was recovered: a new file may be opened, nothing saved.
    EXPECT_TRUE(frame->command(32784)->isEnabled());
    EXPECT_FALSE(frame->command(32793)->isEnabled());
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(frame->jobs().RunningCount(), 0u);
}

TEST_F(ScanStopTest, AStopRightBeforeThePassEndsKeepsTheDialogEveryTime) {
    // Held at its first report, released right after the Stop: the pass ends at once, and its end
    // must still see that the user stopped it.
    auto gate = std::make_shared<JobGate>(1);
    wrapReadPassObserver = [&gate](auto inner) { return GatedObserver(gate, inner); };
    Make();
    StartThen([&](CTraversePstFile& dialog) {
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(round);
            if (round > 0) {
                gate = std::make_shared<JobGate>(1);
                dialog.startButton()->click();
            }
            ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
            messages.scripted.script({kAnswerYes});
            dialog.startButton()->click();
            gate->Release();
            ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.readPassRunning(); }));
            ASSERT_TRUE(dialog.isVisible());
            ASSERT_TRUE(dialog.startButton()->isEnabled());
        }
        dialog.close();
    });
    EXPECT_TRUE(summaries.empty());
}

TEST_F(ScanStopTest, TheCloseBoxDuringTheScanClosesTheDialogAndSaysTheScanWasStopped) {
    auto gate = std::make_shared<JobGate>(2);
    wrapReadPassObserver = GatedObserving(gate);
    Make();
    messages.scripted.script({kAnswerYes});
    StartThen([&](CTraversePstFile& dialog) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
        dialog.close();  // asks 128; the pass then ends as at a normal end and closes the dialog
        EXPECT_TRUE(dialog.isVisible());
        gate->Release();
    });
    EXPECT_EQ(Asked(), (std::vector<QString>{app::ResText(128), app::ResText(20056)}));
    EXPECT_TRUE(AbortLoggedWithATime());
    EXPECT_TRUE(summaries.empty());
}

TEST_F(ScanStopTest, ClosingTheDetectionGivesTheButtonsBackAndStartsNothing) {
    auto gate = std::make_shared<JobGate>(1);
    wrapDetectionObserver = GatedObserving(gate);
    Make();
    messages.scripted.script({kAnswerYes});
    bool detectionHeld = false;
    DuringHeldDetection(
        *frame, *gate, [&](CTraversePstFile&, QWidget&) { detectionHeld = true; },
        [&](CTraversePstFile& dialog) {
            // The detection was closed (asking 107, answered OK) before Start returned.
            EXPECT_TRUE(detectionHeld);
            EXPECT_TRUE(dialog.startButton()->isEnabled());
            EXPECT_TRUE(dialog.selectButton()->isEnabled());
            EXPECT_EQ(dialog.status(1)->text(), app::ResText(201));
        });
    EXPECT_EQ(Asked(), std::vector<QString>{app::ResText(107)});
    EXPECT_TRUE(summaries.empty());
    EXPECT_TRUE(state().folders().empty());
}

TEST_F(ScanStopTest, StopDuringTheLoadIsSummarisedAsStoppedAndKeepsWhatWasLoaded) {
    auto gate = std::make_shared<JobGate>(5);
    wrapRepairDecoder = GatedDecoding(gate);
    Make();
    messages.scripted.script({kAnswerYes});
    StartThen([](CTraversePstFile&) {});
    ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
    EXPECT_TRUE(state().m_bScanRunning);
    frame->command(32773)->trigger();  // Stop, Yes to 128
    gate->Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_EQ(summaries, std::vector<bool>{false});
    EXPECT_EQ(stoppedSummaries, std::vector<bool>{true});
    EXPECT_FALSE(state().folders().empty());
    EXPECT_TRUE(state().m_bRecoveredTreeReady);
    EXPECT_TRUE(frame->command(32784)->isEnabled());
    // The log ends with the abort and its time, never with "Process Completed".
    EXPECT_TRUE(AbortLoggedWithATime());
    EXPECT_EQ(app::CVelmarqApp::instance()->m_arrLogInfo.back().strItemType, app::ResText(390));
    EXPECT_FALSE(LogHas(app::ResText(459)));
}

TEST_F(ScanStopTest, ALoadThatWasNotStoppedIsSummarisedAsCompleted) {
    Make();
    StartThen([](CTraversePstFile&) {});
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_EQ(stoppedSummaries, std::vector<bool>{false});
    EXPECT_TRUE(LogHas(app::ResText(459)));
    EXPECT_FALSE(LogHas(app::ResText(390)));
}

TEST_F(ScanStopTest, ASourceGoneBeforeTheLoadIsAnErrorNotACompletedScan) {
    // A copy the test may delete while the read pass, which has it open, is held.
    const std::string copy = temp.filePath(QStringLiteral("copy.pst")).toStdString();
    std::filesystem::copy_file(test::fixturePath("unicode/pstsdk-sample1.pst"), copy);
    chosenFile = QString::fromStdString(copy);
    auto gate = std::make_shared<JobGate>(2);
    wrapReadPassObserver = GatedObserving(gate);
    Make();
    StartThen([&](CTraversePstFile&) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
        std::filesystem::remove(copy);
        gate->Release();
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_EQ(Asked(), std::vector<QString>{app::ResText(110)});
    EXPECT_TRUE(summaries.empty());
    EXPECT_TRUE(frame->command(32784)->isEnabled());
    EXPECT_FALSE(state().m_bWorkerBusy);
}

// A source whose reads fail during the scan, or during the load after it, is not a damaged
// file: the window says the source could not be read, with the system's cause, and shows no
// summary of a completed scan.
// A source that cannot be read at all is said so by the layout check, which leaves the dialog
// open for another file and starts no scan.
TEST_F(ScanStopTest, ASourceThatCannotBeReadDuringTheScanIsSaidSo) {
    const test::SourceFaultScope faults(test::SourceFault::ReadError, 0);
    Make();
    StartThen([](CTraversePstFile& dialog) {
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        dialog.close();
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_EQ(Asked(), std::vector<QString>{QStringLiteral(
                           "The source file could not be read: Input/output error")});
    EXPECT_TRUE(summaries.empty());
    EXPECT_TRUE(state().folders().empty());
}

TEST_F(ScanStopTest, ASourceThatCannotBeReadDuringTheLoadIsSaidSo) {
    auto gate = std::make_shared<JobGate>(2);
    wrapReadPassObserver = GatedObserving(gate);
    std::optional<test::SourceFaultScope> faults;
    Make();
    StartThen([&](CTraversePstFile&) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
        // The scan has read the file; the load opens it again and finds it shortened.
        faults.emplace(test::SourceFault::Shrink, 0);
        gate->Release();
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_EQ(Asked(), std::vector<QString>{QStringLiteral(
                           "The source file could not be read: the file became shorter while it "
                           "was read")});
    EXPECT_TRUE(summaries.empty());
    EXPECT_FALSE(state().m_bWorkerBusy);
}

// A damaged file loads whole but for the items whose data is gone: the summary and the log say
// how many, beside the folders logged "Repaired".
TEST_F(ScanStopTest, ItemsThatCouldNotBeReadAreCountedInTheSummaryAndTheLog) {
    QTemporaryDir dir;
    const std::filesystem::path cut = dir.path().toStdString() + "/cut.pst";
    std::filesystem::copy_file(test::fixturePath("unicode/aspose-source-all-kinds.pst"), cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 6 / 10);
    chosenFile = QString::fromStdString(cut.string());
    Make();
    StartThen([](CTraversePstFile&) {});
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    ASSERT_EQ(notReadSummaries.size(), 1u);
    const std::uint64_t notRead = notReadSummaries.back();
    EXPECT_GT(notRead, 0u);
    bool logged = false;
    for (const auto& row : app::CVelmarqApp::instance()->m_arrLogInfo)
        if (row.strItemType == QStringLiteral("Items that could not be read"))
            logged = row.strDescription == QString::number(notRead);
    EXPECT_TRUE(logged);
}

struct CloseCase {
    const char* name;
    bool exitCommand;  // Exit instead of the close box
    int answerToExit;  // to 357, when asked
    bool exits;
    bool summary;  // a load stopped by Exit ends as any stopped load
};

class CloseDuringLoadTest : public ScanStopTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringLoadTest, TheLoadStopsAndTheWindowGoesOrStaysUsable) {
    const CloseCase& c = GetParam();
    auto gate = std::make_shared<JobGate>(5);
    wrapRepairDecoder = GatedDecoding(gate);
    Make();
    if (c.exitCommand)
        messages.scripted.script({kAnswerYes});
    else
        messages.scripted.script({kAnswerYes, c.answerToExit});
    StartThen([](CTraversePstFile&) {});
    ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
    if (c.exitCommand)
        frame->command(32785)->trigger();
    else
        frame->close();
    gate->Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(summaries, c.summary ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(stoppedSummaries, c.summary ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(quitCodes, c.exits ? std::vector<int>{0} : std::vector<int>{});
    if (!c.exits) {
        EXPECT_TRUE(frame->command(32784)->isEnabled());
        EXPECT_FALSE(state().m_bCloseRequested);
        EXPECT_FALSE(state().m_bWorkerBusy);
    }
}

const CloseCase kCloseCases[] = {
    {"CloseAndYes", false, kAnswerYes, true, false},
    {"CloseAndNo", false, kAnswerNo, false, false},
    {"Exit", true, kAnswerYes, false, true},
};
INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringLoadTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace velmarq::testing
