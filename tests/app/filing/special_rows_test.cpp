// Filing the items that are not mails: entries of a folder of their own kind, rows of a mail
// folder, orphans in the "Lost&Found" folders, and what is filed nowhere.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "tests/app/filing/filer_world.h"

namespace velmarq::app::test {
namespace {

using Fields = decltype(engine::SpecialItemRowRecord::fields);

// Files records of special items through the filer and checks where each one lands and what it
// becomes there. Small builders make the fields for a kind, and a World holds the state, the index
// and the filer together. A record goes in through FileSpecialItem, and the outcome is read back
// two ways: from the returned count text and from the folder's own container. A folder of the
// item's kind keeps it as an entry, while a mail folder holds it as a row of its chain. Later
// tests prepare a folder's type or the display mode first, since both change the outcome.
constexpr engine::FileTime kStart = 0x01D5000000000000ull;

// The start is set for every appointment, so one filed as a mail row has a time to compare with
// kStart.
Fields Appointment(std::string subject) {
    engine::RecoveredCalendarItem f;
    f.strSubject = std::move(subject);
    f.dtStart = kStart;
    return f;
}
// Serves the list of kind 14 in the cases too. In a mail folder the name takes the place of a
// subject.
Fields Contact(std::string name) {
    engine::ContactsDetailsData f;
    f.strName = std::move(name);
    return f;
}
// One fields type serves two kinds: the cases pass it with kind 12 for a task and kind 10 for a
// journal entry, so only the record's kind tells them apart.
Fields TaskOrJournal(std::string subject) {
    engine::TasksJournalItems f;
    f.strSubject = std::move(subject);
    return f;
}
Fields Note(std::string subject) {
    return engine::NoteRow{std::move(subject)};
}

// A folder of the item's own kind takes it as an entry, a mail folder takes it as a row, and a
// folder of another kind refuses it. A task or note without text is refused by its own folder even
// when it has a subject. In a mail folder an empty subject gives way to a name for the kind, so an
// appointment with "" is shown as "Calendar", while kind 13 keeps "".
TEST(ItemFiler, ItemsOfOtherKindsByTheirFolder) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        Fields fields;
        std::string text;
        std::uint64_t folder;  // the folder record the item sits below
        bool lostAndFound;
        // For the orphans this picks the folder: kMissing leads to "Lost&Found_1234", kNoMatch to
        // the plain "Lost&Found".
        std::uint32_t ownParent;
        const char* filedIn;     // nullptr: nothing filed
        // An empty string is not nullptr: it still asks for a mail row, one with an empty subject,
        // as for kind 13.
        const char* rowSubject;  // for a row of a mail folder; nullptr: an entry of its kind
    };
    const Case cases[] = {
        {"appointment in a calendar", 8, Appointment("Meet"), "t", kCalendarFolder, false, 0,
         "Calendar", nullptr},
        {"appointment in a mail folder", 8, Appointment("Meet"), "t", kMailFolder, false, 0, "F",
         "Meet"},
        {"appointment of no subject in a mail folder", 8, Appointment(""), "t", kMailFolder, false,
         0, "F", "Calendar"},
        {"appointment in a type-7 folder", 8, Appointment("Meet"), "t", kOddFolder, false, 0,
         nullptr, nullptr},
        {"contact in contacts", 9, Contact("Ann"), "t", kContactsFolder, false, 0, "Contacts",
         nullptr},
        {"list of no name in a mail folder", 14, Contact(""), "t", kMailFolder, false, 0, "F",
         "Contacts"},
        {"contact in a calendar", 9, Contact("Ann"), "t", kCalendarFolder, false, 0, nullptr,
         nullptr},
        {"appointment in contacts", 8, Appointment("Meet"), "t", kContactsFolder, false, 0, nullptr,
         nullptr},
        {"task in tasks", 12, TaskOrJournal("Do"), "t", kTasksFolder, false, 0, "Tasks", nullptr},
        {"task of no text in tasks", 12, TaskOrJournal("Do"), "", kTasksFolder, false, 0, nullptr,
         nullptr},
        {"task of no subject in a mail folder", 12, TaskOrJournal(""), "t", kMailFolder, false, 0,
         "F", "Tasks"},
        {"journal entry of no subject in a mail folder", 10, TaskOrJournal(""), "t", kMailFolder,
         false, 0, "F", "Journal"},
        {"note in notes", 11, Note("n"), "text", kNotesFolder, false, 0, "Notes", nullptr},
        {"note of no text in notes", 11, Note("n"), "", kNotesFolder, false, 0, nullptr, nullptr},
        {"contact's text in notes", 9, Contact("Ann"), "text", kNotesFolder, false, 0, nullptr,
         nullptr},
        {"other kind in a mail folder", 13, std::monostate{}, "t", kMailFolder, false, 0, "F", ""},
        {"note without its fields in a mail folder", 11, std::monostate{}, "t", kMailFolder, false,
         0, "F", "Notes"},
        {"orphan note in Lost&Found_1234", 11, Note("Title"), "t", kNoParentRecord, true, kMissing,
         "Lost&Found_1234", "Title"},
        {"orphan note of no subject", 11, Note(""), "t", kNoParentRecord, true, kMissing,
         "Lost&Found_1234", "Notes"},
        {"orphan contact of an unknown folder", 9, Contact("Ann"), "t", kNoParentRecord, true,
         kNoMatch, "Lost&Found", "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new World for each case keeps the counts exact, as nothing filed by an earlier case is
        // left in it.
        World w;
        engine::SpecialItemRowRecord row;
        row.kind = c.kind;
        row.fields = c.fields;
        row.strItemText = c.text;
        row.lostAndFound = c.lostAndFound;
        row.item = w.Item(c.folder, c.ownParent);
        const std::optional<FolderCountText> shown = w.filer.FileSpecialItem(&w.index, row);
        if (!c.filedIn) {
            EXPECT_FALSE(shown);
            // The total over the whole World shows that a refused item did not end up in some
            // other folder either.
            EXPECT_EQ(w.AllFiled(), 0u);
            continue;
        }
        itemsintreeview& folder = w.Named(c.filedIn);
        // A failure here ends the whole test and not just this case, because shown is dereferenced
        // next.
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->label(), std::string(c.filedIn) + " (1)");
        EXPECT_EQ(shown->hItem, folder.hItem);
        EXPECT_EQ(Entries(folder), 1u);
        // Together with the folder's own count of 1, this rules out a second copy elsewhere.
        EXPECT_EQ(w.AllFiled(), 1u);
        if (!c.rowSubject) {
            EXPECT_FALSE(ChainOf(folder));
            continue;
        }
        EXPECT_EQ(folder.nItemType, kMailFolderType);
        ASSERT_TRUE(ChainOf(folder));
        const MailItemSummary& r = ChainOf(folder)->front();
        EXPECT_EQ(r.nKind, c.kind);
        EXPECT_EQ(r.strSubject, c.rowSubject);
        EXPECT_EQ(r.strText, c.text);
        EXPECT_TRUE(r.strFrom.empty() && r.strTo.empty());
        // Importance and read state are characters, so they are compared with '1' and not with the
        // number 1. They are the same for each kind filed as a row here.
        EXPECT_EQ(r.chImportance, '1');
        EXPECT_EQ(r.chReadState, '1');
        EXPECT_EQ(r.nAttachments, 0u);
        EXPECT_EQ(r.nItemRef, row.item);
        // Only an appointment brings a time, converted from its start. Rows of the other kinds
        // must have no time at all, not a zero one.
        if (c.kind == pst::ITEM_KIND_APPOINTMENT)
            EXPECT_EQ(r.ftTime, engine::ItemTimeFromFileTime(kStart));
        else
            EXPECT_FALSE(r.ftTime);
    }
}

