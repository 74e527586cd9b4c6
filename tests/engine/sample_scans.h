// Each sample file of some fixture folders read by each scan: the cases of the tests that run over
// all of them, with the test names made of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"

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

inline std::string SampleScanName(const ::testing::TestParamInfo<SampleScan>& info) {
    return velmarq::test::testNameOf(info.param.fixture) +
           (info.param.advance ? "_Advance" : "_Normal");
}

}  // namespace velmarq::engine::test
