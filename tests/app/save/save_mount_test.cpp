// Saves onto a destination that refuses them: a read-only file system and a full one (tmpfs
// mounts). The mounts are made only in a child process with a private mount namespace, which then
// runs the save through the real frame in this test program; nothing is mounted in the host's
// own namespace. Where the namespace or the mount is refused, the test skips and says why.
#include <gtest/gtest.h>

#include <QDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/common/res_text.h"
#include "tests/app/save/save_driver.h"
#include "tests/app/save/save_scan_fixture.h"
#include "tests/support/fixtures.h"

extern char** environ;

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaseVariable = "VELMARQ_SAVE_MOUNT_CASE";
constexpr const char* kDestinationVariable = "VELMARQ_SAVE_MOUNT_DIR";
constexpr const char* kMarkerVariable = "VELMARQ_SAVE_MOUNT_RAN";
constexpr const char* kReadOnly = "read-only";
constexpr const char* kFull = "full";

// What the child did: a refusal before the test ran (with the step and its errno), or the exit
// status of the test it ran.
struct ChildRun {
    std::string refused;
    int exitStatus = -1;
    bool ran = false;
};

// Written by the child before it runs the test: the step that was refused and its errno.
struct Refusal {
    char step[32];
    int error;
};

[[noreturn]] void Refuse(int pipe, const char* step) {
    Refusal refusal{};
    for (std::size_t i = 0; step[i] && i + 1 < sizeof refusal.step; ++i)
        refusal.step[i] = step[i];
    refusal.error = errno;
    [[maybe_unused]] const ssize_t written = write(pipe, &refusal, sizeof refusal);
    _exit(0);
}

bool WriteFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