TEST(ItemFiler, EntriesOfAKindFolderKeepTheRecordAndItsItem) {
    World w;
    engine::SpecialItemRowRecord row;
    row.kind = pst::ITEM_KIND_APPOINTMENT;
    row.fields = Appointment("Meet");
    row.item = w.ItemIn(kCalendarFolder);
    w.filer.FileSpecialItem(&w.index, row);
    // get_if gives null when the folder holds another container, so the assertion tests the
    // pointer before it asks for the size.
    const auto* entries = std::get_if<CalendarItems>(&w.Named("Calendar").pItems);
    ASSERT_TRUE(entries && entries->size() == 1);
    EXPECT_EQ(entries->front().fields.strSubject, "Meet");
    EXPECT_EQ(entries->front().fields.dtStart, kStart);
    EXPECT_EQ(entries->front().nItemRef, row.item);
}

TEST(ItemFiler, AnOrphanNeverTurnsEntriesOfAnotherKindIntoRows) {
    World w;
    itemsintreeview& lost = w.Named("Lost&Found_1234");
    lost.nItemType = kCalendarFolderType;
    // The type is set before this call because std::get throws unless the folder's container is
    // the calendar one. The single blank entry is what makes the folder count as filled.
    std::get<CalendarItems>(EnsureContainer(lost)).push_back({});
    // Mails and notes enter the filer through different methods, and both have to leave the filled
    // folder alone.
    for (const bool mail : {true, false}) {
        if (mail) {
            w.filer.FileMail(&w.index, Mail(w.Orphan(kMissing), true));
        } else {
            engine::SpecialItemRowRecord note;
            note.kind = pst::ITEM_KIND_STICKY_NOTE;
            note.lostAndFound = true;
            note.fields = Note("n");
            note.item = w.Orphan(kMissing);
            w.filer.FileSpecialItem(&w.index, note);
        }
    }
    EXPECT_EQ(lost.nItemType, kCalendarFolderType);
    ASSERT_TRUE(std::holds_alternative<CalendarItems>(lost.pItems));
    EXPECT_EQ(Entries(lost), 1u);
    ASSERT_TRUE(ChainOf(w.Named("Lost&Found")));
    // The mail and the note, both turned away from "Lost&Found_1234", meet here as two rows.
    EXPECT_EQ(ChainOf(w.Named("Lost&Found"))->size(), 2u);
}

