// What a killed save leaves in its folder: the temporary files' names carry their process, and a
// later save removes the temporary files of dead processes and the empty placeholders they left,
// never a file of a process that may still be running, nor any other file, whatever its size.
#include "store/pst/leftover_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "store/pst/output_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

namespace fs = std::filesystem;

// The temporary name a save of owner gives finalName, its random part fixed.
std::string temporaryName(const std::string& finalName, const SaveOwner& owner,
                          const std::string& random = "Ab12Cd") {
    std::string name = TemporaryNamePattern(finalName, owner);
    name.replace(name.size() - kTemporarySuffixLength - 6, 6, random);
    return name;
}

// A process that has ended, as it was while it ran.
SaveOwner deadProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Its /proc entry stays until it is waited for.
    ::usleep(10'000);
    const auto owner = RunningProcess(child);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(owner.has_value());
    return owner.value_or(SaveOwner{child, 1});
}

SaveOwner self() {
    const auto owner = RunningProcess(::getpid());
    EXPECT_TRUE(owner.has_value());
    return owner.value_or(SaveOwner{});
}

std::set<std::string> namesIn(const test::TempDir& dir) {
    std::set<std::string> names;
    for (const fs::path& entry : dir.entries())
        names.insert(entry.filename().string());
    return names;
}

void touch(const fs::path& path, const std::vector<std::uint8_t>& bytes = {}) {
    ASSERT_FALSE(fs::exists(path)) << path;
    test::writeFile(path, bytes);
}

// Sets the file's modification time back by that many seconds.
void age(const fs::path& path, int seconds) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(LeftoverFiles, ATemporaryNameTellsItsFinalNameAndOwner) {
    const SaveOwner owner{0x3fffff, 0x1234abcdULL};
    for (const std::string finalName : {"a.pst", "Mail Repaired.pst", ".hidden", "x.1-2.AbCdEf"}) {
        const auto parsed = ParseTemporaryName(temporaryName(finalName, owner, "zZ09aB"));
        ASSERT_TRUE(parsed.has_value()) << finalName;
        EXPECT_EQ(parsed->finalName, finalName);
        EXPECT_EQ(parsed->owner, owner);
    }
    // Names of other programs, of this program before names carried their owner, or spoiled.
    for (const char* other :
         {"a.pst", ".a.pst.AbCdEf.part", "a.pst.1-2.AbCdEf.part", ".a.pst.1-2.AbCd.part",
          ".a.pst.1-2.AbC-Ef.part", ".a.pst.1-.AbCdEf.part", ".a.pst.-2.AbCdEf.part",
          ".a.pst.0-2.AbCdEf.part", ".a.pst.g-2.AbCdEf.part", "..1-2.AbCdEf.part",
          ".a.pst.1-2.AbCdEf.tmp"})
        EXPECT_FALSE(ParseTemporaryName(other).has_value()) << other;
}

TEST(LeftoverFiles, AnOutputFileIsNamedForItsProcess) {
    test::TempDir dir;
    TemporaryOutputFile file(dir.path() / "out.pst");
    const auto parsed = ParseTemporaryName(file.temporaryPath().filename().string());
    ASSERT_TRUE(parsed.has_value()) << file.temporaryPath();
    EXPECT_EQ(parsed->finalName, "out.pst");
    EXPECT_EQ(parsed->owner, self());
}

struct LeftoverCase {
    const char* name;
    bool deadOwner;         // else this very process
    bool placeholderEmpty;  // a file at the final name: empty, or three bytes
    int placeholderAge;     // seconds the final name's file is older than the temporary file
    bool temporaryRemoved;
    bool placeholderRemoved;
};

const LeftoverCase kLeftoverCases[] = {
    {"a dead save's placeholder and temporary file", true, true, 0, true, true},
    {"a file with content at the final name is not a placeholder", true, false, 0, true, false},
    {"an empty file older than the temporary file is not its placeholder", true, true, 60, true,
     false},
    {"a running save's files stay", false, true, 0, false, false},
};

// Each case as a save of it left it, then a later save into the folder.
TEST(LeftoverFiles, ALaterSaveRemovesWhatADeadSaveLeft) {
    const SaveOwner dead = deadProcess();
    for (const LeftoverCase& c : kLeftoverCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const SaveOwner owner = c.deadOwner ? dead : self();
        const fs::path temporary = dir.path() / temporaryName("Mail Repaired.pst", owner);
        touch(temporary, test::noise(4000, 1));
        age(temporary, 5);
        const fs::path placeholder = dir.path() / "Mail Repaired.pst";
        touch(placeholder, c.placeholderEmpty ? std::vector<std::uint8_t>{}
                                              : std::vector<std::uint8_t>{1, 2, 3});
        age(placeholder, 5 + c.placeholderAge);
        RemoveDeadSavesLeftovers(dir.path());
        EXPECT_EQ(fs::exists(temporary), !c.temporaryRemoved);
        EXPECT_EQ(fs::exists(placeholder), !c.placeholderRemoved);
    }
}

// Files that no dead save of this program can be told to have left stay, whatever their size.
TEST(LeftoverFiles, NothingElseIsRemoved) {
    test::TempDir dir;
    const SaveOwner dead = deadProcess();
    const SaveOwner me = self();
    // The id of this process with another start time: a dead save whose id was given again.
    const SaveOwner reused{me.pid, me.startTicks + 1};
    touch(dir.path() / temporaryName("a.pst", dead));
    touch(dir.path() / temporaryName("b.pst", reused));
    touch(dir.path() / temporaryName("c.pst", me));
    const std::set<std::string> kept = {
        "c.pst",  "empty.pst", ".old.pst.AbCdEf.part", "x.part", temporaryName("c.pst", me),
        "old.pst"};
    touch(dir.path() / "c.pst");
    touch(dir.path() / "empty.pst");
    touch(dir.path() / ".old.pst.AbCdEf.part");
    touch(dir.path() / "old.pst");
    touch(dir.path() / "x.part");
    fs::create_directory(dir.path() / temporaryName("d.pst", dead));
    std::set<std::string> expected = kept;
    expected.insert(temporaryName("d.pst", dead));
    RemoveDeadSavesLeftovers(dir.path());
    EXPECT_EQ(namesIn(dir), expected);
}

// A save killed while writing, and one killed between the placeholder and the rename (as a file
// system without a no-replace rename or hard links makes it): a later save into the folder finds
// nothing of either.
TEST(LeftoverFiles, AKilledSaveLeavesNothingAfterTheNextSave) {
    for (const bool placeholder : {false, true}) {
        SCOPED_TRACE(placeholder ? "killed after the placeholder" : "killed while writing");
        test::TempDir dir;
        const fs::path final = dir.path() / "Mail Repaired.pst";
        const pid_t child = ::fork();
        if (child == 0) {
            TemporaryOutputFile file(final);
            file.writeAt(0, test::noise(100'000, 3));
            file.sync();
            if (placeholder)
                ::close(::open(final.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(dir.entries().size(), placeholder ? 2u : 1u);
        {
            TemporaryOutputFile later(dir.path() / "Other.eml");
            later.writeAt(0, test::noise(10, 4));
            later.commit();
        }
        EXPECT_EQ(namesIn(dir), std::set<std::string>{"Other.eml"});
    }
}

}  // namespace
}  // namespace velmarq::store
