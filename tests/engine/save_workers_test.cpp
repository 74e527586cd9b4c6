// The save with items decoded ahead on eight workers against the save on the walk's thread alone:
// each sample file through both scans, saved whole and stopped part way, gives the same reports to
// the sink in the same order, the same counts, and a file whose items and values read back the
// same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/recording_sink.h"
#include "tests/engine/sample_scans.h"
#include "tests/engine/store_items.h"

namespace velmarq::engine::test {
namespace {

struct WorkersCase {
    SampleScan scan;
    std::size_t stopAfter = 0;  // items reported before the sink asks to stop; 0: never
};

struct Saved {
    SaveJobResult result;
    std::vector<std::string> trace;
    std::vector<std::string> items;  // what our reader reads back from the new file
};

Saved saveWith(ScannedPst& source, const std::filesystem::path& output, unsigned workers,
               std::size_t stopAfter) {
    Saved saved;
    RecordingSink sink;
    JobControl control;
    if (stopAfter > 0)
        sink.stopAfterItems(control, stopAfter);
    SaveJob job;
    job.sourcePath = source.path();
    job.outputPath = output;
    job.startTime = {7, 3, 2024, 9, 5, 3};
    job.decodeWorkers = workers;
    saved.result = source.save(sink, job, control);
    saved.trace = sink.trace;
    if (saved.result.pstPath.empty() || !std::filesystem::exists(saved.result.pstPath))
        return saved;
    ScannedPst back(saved.result.pstPath, pst::Layout::unicode(), false);
    for (const SeenItem& item : ReadStore(back).items)
        saved.items.push_back(Describe(item));
    return saved;
}

std::vector<WorkersCase> Cases() {
    std::vector<WorkersCase> out;
    for (const SampleScan& scan : SampleScans({"ansi", "unicode", "damaged"}))
        for (const std::size_t stopAfter : {std::size_t{0}, std::size_t{3}})
            out.push_back({scan, stopAfter});
    return out;
}

class SaveWorkers : public ::testing::TestWithParam<WorkersCase> {};

TEST_P(SaveWorkers, EightWorkersSaveWhatOneSaves) {
    const WorkersCase& c = GetParam();
    ScannedPst source(velmarq::test::fixturePath(c.scan.fixture), LayoutOfFixture(c.scan.fixture),
                      c.scan.advance);
    if (source.scan() != platform::ScanOutcome::Ok)
        GTEST_SKIP() << "the scan finds no mailbox";
    velmarq::test::TempDir dir;
    const Saved one = saveWith(source, dir.path() / "one.pst", 1, c.stopAfter);
    const Saved eight = saveWith(source, dir.path() / "eight.pst", 8, c.stopAfter);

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
    if (c.stopAfter == 0 && one.result.counts.written() > 0) {
        EXPECT_FALSE(one.items.empty()) << "the comparison has items to compare";
    }
}

std::string CaseName(const ::testing::TestParamInfo<WorkersCase>& info) {
    return SampleScanName({info.param.scan, info.index}) +
           (info.param.stopAfter ? "_Stopped" : "_Whole");
}

INSTANTIATE_TEST_SUITE_P(SampleFiles, SaveWorkers, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace velmarq::engine::test
