// One instance per user: the lock between two holders, a lock left by a killed process, and the
// start-up check that refuses a second instance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/filing/recovery_state.h"
#include "app/shell/instance_lock.h"
#include "app/shell/velmarq_app.h"

namespace velmarq::app {
namespace {

// Tests the one-instance lock at three levels: two lock objects on one folder in this process, a
// lock held by a second process that then gets killed, and the start-up of the application object
// itself. The second process is this same test program, started again with a filter that picks the
// child test and with the environment variable below naming the folder to lock. Without that
// variable the child test skips itself, so a plain run of all tests does not wait out its sleep.
constexpr const char* kChildFolderVariable = "VELMARQ_LOCK_CHILD_FOLDER";

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstReleases) {
    const QTemporaryDir folder;
    InstanceLock first(folder.path());
    InstanceLock second(folder.path());
    EXPECT_EQ(first.Acquire(), InstanceLockState::Held);
    EXPECT_TRUE(first.filePath().endsWith("/Corvane Kestrel Outlook PST Repair 5.0.lock"));
    EXPECT_EQ(second.Acquire(), InstanceLockState::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.Release();
    // The object that was refused is asked again, so a refusal must leave it able to take the lock
    // later.
    EXPECT_EQ(second.Acquire(), InstanceLockState::Held);
}

TEST(InstanceLock, AnOldLockOfARunningOwnerIsStillHeld) {
    const QTemporaryDir folder;
    InstanceLock first(folder.path());
    ASSERT_EQ(first.Acquire(), InstanceLockState::Held);
    QFile file(first.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the file's time back by 3600 seconds, one hour, while its owner still runs. Age alone
    // must not make a lock count as left behind. Qt sets the time only on an open file, hence the
    // open before.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    InstanceLock second(folder.path());
    EXPECT_EQ(second.Acquire(), InstanceLockState::HeldElsewhere);
}

TEST(InstanceLock, AFolderThatCannotHoldTheLockLetsTheProgramStart) {
    InstanceLock lock(QStringLiteral("/proc/velmarq-no-such-folder"));
    // No folder can be made under /proc, so the lock can be neither taken nor found held. This
    // third state lets start-up go on without a lock and without telling the user.
    EXPECT_EQ(lock.Acquire(), InstanceLockState::Unavailable);
    int told = 0;
    EXPECT_TRUE(CheckSingleInstance(lock, [&] { ++told; }));
    EXPECT_EQ(told, 0);
}

// Run by the test below in a process of its own: holds the lock until it is killed.
TEST(InstanceLockChild, HoldsTheLockUntilKilled) {
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the other process of a lock test";
    InstanceLock lock(folder);
    ASSERT_EQ(lock.Acquire(), InstanceLockState::Held);
    std::printf("held\n");
    // Standard output is a pipe here and so fully buffered. Without the flush the line would stay
    // in the buffer during the sleep and the parent would wait in vain.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(InstanceLock, ALockOfAnotherProcessIsRefusedAndTakenOverOnceItWasKilled) {
    const QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildFolderVariable, folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=InstanceLockChild.HoldsTheLockUntilKilled"});
    QByteArray output;
    // The test framework prints lines of its own first and a read may end mid-line, so the output
    // is gathered until the marker is in it. A wait that fails, after 30 seconds or because the
    // child ended, leaves the loop, and the check below shows what was printed.
    while (!output.contains("held\n") && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("held\n")) << output.constData();

    InstanceLock second(folder.path());
    int told = 0;
    EXPECT_FALSE(CheckSingleInstance(second, [&] { ++told; }));
    EXPECT_EQ(told, 1);

    child.kill();  // SIGKILL: the lock file stays behind
    ASSERT_TRUE(child.waitForFinished(30000));
    // The file must still be there, or the next check would only prove that a free lock can be
    // taken, not that a dead owner's lock is taken over.
    ASSERT_TRUE(QFile::exists(second.filePath()));
    EXPECT_TRUE(CheckSingleInstance(second, [&] { ++told; }));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(second.held());
}

// A main window that records what start-up does with it.
class RecordingFrame : public IMainFrameStartup {
  public:
    // The counter belongs to the test, which goes on reading it after the frame has been handed to
    // the application.
    explicit RecordingFrame(int& opened) : m_opened(opened) {}
    QWidget* window() override { return &m_window; }
    RecoveryState& state() override { return m_state; }
    void OnOpenFile() override {
        // The window has been shown before the open command runs.
        EXPECT_TRUE(m_window.isVisible());
        ++m_opened;
    }

  private:
    int& m_opened;
    QWidget m_window;
    RecoveryState m_state;
};

TEST(InitInstance, RefusesASecondInstanceBeforeAnyWindowThenStartsOnceTheLockIsFree) {
    CVelmarqApp* app = CVelmarqApp::instance();
    ASSERT_NE(app, nullptr);
    // Another instance in the same runtime folder.
    InstanceLock other(QFileInfo(app->instanceLock().filePath()).path());
    ASSERT_EQ(other.Acquire(), InstanceLockState::Held);
    QFile::remove(app->SettingsFilePath());

    int made = 0, opened = 0, told = 0;
    app->SetMainFrameFactory([&](CVelmarqApp&) {
        ++made;
        return std::make_unique<RecordingFrame>(opened);
    });
    EXPECT_FALSE(app->InitInstance([&] { ++told; }));
    EXPECT_EQ(told, 1);
    // The refusal has to come before the factory is called, so no main window may have been made.
    EXPECT_EQ(made, 0);

    other.Release();
    {
        QFile file(app->SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written between the two starts, so that the second one finds it. The 9 is not taken over
        // as it stands: the view comes out as 3 below.
        file.write("[General]\nMailView=1\nCalendarView=9\n");
    }
    ASSERT_TRUE(app->InitInstance([&] { ++told; }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(app->instanceLock().held());
    EXPECT_EQ(app->m_nCalendarView, 3);
    ASSERT_NE(app->mainFrame(), nullptr);
    EXPECT_EQ(app->mainFrame()->state().m_nReadingPaneStyle, 49);
    EXPECT_EQ(app->mainFrame()->state().m_nReadingPaneLayout, 1);
    // The open command waits for the event loop.
    EXPECT_EQ(opened, 0);
    // Runs the queued open command, which raises the count from 0 to 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);

    InstanceLock third(QFileInfo(app->instanceLock().filePath()).path());
    EXPECT_EQ(third.Acquire(), InstanceLockState::HeldElsewhere);
    app->ReleaseInstanceLock();
    EXPECT_EQ(third.Acquire(), InstanceLockState::Held);
}

}  // namespace
}  // namespace velmarq::app
