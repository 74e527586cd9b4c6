// The folder tree without its window: icons by kind and by standard name, sorted siblings, the
// filing of folders in the recovery state, count texts, the check rules, when a selection acts,
// and the stand-in a frame gets when no tree is registered.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/filing/folder_tree_core.h"
#include "app/filing/folder_tree_items.h"
#include "app/filing/folder_tree_stand_in.h"
#include "app/windows/window_registry.h"
#include "tests/app/filing/folder_tree_fakes.h"

namespace velmarq::app {
namespace {

using testing::FakeTreeHost;
using testing::Folder;

// Runs FolderTreeCore against a fake frame, so that the tree's items and the recovery state can
// both be checked without a window. ResetFolderTree has to come first, since it makes the root
// that AddFolder hangs folders under. AddFolder then creates the tree item and files the folder in
// the host's state, and the tests compare the two sides. Selections go the other way, from the
// tree to the host, which records them. host_ is declared before core_, which refers to it, so it
// is built first and destroyed last.
class FolderTree : public ::testing::Test {
  protected:
    FakeTreeHost host_;
    FolderTreeCore core_{host_};

    // Dereferences what Find returns, so the item has to exist; tests of items that are gone call
    // Find themselves and compare with null.
    const FolderTreeNode& Node(engine::TreeItem item) { return *core_.items().Find(item); }

