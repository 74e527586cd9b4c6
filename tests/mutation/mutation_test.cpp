// Damaged copies of every sample PST, fragment and compressed-RTF value through every parser: no
// crash, no hang, bounded memory, and each parser's invariants hold (tests/support/probes). A new
// parser adds its probe and one line to kTargets.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/mutation_sweep.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {
namespace {

const MutationTarget kTargets[] = {
    {"DetectPstFormat", probeFormatDetection},
    {"parseHeader", probeHeader},
    {"B-tree pages", probeBtPages},
    {"block trailers", probeBlockTrailers},
    {"normal scan and block access", probeNormalScan},
    {"compressed RTF", probeCompressedRtf},
    {"RTF reader", probeRtfReader},
    {"BuildTreeIndex", probeTreeWalk},
    {"sub-node lists", probeSubnodeLists},
    {"heap parser over node data", probeHeapNodes},
    {"heap parser over bytes", probeHeapBytes},
    {"item decoding", probeItemDecoding},
};

std::vector<std::string> seedFiles() {
    auto files = fixturePsts({"ansi", "unicode", "damaged", "flipped"});
    const auto fragments = fixtureFiles({"fragments", "rtf"}, "");
    files.insert(files.end(), fragments.begin(), fragments.end());
    return files;
}

class MutationSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(MutationSweep, ParsersHoldTheirInvariants) {
    const auto original = readFixture(GetParam());
    ASSERT_FALSE(original.empty());
    runMutationSweep(GetParam(), original, kTargets, mutationSettings());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MutationSweep, ::testing::ValuesIn(seedFiles()),
                         [](const auto& param) { return testNameOf(param.param); });

}  // namespace
}  // namespace velmarq::test
