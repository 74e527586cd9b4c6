// Where the save puts the source's folders: the mail root (named by the message store, or found
// from the folder tree when the store names none, as in many OST files) becomes the new store's
// top folder, folders outside it stay outside it below the new store's root folder, no folder is
// merged into another, and the new store's deleted-items folder takes the name of the source's
// own. On hand-built trees with the recording store, through both rule sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "pst/item/item_kind.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/save_walk_run.h"

namespace velmarq::engine::test {
namespace {

pst::DecodedItem ClassFolder(const std::string& name, const std::string& containerClass) {
    pst::DecodedItem item = Folder(name);
    item.pszMessageClass = containerClass;
    item.nItemKind = pst::ClassifyContainerClass(containerClass);
    return item;
}

struct Saved {
    Lines top;   // below the top folder
    Lines root;  // below the root folder, beside the top folder
    SaveJobResult result;
};

Saved save(const Tree& tree, SaveWalkRules rules) {
    SaveWalkRun run;
    Saved saved;
    saved.result = run.save(tree, rules);
    DescribeSaved(run.session.store()->top(), saved.top);
    DescribeSaved(run.session.store()->root(), saved.root);
    // The new store's own search root is there from the start.
    std::erase(saved.root, "folder /Search Root ");
    return saved;
}

struct Case {
    std::string name;
    Tree tree;
    std::optional<std::uint64_t> ipmSubtreeId;
    std::optional<std::uint64_t> wastebasketId;
    Lines top;
    Lines root;
};

// An OST's tree: the store names no mail root, and 0x8022 is the calendar in it.
const Tree kOst = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8042, 0x122, 2},
     {1, 0x8022, 0x8042, 3},
     {2, 0x200024, 0x8022, 4},
     {1, 0x8062, 0x8042, 5},
     {4, 0x200044, 0x8062, 6},
     {1, 0x80e2, 0x8042, 12},
     {0, 0x8082, 0x122, 7},
     {7, 0x200064, 0x8082, 8},
     {0, 0x80a2, 0x122, 9},
     {9, 0x80c3, 0x80a2, 10},
     {0, 0x8102, 0x122, 11}},
    {{1, [] { return Folder(""); }},
     {2, [] { return ClassFolder("Top of Information Store", ""); }},
     {3, [] { return ClassFolder("Calendar", "IPF.Appointment"); }},
     {4, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Meeting"); }},
     {5, [] { return ClassFolder("Inbox", "IPF.Note"); }},
     {6, [] { return Mail("Hi", "b"); }},
     {12, [] { return ClassFolder("Contacts", "IPF.Contact"); }},
     {7, [] { return ClassFolder("Freebusy Data", ""); }},
     {8, [] { return Mail("Busy", "b"); }},
     {9, [] { return ClassFolder("Search Root", ""); }},
     {10, [] { return ClassFolder("Unread", "IPF.Note"); }},
     {11, [] { return ClassFolder("Views", ""); }}},
};

const Lines kOstTop = {
    "folder Top of Personal Folders/Deleted Items IPF.Note",
    "folder Top of Personal Folders/Calendar IPF.Appointment",
    "Top of Personal Folders/Calendar: Meeting",
    "folder Top of Personal Folders/Inbox IPF.Note",
    "Top of Personal Folders/Inbox: Hi",
    "folder Top of Personal Folders/Contacts IPF.Contact",
};

const Lines kOstRoot = {
    "folder /Search Root/Unread IPF.Note",
    "folder /Freebusy Data IPF.Note",
    "/Freebusy Data: Busy",
    "folder /Views IPF.Note",
};

// A PST whose store names its mail root; its hidden folders carry names Outlook gives them.
const Tree kNamedRoot = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {1, 0x8042, 0x8022, 3},
     {2, 0x200024, 0x8042, 4},
     {1, 0x8062, 0x8022, 5},
     {4, 0x200044, 0x8062, 6},
     {0, 0x8082, 0x122, 7},
     {6, 0x200064, 0x8082, 8},
     {0, 0x80a2, 0x122, 9},
     {8, 0x200084, 0x80a2, 10}},
    {{1, [] { return Folder(""); }},
     {2, [] { return ClassFolder("Top of Personal Folders", ""); }},
     {3, [] { return ClassFolder("Views", "IPF.Note"); }},
     {4, [] { return Mail("A user's folder named as a system one", "b"); }},
     {5, [] { return ClassFolder("Gelöschte Elemente", "IPF.Note"); }},
     {6, [] { return MailItemBuilder().subject("Thrown away").embeddedMessage("Inside").build(); }},
     {7, [] { return ClassFolder("IPM_VIEWS", ""); }},
     {8, [] { return Mail("A view", "b"); }},
     {9, [] { return ClassFolder("Reminders", "Outlook.Reminder"); }},
     {10, [] { return Mail("A reminder", "b"); }}},
};