TEST(ItemFiler, AnOrphanMakesAnEmptyFolderOfAnotherKindAMailFolder) {
    World w;
    itemsintreeview& lost = w.Named("Lost&Found_1234");
    // Only the type is set and no entry is added, so turning the folder into a mail folder loses
    // nothing.
    lost.nItemType = kNotesFolderType;
    w.filer.FileMail(&w.index, Mail(w.Orphan(kMissing), true));
    EXPECT_EQ(lost.nItemType, kMailFolderType);
    ASSERT_TRUE(ChainOf(lost));
    EXPECT_EQ(ChainOf(lost)->size(), 1u);
}

TEST(ItemFiler, NothingIsFiledWhileAnItemIsLoadedForDisplay) {
    World w;
    w.state.m_bSingleItemMode = true;
    itemsintreeview& f = w.Named("F");
    w.state.m_pCurrentFolder = &f;
    engine::SpecialItemRowRecord row;
    row.kind = pst::ITEM_KIND_APPOINTMENT;
    row.fields = Appointment("Meet");
    // The same kind of record is filed under "Calendar" in normal mode, so here the single item
    // mode is what keeps it out.
    row.item = w.ItemIn(kCalendarFolder);
    EXPECT_FALSE(w.filer.FileSpecialItem(&w.index, row));
    EXPECT_EQ(w.AllFiled(), 0u);
    EXPECT_EQ(w.state.m_pCurrentFolder, &f);
}

// The home needs the exact name, letter case included, together with id 5. The list goes by the
// decoded parent 5: "Old Lost&Found" joins without a number in its name, while "Lost&Found_9abc"
// with parent 0 stays out although the name matches its id 0x9ABC.
TEST(ItemFiler, LostAndFoundFoldersAreKnownByNameIdAndDecodedParent) {
    struct Case {
        const char* name;
        std::uint64_t id;
        std::uint64_t decodedParent;
        bool home;          // becomes the home of orphans
        bool ofMissingOne;  // joins the Lost&Found list
    };
    const Case cases[] = {
        {"Lost&Found", 5, 0, true, false},
        {"Lost&Found", 9, 0, false, false},
        {"lost&found", 5, 0, false, false},
        {"Lost&Found_9abc", 0x9ABC, 5, false, true},
        {"Old Lost&Found", 0x22, 5, false, true},
        {"Lost&Found_abc", 0xABC, 0xABC, false, false},
        {"Lost&Found_9abc", 0x9ABC, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecoveryState state;
        ItemFiler filer(state);
        itemsintreeview& folder = state.AddFolderNode(2, 1, c.name, 1, c.id, c.decodedParent);
        // The filer gets the node that lives in the state, not a copy, so the home can be checked
        // by its address below.
        filer.NoteFolderAdded(folder);
        EXPECT_EQ(state.m_pLostFoundFolder == &folder, c.home);
        EXPECT_EQ(state.m_arrLostFoundFolders.size(), c.ofMissingOne ? 1u : 0u);
    }
}

}  // namespace
}  // namespace velmarq::app::test
