// The new file's name and the dated folder: nothing that exists is ever written over.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "engine/core/save_job.h"
#include "engine/save/save_walk.h"
#include "engine/write/store_folders.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::TempDir;

// Opening truncates a file that is already there. The stream is not checked, so a write that fails
// shows only in what the tests read back later.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file is still there.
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
    // The number goes between stem and extension and counts up from 1: with "Box Repaired.pst" and
    // "Box Repaired1.pst" present, 2 is the first free one. Any directory entry takes its name,
    // whatever its kind. The dangling link needs its own row because fs::exists follows links and
    // reports false for it.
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
             // With mode 0 an ordinary user cannot open the file, yet its name is still visible in
             // the folder, so a check that tries to open it would wrongly call the name free.
             writeFile(d / "Box Repaired.pst", "secret");
             ::chmod((d / "Box Repaired.pst").c_str(), 0);
         },
         "Box Repaired1.pst"},
        {"a dangling link",
         [](const fs::path& d) { fs::create_symlink(d / "gone.pst", d / "Box Repaired.pst"); },
         "Box Repaired1.pst"},
    };
    for (const Row& row : rows) {
        // A fresh folder for each row, or the files of one row would take names in the next.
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
    // Choosing a name creates nothing, so the name is not reserved until the caller makes the
    // file.
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_EQ(readFile(dir.path() / "Box.pst"), "first");
    EXPECT_EQ(readFile(dir.path() / "Box1.pst"), "second");
}

TEST(SaveOutputName, DatedFolderBesideTheOutputNotZeroPadded) {
    // Every field but the year has one digit, so padding in any of them would show in the name.
    const SaveStartTime start{
        .day = 7, .month = 3, .year = 2024, .hour = 9, .minute = 5, .second = 3};
    // Only the parent of the output path counts; the file's own name does not reach the folder's.
    EXPECT_EQ(RepairedFolderFor("/home/u/out/Box Repaired.pst", start),
              fs::path("/home/u/out/repaired {7_3_2024_9_5_3}"));
    const SaveStartTime late{
        .day = 31, .month = 12, .year = 1999, .hour = 23, .minute = 59, .second = 59};
    EXPECT_EQ(RepairedFolderFor("/tmp/x.pst", late),
              fs::path("/tmp/repaired {31_12_1999_23_59_59}"));
}

// Folder names reach the store whole or cut between characters, never inside one.
TEST(SaveFolderNames, CutBetweenCharacters) {
    const std::string e = "\xC3\xA9";             // U+00E9: 2 bytes, 1 UTF-16 unit
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E: 4 bytes, 2 UTF-16 units
    struct Row {
        std::string name, store;
    };
    // The limit is 249 UTF-16 units, not bytes. 248 letters and the clef make 250 units, so the
    // whole clef goes; 247 and the clef make exactly 249, so only the "b" goes.
    const Row rows[] = {
        {"Inbox", "Inbox"},
        {std::string(249, 'a'), std::string(249, 'a')},
        {std::string(250, 'a'), std::string(249, 'a')},
        {std::string(248, 'a') + clef, std::string(248, 'a')},
        {std::string(247, 'a') + clef + "b", std::string(247, 'a') + clef},
        {std::string(248, 'a') + e + e, std::string(248, 'a') + e},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StoreFolderName(row.name), row.store) << row.name.size();

    NameList list;
    // This list limits bytes instead: 254 + 2 is 256, one over 255, so the two-byte character is
    // dropped whole, while 253 + 2 just fits.
    PushNameRecord(list, std::string(254, 'a') + e);
    PushNameRecord(list, std::string(253, 'a') + e);
    // The newest record comes first, so index 0 is the second push.
    EXPECT_EQ(list.nodes()[0].name, std::string(253, 'a') + e);
    EXPECT_EQ(list.nodes()[1].name, std::string(254, 'a'));
}

// A folder for the new file that cannot be made: the job fails and says why.
TEST(SaveOutputName, AStoreThatCannotBeMadeIsAFailure) {
    TempDir dir;
    RecordingSink sink;
    JobControl control;
    FakeNodeDecoding decoder;
    decoder.set(1, [] { return Mail("Hi", "b"); });
    pst::PstScanIndex index{pst::Layout::unicode()};
    pst::NodeRecord record;
    record.nid = 0x200024;
    // Ties the node to the mail set for block 1 above, so the job has an item to save when the
    // store fails.
    record.dataBlock = 1;
    index.nodes().appendTopLevel(record);
    SaveJob job;
    // The folder "missing" is never made, so the output has no parent to be created in.
    job.outputPath = dir.path() / "missing" / "Box.pst";
    const SaveJobResult result = RunSaveWalk(index, decoder, sink, control, job, {});
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.failure, SaveFailure::StoreNotCreated);
    EXPECT_FALSE(result.reason.empty());
    // The sink still hears the end of a failed job, and nothing before it.
    EXPECT_EQ(sink.trace, std::vector<std::string>{"done"});
    // The job neither makes the absent parent folder nor leaves a partial file.
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace velmarq::engine::test