const Lines kNamedRootTop = {
    "folder Top of Personal Folders/Gelöschte Elemente IPF.Note",
    "Top of Personal Folders/Gelöschte Elemente: Thrown away",
    "folder Top of Personal Folders/Views IPF.Note",
    "Top of Personal Folders/Views: A user's folder named as a system one",
};

const Lines kNamedRootRoot = {
    "folder /IPM_VIEWS IPF.Note",
    "/IPM_VIEWS: A view",
    "folder /Reminders IPF.Note",
    "/Reminders: A reminder",
};

// Nothing holds standard folders and two children of the root have no class: 0x8022, a folder
// without a class, is the mail root.
const Tree kUsualId = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {1, 0x200024, 0x8022, 3},
     {0, 0x8042, 0x122, 4},
     {3, 0x200044, 0x8042, 5}},
    {{1, [] { return Folder(""); }},
     {2, [] { return ClassFolder("Personal", ""); }},
     {3, [] { return Mail("At the top", "b"); }},
     {4, [] { return ClassFolder("Finder", ""); }},
     {5, [] { return Mail("Found", "b"); }}},
};

// The same, but 0x8022 is a calendar: no folder qualifies, and the root maps onto the top
// folder, so that every folder stays in sight under its own name.
const Tree kNoMailRoot = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {1, 0x200024, 0x8022, 3},
     {0, 0x8042, 0x122, 4},
     {0, 0x8062, 0x122, 5}},
    {{1, [] { return Folder(""); }},
     {2, [] { return ClassFolder("Calendar", "IPF.Appointment"); }},
     {3, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Meeting"); }},
     {4, [] { return ClassFolder("One", ""); }},
     {5, [] { return ClassFolder("Two", ""); }}},
};

std::vector<Case> cases() {
    return {
        {"OstWithoutNamedMailRoot", kOst, std::nullopt, std::nullopt, kOstTop, kOstRoot},
        {"HiddenFoldersStayOutside", kNamedRoot, 0x8022, 0x8062, kNamedRootTop, kNamedRootRoot},
        // The store's wastebasket decides the mail root when the store names no mail root.
        {"WastebasketNamesTheMailRoot", kNamedRoot, std::nullopt, 0x8062, kNamedRootTop,
         kNamedRootRoot},
        {"UsualIdWithoutClass",
         kUsualId,
         std::nullopt,
         std::nullopt,
         {"folder Top of Personal Folders/Deleted Items IPF.Note",
          "Top of Personal Folders: At the top"},
         {"folder /Finder IPF.Note", "/Finder: Found"}},
        {"UsualIdIsACalendar",
         kNoMailRoot,
         std::nullopt,
         std::nullopt,
         {"folder Top of Personal Folders/Deleted Items IPF.Note",
          "folder Top of Personal Folders/Calendar IPF.Appointment",
          "Top of Personal Folders/Calendar: Meeting",
          "folder Top of Personal Folders/One IPF.Note",
          "folder Top of Personal Folders/Two IPF.Note"},
         {}},
    };
}

class SaveFolderPlaces : public ::testing::TestWithParam<Case> {};

TEST_P(SaveFolderPlaces, EachFolderInItsOwnPlace) {
    const Case& c = GetParam();
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance rules" : "normal rules");
        const Saved saved = save(c.tree, {.advanceRules = advance,
                                          .ipmSubtreeId = c.ipmSubtreeId,
                                          .wastebasketId = c.wastebasketId});
        EXPECT_EQ(saved.result.outcome, SaveOutcome::Completed);
        EXPECT_EQ(saved.result.counts.notWritten + saved.result.counts.writtenInPart, 0u);
        EXPECT_EQ(saved.top, c.top);
        EXPECT_EQ(saved.root, c.root);
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, SaveFolderPlaces, ::testing::ValuesIn(cases()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace velmarq::engine::test
