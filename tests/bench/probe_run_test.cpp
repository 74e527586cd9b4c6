// The measurement program runs on every sample file, through both scans, and prints what it
// promises: one JSON object per listed item, then one line of totals; it fails only on files it
// cannot open or that are not PST files. Asked to save, it writes a new PST under the window's
// default name that readers open, reports the path and counts, and exits 0 only when the save
// completed or found nothing to save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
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

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The text of a string member of a JSON line (the probe's values here hold no escapes).
std::string jsonText(const std::string& line, const std::string& key) {
    const std::string opening = "\"" + key + "\":\"";
    const std::size_t at = line.find(opening);
    if (at == std::string::npos)
        return "<no " + key + ">";
    const std::size_t from = at + opening.size();
    return line.substr(from, line.find('"', from) - from);
}

std::uint64_t jsonNumber(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? ~std::uint64_t{0}
                                   : std::stoull(line.substr(at + key.size() + 3));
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
                                                                         "damaged", "flipped"})));

struct SaveCase {
    const char* fixture;
    const char* scan;
    const char* output;  // what the probe says of the new file's layout
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.fixture << c.scan << " into " << c.output;
}

class ProbeSave : public ::testing::TestWithParam<SaveCase> {};

// The new PST lies at the window's default name in DEST, pffexport and our own reader open it,
// and it holds exactly the items the save says it wrote: every item the load listed.
TEST_P(ProbeSave, WritesANewPstThatReadersOpen) {
    const SaveCase& c = GetParam();
    const std::filesystem::path source = velmarq::test::fixturePath(c.fixture);
    velmarq::test::TempDir dest;
    const std::string outputFlag = std::string(c.output) == "ansi" ? " --ansi-output" : "";
    const ProbeRun run =
        runProbe(quoted(source) + c.scan + " --save pst " + quoted(dest.path()) + outputFlag);
    ASSERT_FALSE(run.lines.empty());
    const std::string& totals = run.lines.back();
    EXPECT_TRUE(hasKeysInOrder(
        totals, {"failed", "save", "format", "outcome", "reason", "path", "written",
                 "written_in_part", "not_written", "text_replaced", "seconds", "peak_rss_kib"}))
        << totals;
    // Text the ANSI layout cannot keep is never a silent success; the Unicode layout keeps all.
    const bool replaced = jsonNumber(totals, "text_replaced") > 0;
    if (std::string(c.output) == "unicode") {
        EXPECT_FALSE(replaced) << totals;
    }
    ASSERT_EQ(run.exitCode, replaced ? 1 : 0) << totals;
    EXPECT_EQ(jsonText(totals, "outcome"),
              replaced ? "completed_with_items_not_written" : "completed")
        << totals;
    const std::filesystem::path saved = dest.path() / (source.stem().string() + " Repaired.pst");
    EXPECT_EQ(jsonText(totals, "path"), saved.string());
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_EQ(dest.entries().size(), 1u);  // nothing else is left beside it

    std::uint64_t listed = 0;
    for (const char* kind :
         {"mail", "appointment", "contact", "journal", "sticky_note", "task", "other", "dist_list"})
        listed += jsonNumber(totals, kind);
    // Items whose text was replaced are in the file, written in part.
    const std::uint64_t written =
        jsonNumber(totals, "written") + jsonNumber(totals, "written_in_part");
    EXPECT_GT(written, 0u);
    EXPECT_EQ(written + jsonNumber(totals, "not_written"), listed) << totals;

    velmarq::test::TempDir exported;
    EXPECT_TRUE(velmarq::test::runPffexport(saved, exported.path() / "out").succeeded);
    for (const char* scan : {"", " --advance"}) {
        SCOPED_TRACE(scan);
        const ProbeRun reread = runProbe(quoted(saved) + scan + " --items");
        ASSERT_EQ(reread.exitCode, 0);
        EXPECT_EQ(jsonText(reread.lines.back(), "layout"), c.output);
        EXPECT_EQ(reread.lines.size() - 1, written);
    }

    // A second save into the same folder takes the next free name and leaves the first alone.
    const std::vector<std::uint8_t> first = velmarq::test::readFile(saved);
    const ProbeRun again =
        runProbe(quoted(source) + c.scan + " --save pst " + quoted(dest.path()) + outputFlag);
    ASSERT_EQ(again.exitCode, run.exitCode);
    EXPECT_EQ(jsonText(again.lines.back(), "path"),
              (dest.path() / (source.stem().string() + " Repaired1.pst")).string());
    EXPECT_EQ(velmarq::test::readFile(saved), first);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProbeSave,
    ::testing::Values(SaveCase{"unicode/pstsdk-submessage.pst", "", "unicode"},
                      SaveCase{"unicode/aspose-source-all-kinds.pst", " --advance", "unicode"},
                      SaveCase{"unicode/iped-test_sample.pst", "", "ansi"},
                      SaveCase{"ansi/pstsdk-sample2.pst", " --advance", "unicode"}),
    [](const ::testing::TestParamInfo<SaveCase>& tested) {
        std::string name = std::filesystem::path(tested.param.fixture).stem().string() +
                           (*tested.param.scan ? "_advance_" : "_normal_") + tested.param.output;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A scan that leaves nothing to load leaves nothing to save: that is no failure, and no file is
// made. A save that cannot write its file is one.
TEST(Probe, SaveExitsByTheSaveOutcome) {
    velmarq::test::TempDir dest;
    const std::string damaged =
        quoted(velmarq::test::fixturePath("damaged/aspose-bbt-root-overwritten.pst"));
    const ProbeRun nothing = runProbe(damaged + " --advance --save pst " + quoted(dest.path()));
    ASSERT_EQ(nothing.exitCode, 0);
    EXPECT_EQ(jsonText(nothing.lines.back(), "outcome"), "nothing_to_save");
    EXPECT_TRUE(dest.entries().empty());

    const std::string sample = quoted(velmarq::test::fixturePath("unicode/pstsdk-sample1.pst"));
    for (const char* format : {" --save pst ", " --save eml "}) {
        SCOPED_TRACE(format);
        const ProbeRun failed = runProbe(sample + format + quoted(dest.path() / "missing"));
        EXPECT_EQ(failed.exitCode, 1);
        ASSERT_FALSE(failed.lines.empty());
        EXPECT_EQ(jsonText(failed.lines.back(), "outcome"), "failed");
        EXPECT_TRUE(dest.entries().empty());
    }
}

// A save that left mails out for reasons of their own ran to its end but is no success: the
// outcome says so and the probe exits 1. Here the destination lies so deep that the dated folder
// still fits in a path, but no mailbox folder below it does.
TEST(Probe, ASaveWithMailsNotWrittenExitsOne) {
    velmarq::test::TempDir top;
    // A path holds at most 4095 bytes; the dated folder takes 26 to 31 of them with its "/".
    constexpr std::size_t kDestLength = 4062;
    std::filesystem::path dest = top.path();
    while (dest.string().size() < kDestLength) {
        const std::size_t left = kDestLength - dest.string().size() - 1;
        dest /= std::string(std::min<std::size_t>(left, 200), 'd');
    }
    std::filesystem::create_directories(dest);
    const std::string source =
        quoted(velmarq::test::fixturePath("unicode/aspose-source-all-kinds.pst"));
    const ProbeRun run = runProbe(source + " --save msg " + quoted(dest));
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_FALSE(run.lines.empty());
    const std::string& totals = run.lines.back();
    EXPECT_EQ(jsonText(totals, "outcome"), "completed_with_items_not_written") << totals;
    EXPECT_EQ(jsonNumber(totals, "not_written"), jsonNumber(totals, "mail")) << totals;
    EXPECT_EQ(jsonNumber(totals, "files"), 0u) << totals;
}

// Saved as files, every mail the load listed becomes one file of the format's extension in the
// dated folder made in the destination, and the totals say so.
TEST(Probe, SavesEveryMailAsAFileOfEachFormat) {
    const std::string source =
        quoted(velmarq::test::fixturePath("unicode/aspose-source-all-kinds.pst"));
    for (const std::string format : {"msg", "eml", "rtf", "html", "pdf"}) {
        SCOPED_TRACE(format);
        velmarq::test::TempDir dest;
        const ProbeRun run = runProbe(source + " --save " + format + " " + quoted(dest.path()));
        ASSERT_EQ(run.exitCode, 0);
        const std::string& totals = run.lines.back();
        EXPECT_EQ(jsonText(totals, "format"), format);
        EXPECT_EQ(jsonText(totals, "outcome"), "completed");
        const std::vector<std::filesystem::path> entries = dest.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(jsonText(totals, "path"), entries[0].string());
        EXPECT_TRUE(entries[0].filename().string().starts_with("repaired {"));
        std::uint64_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(entries[0]))
            if (entry.is_regular_file()) {
                EXPECT_EQ(entry.path().extension(), "." + format);
                ++files;
            }
        EXPECT_EQ(files, 15u);  // the mails the load lists
        EXPECT_NE(totals.find("\"files\":15"), std::string::npos) << totals;
    }
}

TEST(Probe, RefusesSaveArgumentsItDoesNotKnow) {
    velmarq::test::TempDir dest;
    const std::string sample = quoted(velmarq::test::fixturePath("unicode/pstsdk-sample1.pst"));
    for (const std::string& arguments :
         {" --save xps " + quoted(dest.path()),
          " --save msg " + quoted(dest.path()) + " --ansi-output", std::string(" --save pst"),
          std::string(" --ansi-output"), " --save pst " + quoted(dest.path()) + " --save pst x"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(runProbe(sample + arguments).exitCode, 2);
    }
    EXPECT_TRUE(dest.entries().empty());
}

TEST(Probe, FailsOnlyOnFilesItCannotOpenOrRead) {
    velmarq::test::TempDir dir;
    velmarq::test::writeFile(dir.path() / "notes.txt", std::vector<std::uint8_t>(4096, 'x'));
    EXPECT_NE(runProbe("'" + (dir.path() / "notes.txt").string() + "'").exitCode, 0);
    EXPECT_NE(runProbe("'" + (dir.path() / "missing.pst").string() + "'").exitCode, 0);
}

// A FIFO named like a mailbox is refused at once: opening it must not wait for a writer.
TEST(Probe, RefusesAFifoWithoutWaiting) {
    velmarq::test::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "x.pst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // timeout exits 124 when the probe still waits after 20 seconds.
    const std::string command =
        "timeout 20 " + std::string(VELMARQ_PROBE) + " " + quoted(fifo) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