    // Names in the order the tree holds the children, which is the sorted order and not the order
    // of adding.
    std::vector<std::string> ChildNames(engine::TreeItem parent) {
        std::vector<std::string> names;
        for (const engine::TreeItem child : Node(parent).children)
            names.push_back(Node(child).name);
        return names;
    }
};

// A standard name gives its icon to one folder per load, and only directly below kTop. The second
// "Inbox" gets the plain icon because the first used the name up, while the "Outbox" below 0x1234
// does not use its name up, so the next one below kTop still gets the icon. Names match exactly:
// "Drafts " with its trailing space is a plain folder.
TEST_F(FolderTree, IconsByKindAndByStandardNameOncePerLoad) {
    struct Step {
        // Resets the tree before this step, which makes the standard names available again. The
        // first step needs it too, as there is no root before.
        bool newLoad;
        const char* name;
        std::uint32_t kind;
        std::uint64_t parentNodeId;
        int icon;
    };
    constexpr std::uint64_t kTop = kTopOfPersonalFoldersId;
    const Step steps[] = {
        {true, "Inbox", pst::ITEM_KIND_MAIL, kTop, folder_icon::kInbox},
        {false, "Inbox", pst::ITEM_KIND_MAIL, kTop, folder_icon::kFolder},
        {false, "inbox", pst::ITEM_KIND_MAIL, kTop, folder_icon::kFolder},
        {false, "Outbox", pst::ITEM_KIND_MAIL, 0x1234, folder_icon::kFolder},
        {false, "Outbox", pst::ITEM_KIND_MAIL, kTop, folder_icon::kOutbox},
        {false, "Sent Items", pst::ITEM_KIND_NONE, kTop, folder_icon::kSentItems},
        {false, "Deleted Items", pst::ITEM_KIND_OTHER, kTop, folder_icon::kDeletedItems},
        {false, "Drafts", pst::ITEM_KIND_MAIL, kTop, folder_icon::kDrafts},
        {false, "Drafts ", pst::ITEM_KIND_MAIL, kTop, folder_icon::kFolder},
        // A new load: the kinds win over the names and use none of them up.
        {true, "Inbox", pst::ITEM_KIND_APPOINTMENT, kTop, folder_icon::kCalendar},
        {false, "Outbox", pst::ITEM_KIND_CONTACT, kTop, folder_icon::kContacts},
        {false, "Journal", pst::ITEM_KIND_JOURNAL, 7, folder_icon::kJournal},
        {false, "Notes", pst::ITEM_KIND_STICKY_NOTE, kTop, folder_icon::kNotes},
        {false, "Tasks", pst::ITEM_KIND_TASK, kTop, folder_icon::kTasks},
        {false, "Lists", pst::ITEM_KIND_DIST_LIST, kTop, folder_icon::kFolder},
        {false, "Inbox", pst::ITEM_KIND_MAIL, kTop, folder_icon::kInbox},
        {false, "Outbox", pst::ITEM_KIND_MAIL, kTop, folder_icon::kOutbox},
    };
    engine::TreeItem root = 0;
    std::uint64_t id = 0x100;
    for (const Step& step : steps) {
        if (step.newLoad) {
            root = core_.ResetFolderTree();
            EXPECT_EQ(Node(root).icon, folder_icon::kRoot);
        }
        // Each folder gets a fresh id, so repeated names stay separate folders.
        const engine::TreeItem item =
            core_.AddFolder(Folder(step.name, ++id, step.parentNodeId, root, step.kind));
        EXPECT_EQ(Node(item).icon, step.icon) << step.name << " kind " << step.kind;
    }
}

TEST_F(FolderTree, RootIsTheSourcePathBoldAndChecked) {
    host_.m_state.m_strSourcePath = "/x/Ünïcode mailbox.pst";
    // The source path has to be set before this call, which takes the root's text from it.
    const engine::TreeItem root = core_.ResetFolderTree();
    EXPECT_EQ(core_.items().Root(), root);
    EXPECT_EQ(Node(root).text, "/x/Ünïcode mailbox.pst");
    EXPECT_TRUE(Node(root).bold);
    EXPECT_EQ(Node(root).check, kChecked);
    // A second reset forgets the old items; their numbers find nothing any more.
    const engine::TreeItem folder = core_.AddFolder(Folder("a", 0x102, 0x8022, root));
    const engine::TreeItem newRoot = core_.ResetFolderTree();
    // Item numbers are not used again after a reset, so a number kept from the old load cannot hit
    // an item of the new one.
    EXPECT_NE(newRoot, root);
    EXPECT_EQ(core_.items().Find(root), nullptr);
    EXPECT_EQ(core_.items().Find(folder), nullptr);
    EXPECT_EQ(core_.items().Find(newRoot)->children.size(), 0u);
}

// Names that differ only in case keep the order they were added in: "A" came before "a", and "b"
// before "B". Letters fold to upper case, which decides the place of "_": its 0x5F lies above "Z"
// (0x5A) but below "a" (0x61), so folding to lower case would put it first.
TEST_F(FolderTree, SiblingsSortWithOnlyLettersFolded) {
    const engine::TreeItem root = core_.ResetFolderTree();
    for (const char* name : {"b", "A", "a", "C", "_x", "Ä", "B"})
        core_.AddFolder(Folder(name, 0x200, 0x8022, root));
    // "_" (0x5F) sorts after the folded letters; "Ä" (UTF-8 0xC3...) after everything ASCII.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"A", "a", "b", "B", "C", "_x", "Ä"}));
    // Inserting in the middle shifts the siblings after it, so each stored row is checked against
    // the child's real place.
    for (std::size_t i = 0; i < Node(root).children.size(); ++i)
        EXPECT_EQ(Node(Node(root).children[i]).row, static_cast<int>(i));
}

TEST_F(FolderTree, FolderOfAnUnknownParentItemGoesUnderTheRoot) {
    const engine::TreeItem root = core_.ResetFolderTree();
    const engine::TreeItem item = core_.AddFolder(Folder("stray", 0x300, 0x999, 987654));
    const engine::TreeItem none = core_.AddFolder(Folder("no parent", 0x301, 0, 0));
    EXPECT_EQ(Node(item).parent, root);
    EXPECT_EQ(Node(none).parent, root);
    // Item 0 stands above the root and has it as its one child, so a folder announced under 0 must
    // be moved down to the root instead of becoming a second top item.
    EXPECT_EQ(core_.items().Find(0)->children, std::vector<engine::TreeItem>{root});
    ASSERT_EQ(host_.m_state.folders().size(), 2u);
    // The state is given the corrected parent item, not the unknown 987654 that was announced.
    EXPECT_EQ(host_.m_state.folders().front().hParentItem, root);
}

TEST_F(FolderTree, FoldersAreFiledWithTheirIdsAndKinds) {
    const engine::TreeItem root = core_.ResetFolderTree();
    const engine::TreeItem top = core_.AddFolder(Folder("Top", 0x8022, 0, root));
    const engine::TreeItem cal =
        core_.AddFolder(Folder("Calendar", 0x8042, 0x8022, top, pst::ITEM_KIND_APPOINTMENT));
    const auto& folders = host_.m_state.folders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[1].hItem, cal);
    // Two kinds of parent are kept side by side: the tree item here, and the node id in nParentId
    // below.
    EXPECT_EQ(folders[1].hParentItem, top);
    EXPECT_EQ(folders[1].name, "Calendar");
    EXPECT_EQ(folders[1].nFolderId, 0x8042u);
    EXPECT_EQ(folders[1].nParentId, 0x8022u);
    EXPECT_EQ(folders[1].nItemType, kCalendarFolderType);
    // Comparing addresses shows that the lookup gives the filed folder itself and not a copy of
    // it.
    EXPECT_EQ(host_.m_state.FindFolder(0x8042), &folders[1]);
}

// The home of orphans needs both the exact name, case included, and the id 5. The list takes
// folders whose name contains "Lost&Found" and whose decoded parent is 5, so "Old Lost&Found copy"
// is in. "Lost&Found_21" is out, because only its announced parent is 5, and so is the folder
// whose own id is 5.
TEST_F(FolderTree, LostAndFoundFolders) {
    struct Case {
        const char* name;
        std::uint64_t id;
        std::uint64_t announcedParent;  // the tree's parent
        std::uint64_t decodedParent;    // the folder's own
        bool lostFound;                 // becomes the home of orphans
        bool listed;                    // among the folders looked up by id
    };
    const Case cases[] = {
        {"Lost&Found", 5, 0, 0, true, false},
        {"Lost&Found", 9, 0, 0, false, false},
        {"lost&found", 5, 0, 0, false, false},
        {"Lost&Found_20", 0x20, 0, 5, false, true},
        {"Lost&Found_21", 0x21, 5, 7, false, false},
        {"Lost&Found_5", 5, 0, 5, false, false},
        {"Old Lost&Found copy", 0x22, 0, 5, false, true},
    };
    for (const Case& c : cases) {
        // A fresh host for each row; otherwise the home found by the first row would still be set
        // when the later ones are checked.
        FakeTreeHost host;
        FolderTreeCore core(host);
        const engine::TreeItem root = core.ResetFolderTree();
        // The decoded parent is passed on every row, even when it is 0, because Folder() would put
        // the announced one in place of a negative value.
        core.AddFolder(Folder(c.name, c.id, c.announcedParent, root, pst::ITEM_KIND_MAIL,
                              static_cast<std::int64_t>(c.decodedParent)));
        const itemsintreeview* node = &host.m_state.folders().front();
        EXPECT_EQ(host.m_state.m_pLostFoundFolder == node, c.lostFound) << c.name << " " << c.id;
        EXPECT_EQ(host.m_state.m_arrLostFoundFolders.size(), c.listed ? 1u : 0u)
            << c.name << " " << c.id;
    }
}

// The lists keep the order of announcement: "Cal B" stays before "Cal A", although the tree sorts
// them the other way round. Comparing whole lists also shows that the mail folder and the
// distribution list folder slipped into none of them.
TEST_F(FolderTree, PerKindListsInOrderMailInNone) {
    const engine::TreeItem root = core_.ResetFolderTree();
    struct Added {
        const char* name;
        std::uint32_t kind;
    };
    const Added added[] = {
        {"Cal B", pst::ITEM_KIND_APPOINTMENT}, {"Inbox", pst::ITEM_KIND_MAIL},
        {"Cal A", pst::ITEM_KIND_APPOINTMENT}, {"People", pst::ITEM_KIND_CONTACT},
        {"Diary", pst::ITEM_KIND_JOURNAL},     {"Stickies", pst::ITEM_KIND_STICKY_NOTE},
        {"To do", pst::ITEM_KIND_TASK},        {"Lists", pst::ITEM_KIND_DIST_LIST},
    };
    // Tree items by folder name, so the expected lists can be written with names.
    std::map<std::string, engine::TreeItem> items;
    std::uint64_t id = 0x400;
    for (const Added& a : added)
        items[a.name] = core_.AddFolder(Folder(a.name, ++id, 0x8022, root, a.kind));
    using List = std::vector<std::pair<engine::TreeItem, std::string>>;
    // Cuts the entries down to item and name, pairs that can be compared and printed.
    const auto list = [](const std::vector<OutlookShortcutBarFoldersDetails>& folders) {
        List out;
        for (const auto& f : folders)
            out.emplace_back(f.hTreeItem, f.strFolderName);
        return out;
    };
    const RecoveryState& s = host_.m_state;
    EXPECT_EQ(list(s.m_arrCalendarFolders),
              (List{{items["Cal B"], "Cal B"}, {items["Cal A"], "Cal A"}}));
    EXPECT_EQ(list(s.m_arrContactFolders), (List{{items["People"], "People"}}));
    EXPECT_EQ(list(s.m_arrJournalFolders), (List{{items["Diary"], "Diary"}}));
    EXPECT_EQ(list(s.m_arrNoteFolders), (List{{items["Stickies"], "Stickies"}}));
    EXPECT_EQ(list(s.m_arrTaskFolders), (List{{items["To do"], "To do"}}));
}

TEST_F(FolderTree, CountTextIsBoldAndKeepsThePlace) {
    const engine::TreeItem root = core_.ResetFolderTree();
    const engine::TreeItem inbox = core_.AddFolder(Folder("Inbox", 0x500, 0x8022, root));
    core_.AddFolder(Folder("Archive", 0x501, 0x8022, root));
    // Changes the shown text but not the name. Sorting uses the name, so a new count cannot move a
    // folder among its siblings.
    core_.SetFolderCountText(inbox, "Inbox", 12);
    EXPECT_EQ(Node(inbox).text, "Inbox (12)");
    EXPECT_EQ(Node(inbox).name, "Inbox");
    EXPECT_TRUE(Node(inbox).bold);
    // A later sibling still sorts by the names.
    core_.AddFolder(Folder("Inbox (2)", 0x502, 0x8022, root));
    // "Inbox" comes before "Inbox (2)" because it is the beginning of the longer name.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Archive", "Inbox", "Inbox (2)"}));
    // An item that does not exist changes nothing.
    core_.SetFolderCountText(987654, "x", 1);
    core_.SetFolderCountText(0, "x", 1);
}

// The check rules over a small tree:
//   root
//   ├── P: c1 (with g1), c2, c3
//   └── Q
class FolderChecks : public FolderTree {
  protected:
    // Parents are added before their children, since a folder with an unknown parent item would
    // land under the root. The test of the toggle rules calls this again for each case: the reset
    // drops the old tree and the map entries are overwritten with the new item numbers.
    void SetUp() override {
        item_["root"] = core_.ResetFolderTree();
        item_["P"] = core_.AddFolder(Folder("P", 0x10, 0x8022, item_["root"]));
        item_["Q"] = core_.AddFolder(Folder("Q", 0x11, 0x8022, item_["root"]));
        item_["c1"] = core_.AddFolder(Folder("c1", 0x12, 0x10, item_["P"]));
        item_["c2"] = core_.AddFolder(Folder("c2", 0x13, 0x10, item_["P"]));
        item_["c3"] = core_.AddFolder(Folder("c3", 0x14, 0x10, item_["P"]));
        item_["g1"] = core_.AddFolder(Folder("g1", 0x15, 0x12, item_["c1"]));
    }

