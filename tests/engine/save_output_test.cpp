// The new file's name and the dated folder: nothing that exists is ever written over.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "engine/save_job.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::TempDir;

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the name is looked up.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Binary mode keeps the bytes as they are, so the comparison with the written text is exact.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SaveOutputName, FirstFreeNameAndNothingOverwritten) {
    struct Row {
        const char* name;
        std::function<void(const fs::path& dir)> prepare;
        const char* expected;
    };
    // Each row puts something different under the wanted name, and a folder or link there takes it
    // as much as a file does. The dangling link matters because fs::exists follows links and would
    // call that name free.
    const Row rows[] = {
        {"free", [](const fs::path&) {}, "Box Repaired.pst"},
        {"taken", [](const fs::path& d) { writeFile(d / "Box Repaired.pst", "old"); },
         "Box Repaired1.pst"},
        {"taken with 1",
         [](const fs::path& d) {
             writeFile(d / "Box Repaired.pst", "old");
             writeFile(d / "Box Repaired1.pst", "old 1");
         },
         "Box Repaired2.pst"},
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "Box Repaired.pst"); },
         "Box Repaired1.pst"},
        {"an unreadable file",
         [](const fs::path& d) {
             // With its mode set to 0 the file can't be opened by an ordinary user, so a test for
             // existence by opening it would miss it.
             writeFile(d / "Box Repaired.pst", "secret");
             ::chmod((d / "Box Repaired.pst").c_str(), 0);
         },
         "Box Repaired1.pst"},
        {"a dangling link",
         [](const fs::path& d) { fs::create_symlink(d / "gone.pst", d / "Box Repaired.pst"); },
         "Box Repaired1.pst"},
    };
    for (const Row& row : rows) {
        // A fresh folder for each row, so names taken in one row don't count in the next.
        TempDir dir;
        row.prepare(dir.path());
        EXPECT_EQ(UniqueOutputPath(dir.path() / "Box Repaired.pst"), dir.path() / row.expected)
            << row.name;
    }
}

TEST(SaveOutputName, ExistingFilesKeepTheirBytes) {
    TempDir dir;
    writeFile(dir.path() / "Box.pst", "first");
    writeFile(dir.path() / "Box1.pst", "second");
    const fs::path chosen = UniqueOutputPath(dir.path() / "Box.pst");
    EXPECT_EQ(chosen, dir.path() / "Box2.pst");
    // The call picks a name without creating the file.
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_EQ(readFile(dir.path() / "Box.pst"), "first");
    EXPECT_EQ(readFile(dir.path() / "Box1.pst"), "second");
}

// The name holds day, month, year, hour, minute and second in that order, so 7 March 2024 at
// 09:05:03 gives 7_3_2024_9_5_3.
TEST(SaveOutputName, DatedFolderBesideTheOutputNotZeroPadded) {
    const SaveStartTime start{
        .day = 7, .month = 3, .year = 2024, .hour = 9, .minute = 5, .second = 3};
    EXPECT_EQ(RepairedFolderFor("/home/u/out/Box Repaired.pst", start),
              fs::path("/home/u/out/repaired {7_3_2024_9_5_3}"));
    // Every field but the year has two digits here, which shows they are written in full.
    const SaveStartTime late{
        .day = 31, .month = 12, .year = 1999, .hour = 23, .minute = 59, .second = 59};
    EXPECT_EQ(RepairedFolderFor("/tmp/x.pst", late),
              fs::path("/tmp/repaired {31_12_1999_23_59_59}"));
}

}  // namespace
}  // namespace velmarq::engine::test
