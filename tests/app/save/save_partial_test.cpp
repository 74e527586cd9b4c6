// A save of the folders left checked in the real folder tree: the new PST holds the items of the
// checked folders and none of the partly checked or unchecked ones, the items that lost their
// folder follow "Lost&Found" whatever their kind, the progress total is the partial count, and
// the save leaves the whole tree unchecked.
#include <gtest/gtest.h>

#include <QProgressBar>

#include <set>

#include "app/save/partial_save.h"
#include "app/save/save_pst_file_dlg.h"
#include "tests/app/save/save_driver.h"
#include "tests/app/save/save_scan_fixture.h"
#include "tests/app/shell/lost_folder_pst.h"
#include "tests/support/reader_items.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;
using Subjects = std::multiset<std::string>;

class PartialSaveFrameTest : public SaveScanFixture {};

TEST_F(PartialSaveFrameTest, TheNewPstHoldsExactlyTheItemsOfTheFoldersLeftChecked) {
    if (!test::ReadersInstalled())
        GTEST_SKIP() << "pffexport (pff-tools) is not installed";
    test::TempDir source;
    ScanFile(source.write("nested.pst", NestedFoldersWithOrphansPst()));
    struct Case {
        const char* name;
        std::vector<std::string> unchecked;
        Subjects saved;
    };
    const std::vector<Case> cases = {
        // A leaf: its parent is partly checked and holds the checked leaf, not its own mail.
        {"leaf",
         {"Alpha"},
         {"Inbox mail", "Beta mail", "Archive mail", "Lost mail", "Lost appointment", "Lost note"}},
        // A folder with subfolders, and a leaf beside it.
        {"folder with subfolders",
         {"Projects", "Archive"},
         {"Inbox mail", "Lost mail", "Lost appointment", "Lost note"}},
        // The items that lost their folder go with "Lost&Found".
        {"Lost&Found",
         {"Lost&Found"},
         {"Inbox mail", "Projects mail", "Alpha mail", "Beta mail", "Archive mail"}},
    };
    auto gate = HoldSaveAt(1);
    SaveDriver driver;
    int total = -1;
    int counted = -2;
    driver.onProgress = [&](app::CSavePstFileDlg& dialog) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
        total = dialog.progressBar()->maximum();
        counted = app::CountPartialSaveItems(state().folders(), tree().CheckStates());
        gate->Release();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gate = HoldSaveAt(1);
        const fs::path place = out.path() / c.name;
        fs::create_directory(place);
        state().m_strOutputPath = place / "x.pst";
        // Everything checked (as after the scan), then the case's folders unchecked.
        CheckAll();
        for (const std::string& name : c.unchecked)
            tree().ToggleCheck(FolderItem(name));
        ASSERT_EQ(tree().CheckStates().at(state().m_hTreeRoot), app::kPartlyChecked);
        Save();
        ASSERT_EQ(driver.pstResults.size(), static_cast<std::size_t>(&c - cases.data() + 1));
        EXPECT_EQ(total, counted);
        EXPECT_GT(total, 0);
        const fs::path saved = place / "nested Repaired.pst";
        ASSERT_TRUE(fs::is_regular_file(saved));
        const test::FiledListing listing = test::FiledByPffexport(saved, place);
        ASSERT_TRUE(listing.succeeded);
        Subjects subjects;
        for (const auto& [folder, item] : listing.items)
            subjects.insert(item.second);
        EXPECT_EQ(subjects, c.saved);
        // The save unchecks the whole tree.
        for (const auto& [item, checkState] : tree().CheckStates())
            EXPECT_EQ(checkState, app::kUnchecked) << "tree item " << item;
    }
    // With nothing checked the next save asks for folders.
    asked = messages.scripted.asked().size();
    Save();
    EXPECT_EQ(NewMessages(),
              std::vector<QString>{QStringLiteral("Please select a folder to save.")});
    EXPECT_EQ(driver.progressDialogs, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace velmarq::testing