// Forks a child that makes a private mount namespace (a user namespace too when not root), mounts
// a tmpfs of 256 KiB at `destination` (read-only when asked) and runs this program's child test.
// Between fork and exec only system calls are made: everything else is prepared before.
ChildRun RunInPrivateMount(const std::string& kind, const fs::path& destination,
                           const fs::path& marker) {
    ChildRun run;
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return {"the test program's path cannot be read", -1, false};
    exe[length] = '\0';
    std::vector<std::string> owned = {
        exe,
        "--gtest_filter=SaveOnMountChild.*",
        "--gtest_also_run_disabled_tests",
        std::string(kCaseVariable) + "=" + kind,
        std::string(kDestinationVariable) + "=" + destination.string(),
        std::string(kMarkerVariable) + "=" + marker.string()};
    std::vector<char*> argv = {owned[0].data(), owned[1].data(), owned[2].data(), nullptr};
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
        envp.push_back(*variable);
    for (std::size_t i = 3; i < owned.size(); ++i)
        envp.push_back(owned[i].data());
    envp.push_back(nullptr);
    const bool root = geteuid() == 0;
    const std::string uidMap = "0 " + std::to_string(geteuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(getegid()) + " 1";
    const std::string target = destination.string();
    const unsigned long flags = kind == kReadOnly ? MS_RDONLY : 0;

    int refusals[2];
    if (pipe2(refusals, O_CLOEXEC) != 0)
        return {"no pipe", -1, false};
    const pid_t child = fork();
    if (child < 0)
        return {"fork failed", -1, false};
    if (child == 0) {
        close(refusals[0]);
        if (root) {
            if (unshare(CLONE_NEWNS) != 0)
                Refuse(refusals[1], "unshare(CLONE_NEWNS)");
        } else {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                Refuse(refusals[1], "unshare(CLONE_NEWUSER)");
            if (!WriteFile("/proc/self/setgroups", "deny") ||
                !WriteFile("/proc/self/uid_map", uidMap) ||
                !WriteFile("/proc/self/gid_map", gidMap))
                Refuse(refusals[1], "user id map");
        }
        // Nothing mounted here may reach the host's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            Refuse(refusals[1], "private propagation");
        if (mount("tmpfs", target.c_str(), "tmpfs", flags, "size=256k") != 0)
            Refuse(refusals[1], "mount tmpfs");
        execve(argv[0], argv.data(), envp.data());
        Refuse(refusals[1], "execve");
    }
    close(refusals[1]);
    Refusal refusal{};
    const ssize_t got = read(refusals[0], &refusal, sizeof refusal);
    close(refusals[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got == static_cast<ssize_t>(sizeof refusal))
        return {std::string(refusal.step) + ": " + std::strerror(refusal.error), -1, false};
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.ran = fs::exists(marker);
    return run;
}

TEST(SaveOnMount, ARefusingDestinationGivesAClearFailureAndLeavesNothing) {
    test::TempDir dir;
    for (const char* kind : {kReadOnly, kFull}) {
        SCOPED_TRACE(kind);
        const fs::path destination = dir.path() / kind;
        fs::create_directory(destination);
        const fs::path marker = dir.path() / (std::string(kind) + ".ran");
        const ChildRun run = RunInPrivateMount(kind, destination, marker);
        if (!run.refused.empty())
            GTEST_SKIP() << "no private mount namespace with a tmpfs here (" << run.refused << ")";
        EXPECT_EQ(run.exitStatus, 0) << "the save in the child failed; its output is above";
        EXPECT_TRUE(run.ran) << "the child did not run the save";
        // The mount was the child's own: here the folder is as it was made.
        EXPECT_TRUE(fs::is_empty(destination));
    }
}

// Runs only in the child above, inside its namespace, on the mounted destination.
class SaveOnMountChild : public SaveScanFixture {};

TEST_F(SaveOnMountChild, DISABLED_SavesThroughTheFrame) {
    const char* kind = std::getenv(kCaseVariable);
    const char* mounted = std::getenv(kDestinationVariable);
    const char* marker = std::getenv(kMarkerVariable);
    ASSERT_TRUE(kind && mounted && marker) << "run by SaveOnMount only";
    const fs::path destination = mounted;
    const bool readOnly = std::string(kind) == kReadOnly;
    const QString cause = QString::fromLatin1(std::strerror(readOnly ? EROFS : ENOSPC));
    ScanFile(test::fixturePath("unicode/pstsdk-sample1.pst"));
    state().m_strOutputPath = destination / "x.pst";
    SaveDriver driver;
    // What stays on the destination: on the full one, what fills it.
    std::vector<fs::path> left;
    const auto fill = [&](std::size_t bytes) {
        left.push_back(destination / ("filler" + std::to_string(left.size() + 1)));
        std::ofstream filler(left.back(), std::ios::binary);
        const std::string block(4096, 'x');
        for (std::size_t written = 0; written < bytes && filler.write(block.data(), block.size());
             written += block.size())
            filler.flush();
    };
    // The full disk keeps 64 KiB free: the PST starts, and runs out of room while it is written.
    if (!readOnly)
        fill(192 * 1024);

    // The PST: not creatable on the read-only disk, too large for the full one.
    Save();
    EXPECT_TRUE(driver.pstResults.empty());
    std::vector<QString> shown = NewMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The repaired file could not be saved. ")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(cause)) << shown[0].toStdString();
    EXPECT_EQ(messages.scripted.asked().back().iconKind, app::kMessageError);
    EXPECT_EQ(Tree(destination), left);

    // The full disk is filled up, so that the small mail files do not fit either.
    if (!readOnly)
        fill(256 * 1024);

    // Every mail as files; the failed result is pictured into the build folder.
    driver.shoot = [&](QWidget* widget, const char* name) {
        if (std::string(name) != "save_message_failed")
            return;
        const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        QApplication::processEvents();
        EXPECT_TRUE(widget->grab().save(folder + "/save_failed_" + kind + ".png"));
        driver.shoot = [](QWidget*, const char*) {};
    };
    CheckAll();
    driver.format = engine::SAVE_ALL_EML;
    Save();
    ASSERT_EQ(driver.mailResults.size(), 1u);
    EXPECT_TRUE(
        driver.mailResults[0].startsWith(QStringLiteral("The messages could not be saved. ")))
        << driver.mailResults[0].toStdString();
    EXPECT_TRUE(driver.mailResults[0].contains(cause)) << driver.mailResults[0].toStdString();
    EXPECT_EQ(driver.linkShown, std::vector<bool>{false});
    EXPECT_EQ(Tree(destination), left);

    // One mail.
    const app::ItemSummaryRecord item = FirstMail();
    frame->SaveSelectedItemAs(&item, engine::SAVE_ONE_MSG);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    ASSERT_EQ(driver.mailResults.size(), 2u);
    EXPECT_TRUE(
        driver.mailResults[1].startsWith(QStringLiteral("The message could not be saved. ")))
        << driver.mailResults[1].toStdString();
    EXPECT_TRUE(driver.mailResults[1].contains(cause)) << driver.mailResults[1].toStdString();
    EXPECT_EQ(Tree(destination), left);

    std::ofstream(marker) << "ran";
}

}  // namespace
}  // namespace velmarq::testing
