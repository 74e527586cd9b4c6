// Each sample file of some fixture folders read by each scan: the cases of the tests that run over
// all of them, with the test names made of them, and each file saved whole.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {

struct SampleScan {
    std::string fixture;
    bool advance = false;  // read by the "Advance Scan"
};

inline std::vector<SampleScan> SampleScans(const std::vector<std::string>& folders) {
    std::vector<SampleScan> out;
    for (const std::string& fixture : velmarq::test::fixturePsts(folders))
        for (const bool advance : {false, true})
            out.push_back({fixture, advance});
    return out;
}

// The offline files of the 4 KB-page layout (".ost", under "4k/") read by each scan.
inline std::vector<SampleScan> OfflineSampleScans() {
    std::vector<SampleScan> out;
    for (const std::string& fixture : velmarq::test::fixtureFiles({"4k"}, ".ost"))
        for (const bool advance : {false, true})
            out.push_back({fixture, advance});
    return out;
}

// The scans that find no mailbox in a sample: the "Advance Scan" of the damaged file, whose
// trees lead to no folder. Tests of what a save writes leave them out rather than skip them;
// SampleScans.OnlyTheScansLeftOutFindNoMailbox holds the list to the scans.
inline bool FindsNoMailbox(const SampleScan& scan) {
    return scan.advance && scan.fixture == "damaged/aspose-bbt-root-overwritten.pst";
}

inline std::vector<SampleScan> FindingAMailbox(std::vector<SampleScan> scans) {
    std::erase_if(scans, FindsNoMailbox);
    return scans;
}

// The samples in which pffexport lists no item: the store without items, and the two whose only
// items are posts, which it does not list. Tests that compare its items before and after a save
// leave them out, as they would compare nothing; SampleReaders.OnlyTheSamplesLeftOutListNoItem
// holds the list to pffexport.
inline bool PffexportListsNoItem(const std::string& fixture) {
    return fixture == "unicode/empty-store.pst" || fixture == "ansi/pstsdk-test_ansi.pst" ||
           fixture == "unicode/pstsdk-test_unicode.pst";
}

inline std::vector<SampleScan> WithPffexportItems(std::vector<SampleScan> scans) {
    std::erase_if(scans, [](const SampleScan& scan) { return PffexportListsNoItem(scan.fixture); });
    return scans;
}

inline std::string SampleScanName(const ::testing::TestParamInfo<SampleScan>& info) {
    return velmarq::test::testNameOf(info.param.fixture) +
           (info.param.advance ? "_Advance" : "_Normal");
}

// The sample file scanned and, when the scan succeeds, saved whole into a new Unicode PST in a
// temporary folder of its own.
struct SampleSavedWhole {
    explicit SampleSavedWhole(const SampleScan& c)
        : sourcePath(velmarq::test::fixturePath(c.fixture)),
          source(sourcePath, LayoutOfFixture(c.fixture), c.advance) {
        if (source.scan() == platform::ScanOutcome::Ok)
            result = source.saveWhole(dir.path() / "saved.pst");
    }

    std::filesystem::path sourcePath;
    ScannedPst source;
    velmarq::test::TempDir dir;
    SaveJobResult result;
};

}  // namespace velmarq::engine::test
