// The measurement program runs on every sample file, through both scans, and prints what it
// promises: one JSON object per listed item, then one line of totals; it fails only on files it
// cannot open or that are not PST files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

struct ProbeRun {
    int exitCode = -1;
    std::vector<std::string> lines;
};

ProbeRun runProbe(const std::string& arguments) {
    ProbeRun run;
    const std::string command = std::string(VELMARQ_PROBE) + " " + arguments + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return run;
    std::string line;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        if (c == '\n') {
            run.lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    const int status = pclose(out);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool hasKeysInOrder(const std::string& line, const std::vector<std::string>& keys) {
    std::size_t at = 0;
    for (const std::string& key : keys) {
        at = line.find("\"" + key + "\":", at);
        if (at == std::string::npos)
            return false;
    }
    return true;
}

class ProbeOnFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ProbeOnFixture, PrintsItemsThenTotalsForBothScans) {
    const std::string file = "'" + velmarq::test::fixturePath(GetParam()).string() + "'";
    for (const char* scan : {"", " --advance"}) {
        SCOPED_TRACE(scan);
        const ProbeRun run = runProbe(file + scan + " --items");
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_FALSE(run.lines.empty());
        for (const std::string& line : run.lines) {
            ASSERT_FALSE(line.empty());
            EXPECT_EQ(line.front(), '{');
            EXPECT_EQ(line.back(), '}');
        }
        const std::string& totals = run.lines.back();
        EXPECT_TRUE(hasKeysInOrder(totals, {"layout", "scan", "folders", "items", "attachments",
                                            "failed", "seconds", "peak_rss_kib"}))
            << totals;
        EXPECT_NE(totals.find(*scan ? "\"scan\":\"advance\"" : "\"scan\":\"normal\""),
                  std::string::npos);
        for (std::size_t i = 0; i + 1 < run.lines.size(); ++i)
            EXPECT_TRUE(hasKeysInOrder(
                run.lines[i], {"folder", "kind", "class", "subject", "attachments", "body_sha256"}))
                << run.lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProbeOnFixture,
                         ::testing::ValuesIn(velmarq::test::fixturePsts({"ansi", "unicode",
                                                                         "damaged"})));

TEST(Probe, FailsOnlyOnFilesItCannotOpenOrRead) {
    velmarq::test::TempDir dir;
    velmarq::test::writeFile(dir.path() / "notes.txt", std::vector<std::uint8_t>(4096, 'x'));
    EXPECT_NE(runProbe("'" + (dir.path() / "notes.txt").string() + "'").exitCode, 0);
    EXPECT_NE(runProbe("'" + (dir.path() / "missing.pst").string() + "'").exitCode, 0);
}

}  // namespace