    // Turns the states into a map by name, so that a failure prints names and not item numbers.
    // at() throws if the tree reports no state for an item, so a folder left out cannot pass as
    // unchecked.
    std::map<std::string, int> States() {
        const FolderCheckStates states = core_.items().CheckStates();
        std::map<std::string, int> named;
        for (const auto& [name, item] : item_)
            named[name] = states.at(item);
        return named;
    }

    std::map<std::string, engine::TreeItem> item_;
};

// A toggle checks an unchecked item and unchecks a checked or partial one, then gives the new
// state to everything below. Going up, each parent is worked out from its children: all alike
// gives their state, a mixture gives partial. Unchecking g1 thus unchecks c1, whose only child it
// is, but makes P partial, since c2 and c3 are still checked, and the root partial because of P.
TEST_F(FolderChecks, TogglesFollowTheRules) {
    struct Case {
        const char* what;
        // Clicks made one after the other on the same tree, so a name given twice is toggled and
        // toggled back.
        std::vector<std::string> toggles;
        std::map<std::string, int> expected;
    };
    // P without quotes is the partial state; the folder of that name is written "P".
    constexpr int U = kUnchecked, C = kChecked, P = kPartlyChecked;
    const Case cases[] = {
        {"every new item starts checked",
         {},
         {{"root", C}, {"P", C}, {"Q", C}, {"c1", C}, {"c2", C}, {"c3", C}, {"g1", C}}},
        {"one child unchecked: parent and root partial",
         {"c2"},
         {{"root", P}, {"P", P}, {"Q", C}, {"c1", C}, {"c2", U}, {"c3", C}, {"g1", C}}},
        {"a partial folder toggled: it and its descendants unchecked",
         {"c2", "P"},
         {{"root", P}, {"P", U}, {"Q", C}, {"c1", U}, {"c2", U}, {"c3", U}, {"g1", U}}},
        {"the last unchecked child checked: parent checked up to the top",
         {"c2", "c2"},
         {{"root", C}, {"P", C}, {"Q", C}, {"c1", C}, {"c2", C}, {"c3", C}, {"g1", C}}},
        {"a grandchild unchecked: partial all the way up",
         {"g1"},
         {{"root", P}, {"P", P}, {"Q", C}, {"c1", U}, {"c2", C}, {"c3", C}, {"g1", U}}},
        {"all children unchecked: parent unchecked",
         {"c1", "c2", "c3"},
         {{"root", P}, {"P", U}, {"Q", C}, {"c1", U}, {"c2", U}, {"c3", U}, {"g1", U}}},
        {"a checked root toggled: all unchecked",
         {"root"},
         {{"root", U}, {"P", U}, {"Q", U}, {"c1", U}, {"c2", U}, {"c3", U}, {"g1", U}}},
        {"an unchecked root toggled: all checked",
         {"root", "root"},
         {{"root", C}, {"P", C}, {"Q", C}, {"c1", C}, {"c2", C}, {"c3", C}, {"g1", C}}},
        {"a partial root toggled: all unchecked",
         {"Q", "root"},
         {{"root", U}, {"P", U}, {"Q", U}, {"c1", U}, {"c2", U}, {"c3", U}, {"g1", U}}},
        {"a child of an unchecked parent checked, with its own child",
         {"P", "c1"},
         {{"root", P}, {"P", P}, {"Q", C}, {"c1", C}, {"c2", U}, {"c3", U}, {"g1", C}}},
    };
    for (const Case& c : cases) {
        // Starts again from a tree with everything checked, so that no case sees the toggles of
        // the one before.
        SetUp();
        for (const std::string& name : c.toggles)
            core_.items().ToggleCheck(item_.at(name));
        EXPECT_EQ(States(), c.expected) << c.what;
    }
}

TEST_F(FolderChecks, NothingToggles) {
    const auto before = States();
    // Item 0 exists, as the parent of the root, but is not a folder to check; 987654 does not
    // exist at all.
    core_.items().ToggleCheck(0);
    core_.items().ToggleCheck(987654);
    EXPECT_EQ(States(), before);
    // A root without children does not toggle.
    const engine::TreeItem root = core_.ResetFolderTree();
    core_.items().ToggleCheck(root);
    // The states hold the root alone: the items of the dropped tree are gone, and item 0 is not
    // reported.
    EXPECT_EQ(core_.items().CheckStates(), (FolderCheckStates{{root, kChecked}}));
}

// A selection that acts does three things together: it shows the folder, clears the reading pane
// once and locks the navigation pane. Otherwise all three are left undone. Of the four
// combinations of ready and busy only ready and not busy acts.
TEST_F(FolderTree, SelectionsActOnlyWhenLoadedAndIdle) {
    const engine::TreeItem root = core_.ResetFolderTree();
    const engine::TreeItem inbox = core_.AddFolder(Folder("Inbox", 0x600, 0x8022, root));
    struct Case {
        bool ready;
        bool busy;
        bool acts;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, false},
                         Case{true, true, false}, Case{true, false, true}}) {
        // The host is shared by the four cases, so its records and the lock are set back before
        // each one.
        host_.m_shown.clear();
        host_.m_readingPaneCleared = 0;
        host_.m_state.m_bNavPaneLocked = false;
        host_.m_state.m_bRecoveredTreeReady = c.ready;
        host_.m_state.m_bWorkerBusy = c.busy;
        EXPECT_EQ(core_.Interactive(), c.acts);
        core_.OnSelchanged(inbox);
        EXPECT_EQ(host_.m_shown,
                  c.acts ? std::vector<engine::TreeItem>{inbox} : std::vector<engine::TreeItem>{});
        EXPECT_EQ(host_.m_readingPaneCleared, c.acts ? 1 : 0);
        EXPECT_EQ(host_.m_state.m_bNavPaneLocked, c.acts);
    }
}

