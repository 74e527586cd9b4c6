// The save with items decoded ahead on eight workers against the save on the walk's thread alone:
// each sample file through both scans, saved whole, stopped part way and by a partial selection of
// its folders, gives the same reports to the sink in the same order, the same counts, and a file
// whose items and values read back the same; saved whole or in part, the files are the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/sample_scans.h"
#include "tests/engine/save/store_items.h"

namespace velmarq::engine::test {
namespace {

enum class Run { Whole, Stopped, Partial };

struct WorkersCase {
    SampleScan scan;
    Run run = Run::Whole;
};

// Items reported before the sink asks to stop.
constexpr std::size_t kStopAfter = 3;

struct Saved {
    SaveJobResult result;
    std::vector<std::string> trace;
    std::vector<std::string> items;  // what our reader reads back from the new file
    std::vector<char> bytes;         // the new file itself
};

// Every other folder the load announces checked, the rest unchecked.
PartialSelection everyOtherFolder(ScannedPst& source) {
    PartialSelection selection;
    bool checked = true;
    for (const SeenFolder& folder : ReadStore(source).folders) {
        selection.add(folder.nodeId, checked ? kCheckChecked : kCheckUnchecked);
        checked = !checked;
    }
    return selection;
}

Saved saveWith(ScannedPst& source, const std::filesystem::path& output, unsigned workers, Run run) {
    Saved saved;
    RecordingSink sink;
    JobControl control;
    if (run == Run::Stopped)
        sink.stopAfterItems(control, kStopAfter);
    SaveJob job;
    if (run == Run::Partial)
        job.partialSelection = everyOtherFolder(source);
    job.sourcePath = source.path();
    job.outputPath = output;
    job.startTime = {7, 3, 2024, 9, 5, 3};
    job.decodeWorkers = workers;
    job.sessionOptions.recordKeyForTests = store::Guid{.data1 = 0x5EED};
    saved.result = source.save(sink, job, control);
    saved.trace = sink.trace;
    if (saved.result.pstPath.empty() || !std::filesystem::exists(saved.result.pstPath))
        return saved;
    std::ifstream file(saved.result.pstPath, std::ios::binary);
    saved.bytes.assign(std::istreambuf_iterator<char>(file), {});
    ScannedPst back(saved.result.pstPath, pst::Layout::unicode(), false);
    for (const SeenItem& item : ReadStore(back).items)
        saved.items.push_back(Describe(item));
    return saved;
}

std::vector<WorkersCase> Cases() {
    std::vector<WorkersCase> out;
    for (const SampleScan& scan :
         FindingAMailbox(SampleScans({"ansi", "unicode", "damaged", "flipped"})))
        for (const Run run : {Run::Whole, Run::Stopped, Run::Partial})
            out.push_back({scan, run});
    return out;
}

class SaveWorkers : public ::testing::TestWithParam<WorkersCase> {};

TEST_P(SaveWorkers, EightWorkersSaveWhatOneSaves) {
    const WorkersCase& c = GetParam();
    ScannedPst source(velmarq::test::fixturePath(c.scan.fixture), LayoutOfFixture(c.scan.fixture),
                      c.scan.advance);
    ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
    velmarq::test::TempDir dir;
    const Saved one = saveWith(source, dir.path() / "one.pst", 1, c.run);
    const Saved eight = saveWith(source, dir.path() / "eight.pst", 8, c.run);

    EXPECT_EQ(one.result.outcome, eight.result.outcome);
    EXPECT_EQ(one.result.failure, eight.result.failure);
    EXPECT_EQ(one.result.counts.writtenByKind, eight.result.counts.writtenByKind);
    EXPECT_EQ(one.result.counts.embeddedWritten, eight.result.counts.embeddedWritten);
    EXPECT_EQ(one.result.counts.writtenInPart, eight.result.counts.writtenInPart);
    EXPECT_EQ(one.result.counts.notWritten, eight.result.counts.notWritten);
    EXPECT_EQ(one.result.counts.nodesNotDecoded, eight.result.counts.nodesNotDecoded);
    EXPECT_EQ(one.result.items.size(), eight.result.items.size());
    EXPECT_EQ(one.trace, eight.trace) << "the sink hears the same, in the same order";
    EXPECT_EQ(one.items, eight.items) << "the two files hold the same items and values";
    EXPECT_EQ(one.result.counts.notSelected, eight.result.counts.notSelected);
    if (c.run == Run::Whole && one.result.counts.written() > 0) {
        EXPECT_FALSE(one.items.empty()) << "the comparison has items to compare";
    }
    // Where the walk ended alike, the two files are the same to the byte.
    if (c.run != Run::Stopped) {
        EXPECT_FALSE(one.bytes.empty());
        EXPECT_TRUE(one.bytes == eight.bytes) << "the two files are the same to the byte";
    }
}

std::string CaseName(const ::testing::TestParamInfo<WorkersCase>& info) {
    constexpr const char* kRunNames[] = {"_Whole", "_Stopped", "_Partial"};
    return SampleScanName({info.param.scan, info.index}) +
           kRunNames[static_cast<int>(info.param.run)];
}

INSTANTIATE_TEST_SUITE_P(SampleFiles, SaveWorkers, ::testing::ValuesIn(Cases()), CaseName);

// The scans the sample-driven save tests leave out are those, and only those, that find no
// mailbox.
TEST(SampleScans, OnlyTheScansLeftOutFindNoMailbox) {
    std::vector<SampleScan> scans = SampleScans({"ansi", "unicode", "damaged", "flipped"});
    const std::vector<SampleScan> offline = OfflineSampleScans();
    scans.insert(scans.end(), offline.begin(), offline.end());
    ASSERT_FALSE(scans.empty());
    for (const SampleScan& scan : scans) {
        SCOPED_TRACE(scan.fixture + (scan.advance ? " (Advance Scan)" : ""));
        const ScannedPst source(velmarq::test::fixturePath(scan.fixture),
                                LayoutOfFixture(scan.fixture), scan.advance);
        EXPECT_EQ(source.scan() != platform::ScanOutcome::Ok, FindsNoMailbox(scan));
    }
}

}  // namespace
}  // namespace velmarq::engine::test
