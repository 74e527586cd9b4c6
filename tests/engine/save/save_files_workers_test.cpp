// Mail saved as files with items decoded ahead on eight workers against the save on the walk's
// thread alone: each sample file, in each file format, saved whole and stopped part way, gives the
// same reports to the sink in the same order, the same counts, and the same files under the same
// names with the same bytes (EML files compared with their MIME boundaries, which are drawn at
// random, set aside).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/sample_scans.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// Runs one scanned mailbox through two saves that differ in worker count and target folder, and
// expects equal results. Cases() builds the parameters, the test scans once, and saveWith()
// performs each save and gathers its result, the sink's trace and the files read back from disk.
// The one-worker save is the reference for the eight-worker save.
enum class Run { Whole, Stopped };

struct FilesWorkersCase {
    SampleScan scan;
    SaveFormat format = SAVE_ALL_MSG;
    Run run = Run::Whole;
};

constexpr std::size_t kStopAfter = 3;

struct SavedFiles {
    SaveJobResult result;
    std::vector<std::string> trace;
    // Sorted by relative path, so the order in which the directory is walked has no effect and two
    // maps can be compared pair by pair.
    std::map<std::string, std::string> files;  // by path below the dated folder
};

std::string contentOf(const fs::path& file, SaveFormat format) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (format != SAVE_ALL_EML)
        return bytes;
    // GMime's boundaries: "=-" and random base64 characters.
    static const std::regex kBoundary("=-[A-Za-z0-9+/]{20,}(==)?");
    // A closing line of "--=-", 22 random characters and "==--" becomes "--=-boundary--": the
    // dashes lie outside the match, so opening and closing lines still differ. Runs shorter than
    // 20 characters stay as they are.
    return std::regex_replace(bytes, kBoundary, "=-boundary");
}

SavedFiles saveWith(ScannedPst& source, const fs::path& folder, const FilesWorkersCase& c,
                    unsigned workers) {
    SavedFiles saved;
    RecordingSink sink;
    JobControl control;
    // Must be set before the save starts; the sink and the save share this control, through which
    // the stop is asked for.
    if (c.run == Run::Stopped)
        sink.stopAfterItems(control, kStopAfter);
    SaveJob job;
    job.format = c.format;
    job.sourcePath = source.path();
    job.outputPath = folder / "mailbox Repaired.pst";
    // A fixed time, so that the clock cannot make the two saves differ.
    job.startTime = {7, 3, 2024, 9, 5, 3};
    job.decodeWorkers = workers;
    saved.result = source.save(sink, job, control);
    saved.trace = sink.trace;
    const fs::path& dated = saved.result.repairedFolder;
    // With an error code, a folder that cannot be opened gives an end iterator and leaves the map
    // empty instead of throwing.
    std::error_code error;
    for (fs::recursive_directory_iterator it(dated, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file())
            saved.files[fs::relative(it->path(), dated).string()] = contentOf(it->path(), c.format);
    return saved;
}

std::vector<FilesWorkersCase> Cases() {
    std::vector<FilesWorkersCase> out;
    std::vector<SampleScan> scans = SampleScans({"ansi", "unicode", "damaged", "flipped"});
    for (const SampleScan& offline : OfflineSampleScans())
        scans.push_back(offline);
    // Each scan kept here gives 4 formats x 2 runs = 8 cases, so 5 scans would give 40.
    for (const SampleScan& scan : FindingAMailbox(scans))
        for (const SaveFormat format : {SAVE_ALL_MSG, SAVE_ALL_EML, SAVE_ALL_HTML, SAVE_ALL_RTF})
            for (const Run run : {Run::Whole, Run::Stopped})
                out.push_back({scan, format, run});
    return out;
}

class SaveFilesWorkers : public ::testing::TestWithParam<FilesWorkersCase> {};

TEST_P(SaveFilesWorkers, EightWorkersWriteTheFilesOneWrites) {
    const FilesWorkersCase& c = GetParam();
    ScannedPst source(velmarq::test::fixturePath(c.scan.fixture), LayoutOfFixture(c.scan.fixture),
                      c.scan.advance);
    ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
    velmarq::test::TempDir dir;
    // Both saves use the same output name, so each needs a folder of its own.
    fs::create_directory(dir.path() / "one");
    fs::create_directory(dir.path() / "eight");
    const SavedFiles one = saveWith(source, dir.path() / "one", c, 1);
    const SavedFiles eight = saveWith(source, dir.path() / "eight", c, 8);

    EXPECT_EQ(one.result.outcome, eight.result.outcome);
    EXPECT_EQ(one.result.failure, eight.result.failure);
    EXPECT_EQ(one.result.counts.filesWritten, eight.result.counts.filesWritten);
    EXPECT_EQ(one.result.counts.notWritten, eight.result.counts.notWritten);
    EXPECT_EQ(one.result.counts.writtenInPart, eight.result.counts.writtenInPart);
    EXPECT_EQ(one.result.counts.notMail, eight.result.counts.notMail);
    EXPECT_EQ(one.result.counts.nodesNotDecoded, eight.result.counts.nodesNotDecoded);
    EXPECT_EQ(one.result.items.size(), eight.result.items.size());
    EXPECT_EQ(one.result.folderFailures, eight.result.folderFailures);
    EXPECT_EQ(one.trace, eight.trace) << "the sink hears the same, in the same order";
    // Fatal because the loop below tests only the first map's end: with 5 files against 4, its
    // fifth step would read past the second map.
    ASSERT_EQ(one.files.size(), eight.files.size());
    for (auto a = one.files.begin(), b = eight.files.begin(); a != one.files.end(); ++a, ++b) {
        EXPECT_EQ(a->first, b->first) << "the same names";
        // Compared as a bool so that a mismatch does not print two whole files.
        EXPECT_TRUE(a->second == b->second) << a->first << ": the same bytes";
    }
    // Two empty maps would compare equal, so a whole save that counted files must also have had
    // some read back.
    if (c.run == Run::Whole && one.result.counts.filesWritten > 0) {
        EXPECT_FALSE(one.files.empty()) << "the comparison has files to compare";
    }
}

std::string CaseName(const ::testing::TestParamInfo<FilesWorkersCase>& info) {
    constexpr const char* kFormats[] = {"_Msg", "_Eml", "_Html", "_Rtf"};
    // RTF is the fall-through: a format added to Cases() would be named "_Rtf" too until it gets a
    // branch and an entry in kFormats.
    const int format = info.param.format == SAVE_ALL_MSG    ? 0
                       : info.param.format == SAVE_ALL_EML  ? 1
                       : info.param.format == SAVE_ALL_HTML ? 2
                                                            : 3;
    return SampleScanName({info.param.scan, info.index}) + kFormats[format] +
           (info.param.run == Run::Whole ? "_Whole" : "_Stopped");
}

INSTANTIATE_TEST_SUITE_P(SampleFiles, SaveFilesWorkers, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace velmarq::engine::test
