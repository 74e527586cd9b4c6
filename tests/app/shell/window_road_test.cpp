// The whole road through the real window, offscreen, on every sample file: the open command, the
// selection dialog, Start, the scan, the load, the summary; then the "Advance Scan" of the same
// file. What the window shows is held against what the measurement program lists for that file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/common/res_text.h"
#include "app/log/log_report.h"
#include "tests/app/shell/lost_folder_pst.h"
#include "tests/app/shell/probe_listing.h"
#include "tests/app/shell/window_road.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::testing {
namespace {

// Items the window files in no folder, although the load lists them in one: a special row whose
// kind does not fit the folder's container would carry another kind's fields.
struct Unfiled {
    const char* fixture;
    bool advance;
    const char* folder;
    std::uint32_t kind;
    std::uint64_t count;
    const char* reason;
};

// No sample file, nor the file made below, holds such an item today: every listed item is filed.
const std::vector<Unfiled> kUnfiled = {};

std::uint64_t UnfiledCount(const std::string& fixture, bool advance, const std::string& folder) {
    std::uint64_t count = 0;
    for (const Unfiled& u : kUnfiled)
        if (fixture == u.fixture && advance == u.advance && folder == u.folder)
            count += u.count;
    return count;
}

// Folders compared as one: the probe names every orphan's folder "Lost&Found", the tree shows
// "Lost&Found" and its "Lost&Found_%x" folders (below it, or beside it after an "Advance Scan").
std::string FolderGroup(const std::string& path) {
    static const std::string lostAndFound = "Lost&Found";
    return path.starts_with(lostAndFound) ? lostAndFound : path;
}

// The attachment column of an item's log row. The probe counts the attachments it decodes; the
// load counts them only for the kinds whose item message names them (mails, tasks, journal
// entries): appointments, contacts, notes and distribution lists are logged with "--" whatever
// they carry (a contact's picture, an appointment's files).
QString ExpectedAttachmentText(const ProbeItem& item) {
    static const std::set<std::uint32_t> uncounted = {8, 9, 11, 14};
    if (uncounted.count(item.kind) || item.attachments == 0)
        return QStringLiteral("--");
    return QString::number(item.attachments);
}

// Holds what the window shows after a repair against the probe's listing of the same file through
// the same scan; `name` picks the entries of the table of unfiled items.
void CompareWithProbe(WindowRoadFixture& road, const std::filesystem::path& file,
                      const std::string& name, bool advance) {
    const auto program = ProbeProgram();
    if (!program) {
        GTEST_LOG_(INFO) << "velmarq-probe is not built here: the comparison is left out";
        return;
    }
    const auto probe = RunProbe(*program, file, advance);
    ASSERT_TRUE(probe.has_value());
    SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
    const TreeSnapshot tree = road.ReadTree();
    EXPECT_EQ(tree.folders.size(), probe->folders);

    std::set<std::string> treePaths;
    std::map<std::string, std::uint64_t> treeCounts;
    for (const TreeFolder& folder : tree.folders) {
        treePaths.insert(folder.path);
        treeCounts[FolderGroup(folder.path)] += folder.count;
    }
    std::map<std::string, std::uint64_t> probeCounts;
    for (const ProbeItem& item : probe->items) {
        ++probeCounts[FolderGroup(item.folder)];
        if (item.folder != "Lost&Found") {
            EXPECT_TRUE(treePaths.count(item.folder)) << item.folder;
        }
    }
    for (const auto& [path, count] : probeCounts)
        EXPECT_EQ(treeCounts[path] + UnfiledCount(name, advance, path), count) << path;
    for (const auto& [path, count] : treeCounts)
        if (count) {
            EXPECT_TRUE(probeCounts.count(path)) << path << " holds " << count;
        }

    const auto k = road.state().Counts();
    const auto kind = [&](const char* kindName) { return probe->itemsByKind.at(kindName); };
    EXPECT_EQ(k.m_nMailCount, probe->mailCounted);
    EXPECT_LE(probe->mailCounted, kind("mail"));
    EXPECT_EQ(k.m_nCalendarCount, kind("appointment"));
    EXPECT_EQ(k.m_nContactCount, kind("contact") + kind("dist_list"));
    EXPECT_EQ(k.m_nJournalCount, kind("journal"));
    EXPECT_EQ(k.m_nNoteCount, kind("sticky_note"));
    EXPECT_EQ(k.m_nTaskCount, kind("task"));

    const std::vector<app::Loginfo> rows = WindowRoadFixture::LoggedItems();
    if (rows.size() != probe->items.size())
        for (const app::Loginfo& row : app::CVelmarqApp::instance()->m_arrLogInfo)
            ADD_FAILURE() << row.strItemType.toStdString() << " | "
                          << row.strDescription.toStdString();
    ASSERT_EQ(rows.size(), probe->items.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ProbeItem& item = probe->items[i];
        EXPECT_EQ(rows[i].strItemType, app::LogItemTypeText(static_cast<int>(item.kind))) << i;
        EXPECT_EQ(rows[i].strDescription.toStdString(), item.subject) << i;
        EXPECT_EQ(rows[i].strAttachments, ExpectedAttachmentText(item)) << i << " " << item.subject;
    }
}

class WindowRoadTest : public WindowRoadFixture, public ::testing::WithParamInterface<std::string> {
  public:
    void Compare(bool advance) {
        CompareWithProbe(*this, test::fixturePath(GetParam()), GetParam(), advance);
    }
};

TEST_P(WindowRoadTest, NormalThenAdvanceScanShowWhatTheProbeLists) {
    Make();
    ASSERT_TRUE(OpenAndScan(test::fixturePath(GetParam())));
    ExpectLogBlocks();
    EXPECT_EQ(summaries, std::vector<bool>{false});
    EXPECT_TRUE(AskedTexts().empty());
    Compare(false);

    const bool hadFolders = !state().folders().empty();
    ASSERT_TRUE(AdvanceScan());
    if (summaries.size() == 1) {
        // The walk found nothing to load: its message, then "No record found.", no summary; the
        // folders of the normal scan are gone, and the message says so.
        ASSERT_FALSE(AskedTexts().empty());
        EXPECT_EQ(AskedTexts().back(),
                  hadFolders ? app::ResText(109) + QStringLiteral("\n\n") + app::ResText(20411)
                             : app::ResText(109));
        EXPECT_TRUE(ReadTree().folders.empty());
    } else {
        ExpectLogBlocks();
        EXPECT_EQ(summaries, (std::vector<bool>{false, true}));
        EXPECT_EQ(AskedTexts(), std::vector<QString>{app::ResText(224)});
    }
    Compare(true);
}

std::vector<std::string> RoadFixtures() {
    return test::fixturePsts({"ansi", "unicode", "damaged", "flipped"});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WindowRoadTest, ::testing::ValuesIn(RoadFixtures()),
                         [](const auto& param) { return test::testNameOf(param.param); });

TEST_F(WindowRoadFixture, ADamagedBlockTreeKeepsItsTaskInTheNormalScanAndLoadsNothingInAdvance) {
    Make();
    ASSERT_TRUE(OpenAndScan(test::fixturePath("damaged/aspose-bbt-root-overwritten.pst")));
    bool listed = false;
    for (const app::Loginfo& row : LoggedItems())
        listed |= row.strItemType == app::LogItemTypeText(12) &&
                  row.strDescription == QStringLiteral("Task with attacment");
    EXPECT_TRUE(listed);
    bool folderShown = false;
    for (const TreeFolder& folder : ReadTree().folders)
        folderShown |= folder.path == "Top of Personal Folders/folder" && folder.count > 0;
    EXPECT_TRUE(folderShown);

    ASSERT_TRUE(AdvanceScan());
    // The message says plainly that the folders shown before are gone.
    EXPECT_EQ(AskedTexts(), (std::vector<QString>{
                                app::ResText(224), app::ResText(216),
                                app::ResText(109) + QStringLiteral("\n\n") + app::ResText(20411)}));
    EXPECT_TRUE(ReadTree().folders.empty());
    EXPECT_TRUE(state().folders().empty());
    EXPECT_EQ(summaries, std::vector<bool>{false});
}

TEST_F(WindowRoadFixture, ItemsThatLostTheirFolderShowInLostAndFoundThroughBothScans) {
    test::TempDir dir;
    const auto file = dir.write("lost.pst", LostFolderPst());
    Make();
    const std::string home = "Lost&Found_" + QString::number(kLostFolderNid, 16).toStdString();
    ASSERT_TRUE(OpenAndScan(file));
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
        if (advance) {
            ASSERT_TRUE(AdvanceScan());
        }
        std::map<std::string, std::uint64_t> counts;
        for (const TreeFolder& folder : ReadTree().folders)
            counts[folder.path] = folder.count;
        // The normal scan puts the orphans' folder under "Lost&Found"; the "Advance Scan" puts it
        // under the root, and makes "Lost&Found" only for items of no parent at all.
        const std::string path = advance ? home : "Lost&Found/" + home;
        ASSERT_TRUE(counts.count(path)) << path;
        EXPECT_EQ(counts[path], 3u);
        EXPECT_EQ(counts.count("Lost&Found"), advance ? 0u : 1u);
        EXPECT_EQ(counts["Top of Personal Folders/Inbox"], 1u);
        EXPECT_EQ(state().Counts().m_nMailCount, 3u);
        EXPECT_EQ(state().Counts().m_nNoteCount, 1u);
        EXPECT_EQ(summaries.size(), advance ? 2u : 1u);
        CompareWithProbe(*this, file, "lost.pst", advance);
    }
}

}  // namespace
}  // namespace velmarq::testing
