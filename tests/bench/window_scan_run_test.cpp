// The window's scan benchmark runs through the real window on sample files, both scans, and
// prints every phase with its time and longest stall, the items and the probe's time; a file the
// scan cannot load ends it without a summary instead of leaving it waiting.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/fixtures.h"

namespace {

struct BenchRun {
    int exitCode = -1;
    std::string output;
};

BenchRun runBench(const std::string& fixture, const char* scan) {
    BenchRun run;
    const std::string command = std::string(VELMARQ_WINDOW_SCAN_BENCH) + " '" +
                                velmarq::test::fixturePath(fixture).string() + "'" + scan +
                                " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return run;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
        run.output.push_back(static_cast<char>(c));
    const int status = pclose(out);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The number that follows `label` in the output, or -1.
double numberAfter(const std::string& output, const std::string& label) {
    const std::size_t at = output.find(label);
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + label.size());
}

const struct {
    const char* fixture;
    const char* scan;
    bool summary;
} kRuns[] = {
    {"ansi/pstsdk-test_ansi.pst", "", true},
    {"unicode/pstsdk-sample1.pst", " --advance", true},
    // The walk finds the block tree's root overwritten: nothing to load, no summary.
    {"damaged/aspose-bbt-root-overwritten.pst", " --advance", false},
};

TEST(WindowScanBench, PrintsEveryPhaseAndEndsWithOrWithoutTheSummary) {
    for (const auto& c : kRuns) {
        SCOPED_TRACE(std::string(c.fixture) + c.scan);
        const BenchRun run = runBench(c.fixture, c.scan);
        EXPECT_EQ(run.exitCode, c.summary ? 0 : 1) << run.output;
        EXPECT_NE(run.output.find(c.summary ? "summary shown: yes" : "summary shown: no"),
                  std::string::npos)
            << run.output;
        for (const char* phase : {"detection ", "scan ", "load ", "to summary "})
            EXPECT_GE(numberAfter(run.output, std::string("\n  ") + phase), 0.0) << phase;
        // The probe's median listing time, printed after the window's.
        const std::size_t listing = run.output.find("\n  listing    window ");
        ASSERT_NE(listing, std::string::npos) << run.output;
        EXPECT_GE(numberAfter(run.output.substr(listing), ", probe "), 0.0) << run.output;
        if (c.summary) {
            EXPECT_GT(numberAfter(run.output, "  items "), 0.0) << run.output;
            EXPECT_GT(numberAfter(run.output, "engine reports "), 0.0) << run.output;
            EXPECT_GT(numberAfter(run.output, "calls handed to the GUI thread by the load "), 0.0)
                << run.output;
        }
    }
}

}  // namespace