TEST(FolderTreeRegistry, WithoutARegisteredTreeTheStandInFilesFolders) {
    CFrameWindowRegistry registry;
    FakeTreeHost host;
    // MakeFolderTree hands over a plain pointer that the caller owns. The tree keeps using the
    // host, which is declared before it and so outlives it.
    std::unique_ptr<IFolderTree> tree(registry.MakeFolderTree(host));
    ASSERT_NE(dynamic_cast<CFolderTreeStandIn*>(tree.get()), nullptr);
    const engine::TreeItem root = tree->ResetFolderTree();
    const engine::TreeItem inbox =
        tree->AddUnicodeFolderItem(Folder("Inbox", 0x8023, 0x8022, root));
    // The ANSI and the Unicode call file into the same state, so the folder added last is at the
    // back, and it is the one found as the home of orphans.
    const engine::TreeItem lost = tree->AddAnsiFolderItem(Folder("Lost&Found", 5, 0, root));
    EXPECT_NE(inbox, lost);
    EXPECT_EQ(host.m_state.folders().size(), 2u);
    EXPECT_EQ(host.m_state.m_pLostFoundFolder, &host.m_state.folders().back());
    // The frame selects the first Inbox once the load has ended: the folder is shown.
    host.SetReady();
    // Selecting goes through the same rule as a click, so without SetReady above nothing would be
    // shown.
    tree->ExpandToRootAndSelect(inbox);
    EXPECT_EQ(host.m_shown, std::vector<engine::TreeItem>{inbox});
    // Everything starts checked, so one toggle of the root unchecks both folders along with it.
    tree->ToggleCheck(root);
    EXPECT_EQ(tree->CheckStates(),
              (FolderCheckStates{{root, kUnchecked}, {inbox, kUnchecked}, {lost, kUnchecked}}));
}

TEST(FolderTreeRegistry, ARegisteredFactoryMakesTheTree) {
    CFrameWindowRegistry registry;
    FakeTreeHost host;
    IFolderTreeHost* seen = nullptr;
    registry.RegisterFolderTree([&seen](IFolderTreeHost& h) -> IFolderTree* {
        seen = &h;
        return new CFolderTreeStandIn(h);
    });
    std::unique_ptr<IFolderTree> tree(registry.MakeFolderTree(host));
    EXPECT_EQ(seen, &host);
    registry.Clear();
    // Set back to null first; it stays null below because Clear has dropped the factory and the
    // registry no longer calls it.
    seen = nullptr;
    std::unique_ptr<IFolderTree> standIn(registry.MakeFolderTree(host));
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
}  // namespace velmarq::app
