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
