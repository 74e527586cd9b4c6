// The main frame with the real splitter, shown maximised offscreen and written to a PNG file in
// the build folder to be looked at.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include "app/shell/main_frame.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "ui/frame_windows.h"

namespace velmarq::testing {
namespace {

TEST(MainFrameScreenshot, MaximisedFrameWithTheRealSplitter) {
    app::CFrameWindowRegistry::instance().Clear();
    ui::RegisterFrameWindows();
    QTemporaryDir temp;
    TimedMessageService messages;
    app::CMainFrame frame(*app::CVelmarqApp::instance(), StandaloneFrameOptions(messages, temp));
    ASSERT_TRUE(frame.Create());
    frame.showMaximized();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.frameGeometry() == available; }))
        << frame.frameGeometry().x() << "," << frame.frameGeometry().y() << " "
        << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << " geometry "
        << frame.geometry().width() << "x" << frame.geometry().height() << " available "
        << available.width() << "x" << available.height();
    // The split lands at a third of the client height once the window has its size.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    frame.SwitchView(1);
    QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
    const auto save = [&](const QString& name) {
        QCoreApplication::processEvents();
        const QPixmap shot = frame.grab();
        EXPECT_EQ(shot.size(), frame.size());
        EXPECT_TRUE(shot.save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/") + name))
            << name.toStdString();
    };
    for (const int look : {32809, 32814, 32816}) {
        frame.OnApplicationLook(look);
        save(QStringLiteral("main_frame_%1.png").arg(look));
    }
    // The reading pane beside the list instead of under it, and back.
    frame.OnSwitchReadingPane();
    save(QStringLiteral("main_frame_reading_pane_%1.png").arg(frame.state().m_nReadingPaneStyle));
    frame.OnSwitchReadingPane();
    frame.OnApplicationLook(32809);
    save(QStringLiteral("main_frame_reading_pane_%1.png").arg(frame.state().m_nReadingPaneStyle));
    app::SetFrameSplitterFactory(nullptr);
}

}  // namespace
}  // namespace velmarq::testing
