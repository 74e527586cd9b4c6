// The tree load on every sample file through both scans: the job ends with its last message,
// every folder is announced before what it holds, and a damaged file still yields its items.
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/load/fixture_load.h"
#include "tests/support/fixtures.h"

namespace velmarq::engine::test {
namespace {

// Every tree item the window is asked to use was made earlier in the job.
void expectFoldersBeforeUse(const RecordingSink& sink) {
    std::set<TreeItem> made = {RecordingSink::kRoot, 0};
    TreeItem next = 101;
    for (const std::string& line : sink.trace) {
        if (line.starts_with("folder")) {
            const TreeItem under = std::stoull(line.substr(line.find(" under ") + 7));
            EXPECT_TRUE(made.contains(under)) << line;
            made.insert(next++);
        } else if (line.starts_with("select ")) {
            EXPECT_TRUE(made.contains(std::stoull(line.substr(7)))) << line;
        }
    }
}

// An item placed in a known folder follows the status and selection of that folder.
void expectItemsAfterTheirFolder(const RecordingSink& sink) {
    for (std::size_t i = 0; i < sink.trace.size(); ++i) {
        const std::string& line = sink.trace[i];
        if (!line.starts_with("item ") || line.ends_with(" lf"))
            continue;
        ASSERT_GE(i, 2u);
        EXPECT_TRUE(sink.trace[i - 1].starts_with("select ")) << line;
        EXPECT_TRUE(sink.trace[i - 2].starts_with("status ")) << line;
    }
}

class TreeLoadReal : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(TreeLoadReal, EndsWithJobDoneAndFoldersComeFirst) {
    const auto& [name, advance] = GetParam();
    Loaded loaded;
    loadFixture(name, advance, loaded);
    // The "Advance Scan" cannot walk a file whose block tree root is gone: the window reports
    // the file as corrupt and no load runs.
    if (advance && name.starts_with("damaged/aspose-bbt-root")) {
        EXPECT_EQ(loaded.scan, platform::ScanOutcome::Corrupt);
        return;
    }
    ASSERT_EQ(loaded.scan, platform::ScanOutcome::Ok) << name;
    ASSERT_FALSE(loaded.sink.trace.empty()) << name;
    EXPECT_EQ(loaded.sink.trace.front(), "start");
    EXPECT_EQ(loaded.sink.trace.back(), "done");
    EXPECT_EQ(loaded.outcome, TreeLoadOutcome::Completed);
    expectFoldersBeforeUse(loaded.sink);
    expectItemsAfterTheirFolder(loaded.sink);
    EXPECT_TRUE(loaded.control.recoveredTreeReady.load());
}

// Items decoded ahead on workers are listed exactly as the walk alone lists them.
TEST_P(TreeLoadReal, EightWorkersListWhatOneLists) {
    const auto& [name, advance] = GetParam();
    Loaded one, eight;
    loadFixture(name, advance, one, 1);
    loadFixture(name, advance, eight, 8);
    ASSERT_EQ(one.scan, eight.scan);
    EXPECT_EQ(one.outcome, eight.outcome);
    EXPECT_EQ(one.sink.trace, eight.sink.trace);
    ASSERT_EQ(one.sink.items.size(), eight.sink.items.size());
    for (std::size_t i = 0; i < one.sink.items.size(); ++i) {
        const ItemDoneRecord& a = one.sink.items[i];
        const ItemDoneRecord& b = eight.sink.items[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.subject, b.subject) << i;
        EXPECT_EQ(a.attachmentCount, b.attachmentCount) << i;
        EXPECT_EQ(a.lostAndFound, b.lostAndFound) << i;
    }
    EXPECT_EQ(one.control.counters.failed.load(), eight.control.counters.failed.load());
    EXPECT_EQ(one.control.counters.folders.load(), eight.control.counters.folders.load());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TreeLoadReal,
    ::testing::Combine(
        ::testing::Values("ansi/pstsdk-sample2.pst", "ansi/pstsdk-test_ansi.pst",
                          "unicode/aspose-source-all-kinds.pst", "unicode/empty-store.pst",
                          "unicode/iped-test_sample.pst", "unicode/java-libpst-dist-list.pst",
                          "unicode/pstsdk-sample1.pst", "unicode/pstsdk-submessage.pst",
                          "unicode/pstsdk-test_unicode.pst", "unicode/ruby-msg-attachAndInline.pst",
                          "unicode/ruby-msg-msgInMsg.pst",
                          "damaged/aspose-bbt-root-overwritten.pst"),
        ::testing::Bool()),
    [](const auto& param) {
        return velmarq::test::testNameOf(std::get<0>(param.param) +
                                         (std::get<1>(param.param) ? "_advance" : ""));
    });

TEST(TreeLoadReal, DamagedFileStillGivesItsTask) {
    Loaded loaded;
    loadFixture("damaged/aspose-bbt-root-overwritten.pst", false, loaded);
    bool found = false;
    for (const ItemDoneRecord& item : loaded.sink.items)
        found |= item.kind == pst::ITEM_KIND_TASK && item.subject == "Task with attacment";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmarq::engine::test
