// What the road leaves to be looked at and kept: the log of a recovery saved as text, and
// screenshots of the scan in progress and of the window after a repair.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>

#include "app/common/res_text.h"
#include "app/log/log_report.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "tests/support/job_gates.h"

namespace velmarq::testing {
namespace {

const char kIpedFixture[] = "unicode/iped-test_sample.pst";

// The saved log with its two times replaced by fixed ones (they differ per run) and the path of
// the sample file marked, so that the expected bytes hold on every machine.
QByteArray LogWithFixedTimes(app::LogRows rows) {
    for (app::Loginfo& row : rows)
        if (row.strItemType == app::ResText(275) || row.strItemType == app::ResText(283))
            row.strDescription = QStringLiteral("Tuesday, March 14, 1995, 12:41:29");
    return app::LogReportText(rows);
}

TEST_F(WindowRoadFixture, TheLogOfARecoveryIsSavedWholeInUtf8WithCrLf) {
    Make();
    const auto file = test::fixturePath(kIpedFixture);
    ASSERT_TRUE(OpenAndScan(file));
    const QByteArray saved = LogWithFixedTimes(app::CVelmarqApp::instance()->m_arrLogInfo);
    QFile expectedFile(QStringLiteral(VELMARQ_TEST_DATA_DIR "/iped_log_report.txt"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    QByteArray expected = expectedFile.readAll();
    // The data file is kept with plain line ends; the saved log ends its lines with CR LF.
    expected.replace("@SOURCE@", QByteArray::fromStdString(file.string()));
    expected.replace("\n", "\r\n");
    EXPECT_FALSE(saved.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(saved.contains(QStringLiteral("Início de Pastas Particulares").toUtf8()));
    EXPECT_EQ(saved.count("\r\n"), saved.count('\n'));
    EXPECT_EQ(saved.toStdString(), expected.toStdString());
}

void SaveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
    QCoreApplication::processEvents();
    const QPixmap shot = widget.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/") + name)) << name.toStdString();
}

TEST_F(WindowRoadFixture, ScreenshotsOfTheScanInProgressAndOfTheRepairedWindow) {
    auto gate = std::make_shared<JobGate>(6);
    wrapReadPassObserver = GatedObserving(gate);
    // The load held in the middle of the inbox, whose items the scan list shows meanwhile.
    auto loadGate = std::make_shared<JobGate>(24);
    wrapRepairDecoder = GatedDecoding(loadGate);
    Make();
    frame->resize(1100, 720);
    frame->show();
    bool shot = false;
    ASSERT_TRUE(OpenAndStart(test::fixturePath(kIpedFixture), [&](app::CTraversePstFile& dialog) {
        ASSERT_TRUE(WaitFor([&] { return gate->IsHeld(); }));
        // Let the held pass's queued reports reach the bars before the pictures are taken.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        SaveShot(dialog, QStringLiteral("road_scan_in_progress_dialog.png"));
        SaveShot(*frame, QStringLiteral("road_scan_in_progress_frame.png"));
        shot = true;
        gate->Release();
    }));
    ASSERT_TRUE(shot);
    // The scan's end has closed the dialog; the load is held at its gate.
    ASSERT_TRUE(WaitFor([&] { return loadGate->IsHeld(); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    SaveShot(*frame, QStringLiteral("road_load_in_progress_frame.png"));
    loadGate->Release();
    ASSERT_TRUE(WaitUntilRested());
    EXPECT_EQ(summaries, std::vector<bool>{false});
    SaveShot(*frame, QStringLiteral("road_after_repair_iped.png"));
}

}  // namespace
}  // namespace velmarq::testing
