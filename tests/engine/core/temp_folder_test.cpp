// The private temporary folder: made closed to others, used again when it is ours, refused when
// it is a symbolic link or open to others.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/temp_folder.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

// Repeats the naming rule CreateTempFolder is expected to follow: one folder for each effective
// user id. The cases below plant their entries at this path, so it must match for them to be met
// at all.
fs::path userFolder(const fs::path& root) {
    return root / ("velmarq-" + std::to_string(::geteuid()));
}

// Uses lstat so that a link would be judged itself, not its target. The mask also keeps the set-id
// and sticky bits, so an unexpected one fails the comparison. If lstat fails, the zeroed struct
// gives mode 0, which is not 0700 either.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(TempFolder, MadePrivateAndUsedAgain) {
    velmarq::test::TempDir root;
    const TempFolderResult made = CreateTempFolder(root.path());
    ASSERT_TRUE(made.folder) << made.error;
    EXPECT_EQ(*made.folder, userFolder(root.path()) / "CorvTemp_5_0");
    EXPECT_EQ(modeOf(userFolder(root.path())), 0700u);
    EXPECT_EQ(modeOf(*made.folder), 0700u);
    // Both folders exist by now with the right owner and mode, so the second call must accept them
    // and return the same path.
    const TempFolderResult again = CreateTempFolder(root.path());
    ASSERT_TRUE(again.folder) << again.error;
    EXPECT_EQ(*again.folder, *made.folder);
}

TEST(TempFolder, Refused) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets its
        // root as an argument.
        void (*prepare)(const fs::path& root);
    };
    const Case cases[] = {
        {"user folder is a link",
         [](const fs::path& root) {
             // The target is a real folder with mode 0700, so the link itself is what must cause
             // the refusal.
             fs::create_directory(root / "elsewhere");
             ::chmod((root / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(root / "elsewhere", userFolder(root));
         }},
        {"temp folder is a link",
         [](const fs::path& root) {
             // The outer folder is made acceptable first, so that the check gets as far as the
             // inner one. The explicit chmod is needed because the mode create_directory gives
             // depends on the umask.
             fs::create_directory(userFolder(root));
             ::chmod(userFolder(root).c_str(), 0700);
             fs::create_directory(root / "elsewhere");
             fs::create_directory_symlink(root / "elsewhere", userFolder(root) / "CorvTemp_5_0");
         }},
        {"user folder open to others",
         [](const fs::path& root) {
             fs::create_directory(userFolder(root));
             ::chmod(userFolder(root).c_str(), 0755);
         }},
        {"temp folder open to the group",
         [](const fs::path& root) {
             fs::create_directory(userFolder(root));
             ::chmod(userFolder(root).c_str(), 0700);
             fs::create_directory(userFolder(root) / "CorvTemp_5_0");
             ::chmod((userFolder(root) / "CorvTemp_5_0").c_str(), 0770);
         }},
        {"user folder is a file",
         [](const fs::path& root) { std::ofstream(userFolder(root)) << "x"; }},
    };
    for (const Case& c : cases) {
        // A new root for each case, so that nothing planted by one case can cause the refusal in
        // the next.
        velmarq::test::TempDir root;
        c.prepare(root.path());
        const TempFolderResult result = CreateTempFolder(root.path());
        EXPECT_FALSE(result.folder) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

// Only a process that may give a folder away (root) can set this up; others skip it.
TEST(TempFolder, RefusedWhenOwnedBySomeoneElse) {
    velmarq::test::TempDir root;
    fs::create_directory(userFolder(root.path()));
    ::chmod(userFolder(root.path()).c_str(), 0700);
    // A group of -1 leaves the group unchanged. The mode is already 0700, so the owner is the only
    // thing wrong with the folder.
    if (::chown(userFolder(root.path()).c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "cannot give the folder to another user";
    const TempFolderResult result = CreateTempFolder(root.path());
    EXPECT_FALSE(result.folder);
    // Checks the reason too, since a refusal on other grounds would also leave the folder empty.
    EXPECT_NE(result.error.find("another user"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace velmarq::engine
