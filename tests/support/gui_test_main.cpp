// The main of the window tests: they run offscreen (set here, before the application object is
// made, because test discovery runs the program without CTest's environment), inside the
// program's own application object, whose settings and instance lock live in a folder of the run.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <clocale>

#include "app/shell/velmarq_app.h"

int main(int argc, char** argv) {
    // VELMARQ_TEST_PLATFORM=xcb puts the windows on an X server, for pictures of the screen.
    const QByteArray platform = qgetenv("VELMARQ_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    ::testing::InitGoogleTest(&argc, argv);
    const QTemporaryDir folders;
    const QString settings = folders.filePath(QStringLiteral("settings"));
    const QString run = folders.filePath(QStringLiteral("run"));
    QDir().mkpath(settings);
    QDir().mkpath(run);
    velmarq::app::CVelmarqApp application(argc, argv, {settings, run});
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
