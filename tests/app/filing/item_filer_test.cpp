// Filing what a load reports: the folder of each item, mail rows and the rows and entries of the
// other kinds, the first Inbox, the orphans, the row texts, the progress and the page captions.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/filing/filer_world.h"

namespace velmarq::app::test {
namespace {

// Files mails and one note through the filer of a World and reads back three things: the result
// handed to the caller, the rows and counts kept in the folders, and the folder pointers of the
// state. A mail's result has two parts, the row for the scan list and a folder count that is empty
// when no folder took the mail. The table tests vary one input at a time, first the item's handle
// and parents, then the length and character widths of a text. Filing tests start from a fresh
// World, because the counts and the first Inbox depend on what was filed before.
TEST(ItemFiler, MailsGoToTheFolderTheirItemBelongsTo) {
    // How the handle is changed before filing: left alone, made again over another index, or given
    // a node number beyond the end.
    enum class Handle { Fresh, OlderScan, PastTheIndex };
    struct Case {
        const char* what;
        // The record the item hangs below and the parent the item itself names are set apart from
        // each other. With lostAndFound set, the second decides: kMissing leads to Lost&Found_1234
        // both without a parent record and below an unknown one.
        std::uint64_t parentRecord;
        std::uint32_t ownParent;
        bool lostAndFound;
        Handle handle;
        const char* folder;  // nullptr: listed in the scan list only
    };
    const Case cases[] = {
        {"below folder F", kMailFolder, 0, false, Handle::Fresh, "F"},
        {"below a contacts folder", kContactsFolder, 0, false, Handle::Fresh, nullptr},
        {"below a calendar folder", kCalendarFolder, 0, false, Handle::Fresh, nullptr},
        {"handle of an older scan", kMailFolder, 0, false, Handle::OlderScan, nullptr},
        {"handle past the index", kMailFolder, 0, false, Handle::PastTheIndex, nullptr},
        {"below a record that is no folder", kUnknownFolder, 0, false, Handle::Fresh, "Lost&Found"},
        {"without a parent record", kNoParentRecord, 0, false, Handle::Fresh, "Lost&Found"},
        {"orphan of a missing folder", kNoParentRecord, kMissing, true, Handle::Fresh,
         "Lost&Found_1234"},
        {"orphan below a record", kUnknownFolder, kMissing, true, Handle::Fresh, "Lost&Found_1234"},
        {"orphan of an unknown folder", kNoParentRecord, kNoMatch, true, Handle::Fresh,
         "Lost&Found"},
        {"orphan without a parent id", kNoParentRecord, 0, true, Handle::Fresh, "Lost&Found"},
        {"orphan of the Advance load", kNoParentRecord, kAdvanceMissing, true, Handle::Fresh,
         "Lost&Found_abc"},
        // Its folder is unknown to the engine: it is not put in a folder of the file that only
        // has the same id.
        {"orphan naming folder F", kNoParentRecord, kMailFolder, true, Handle::Fresh, "Lost&Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        engine::ItemHandle item = w.Item(c.parentRecord, c.ownParent);
        if (c.handle == Handle::OlderScan) {
            // This index ends with the block, before the mail is filed, so the filer has to
            // recognise the handle as foreign without going back to the index it came from. The
            // node carries the same nid as the good item, so a match by nid alone would wrongly
            // file the mail in F.
            pst::PstScanIndex older{*pst::Layout::forKind(pst::PST_KIND_UNICODE, false)};
            pst::NodeRecord r;
            r.nid = item.nid;
            item = engine::MakeItemHandle(older, older.nodes().appendTopLevel(r));
        } else if (c.handle == Handle::PastTheIndex) {
            // Seven beyond the node count, so using the number without a range check would read
            // outside the node table.
            item.node = static_cast<pst::NodeIndex>(w.index.nodes().size() + 7);
        }
        const MailFiled filed = w.filer.FileMail(&w.index, Mail(item, c.lostAndFound));

        // The scan list row comes back in every case, also for a mail that no folder takes.
        EXPECT_EQ(filed.scanListRow.pszSubject, "hello");
        EXPECT_EQ(filed.scanListRow.item, item);
        if (!c.folder) {
            // An empty folderCount tells the caller that no folder label has changed.
            EXPECT_FALSE(filed.folderCount);
            EXPECT_EQ(w.AllFiled(), 0u);
            continue;
        }
        // Looked up after the filing, so that a folder which the filing itself adds is found too.
        itemsintreeview& folder = w.Named(c.folder);
        ASSERT_TRUE(filed.folderCount);
        EXPECT_EQ(filed.folderCount->hItem, folder.hItem);
        EXPECT_EQ(filed.folderCount->label(), std::string(c.folder) + " (1)");
        EXPECT_EQ(w.state.m_pCurrentFolder, &folder);
        ASSERT_TRUE(ChainOf(folder));
        ASSERT_EQ(ChainOf(folder)->size(), 1u);
        const MailItemSummary& row = ChainOf(folder)->front();
        EXPECT_EQ(row.nKind, 1u);
        EXPECT_EQ(row.strFrom, "Ann");
        EXPECT_EQ(row.strTo, "Bob");
        EXPECT_EQ(row.strSubject, "hello");
        // Importance and read state are kept as characters, so '0' here is not the number zero.
        EXPECT_EQ(row.chImportance, '2');
        EXPECT_EQ(row.chReadState, '0');
        EXPECT_EQ(row.nAttachments, 3u);
        // The expected time goes through the same conversion, so this checks which time the row
        // keeps and not the conversion itself.
        EXPECT_EQ(row.ftTime, engine::ItemTimeFromFileTime(0x01D0000000000000ull));
        EXPECT_EQ(row.nItemRef, item);
        EXPECT_EQ(w.AllFiled(), 1u);
    }
}

// The item lies below folder F and would be filed there. Only the null index stops it, so the
// index has to be checked before the handle is resolved.
TEST(ItemFiler, WithoutAnIndexNothingIsFiled) {
    World w;
    const MailFiled filed = w.filer.FileMail(nullptr, Mail(w.ItemIn(kMailFolder), false));
    EXPECT_FALSE(filed.folderCount);
    EXPECT_EQ(w.AllFiled(), 0u);
}

TEST(ItemFiler, CountsGrowAndRowsKeepTheirOrder) {
    World w;
    for (const char* subject : {"A", "B", "C"})
        w.filer.FileMail(&w.index, Mail(w.ItemIn(kMailFolder), false, subject));
    const itemsintreeview& f = w.Named("F");
    EXPECT_EQ(f.nItemCount, 3);
    ASSERT_EQ(ChainOf(f)->size(), 3u);
    EXPECT_EQ((*ChainOf(f))[0].strSubject, "A");
    EXPECT_EQ((*ChainOf(f))[2].strSubject, "C");
    // The label already counts the mail it is returned with: three rows before the call, "(4)"
    // after it.
    const MailFiled fourth = w.filer.FileMail(&w.index, Mail(w.ItemIn(kMailFolder), false));
    EXPECT_EQ(fourth.folderCount->label(), "F (4)");
}

// The order in which mails arrive decides, not the order of the folder list: the second Inbox gets
// its mail before the first one does.
TEST(ItemFiler, TheFirstInboxIsTheFirstThatReceivesAMail) {
    World w;
    itemsintreeview& first = w.AddFolder("Inbox", 0x8202, 1, 0x8022);
    itemsintreeview& second = w.AddFolder("Inbox", 0x8222, 1, 0x8242);
    // Only the case of the first letter differs, and a mail in this folder must leave the pointer
    // null.
    itemsintreeview& lower = w.AddFolder("inbox", 0x8262, 1, 0x8022);
    w.filer.FileMail(&w.index, Mail(w.ItemIn(lower.nFolderId), false));
    EXPECT_EQ(w.state.m_pFirstInboxFolder, nullptr);
    w.filer.FileMail(&w.index, Mail(w.ItemIn(second.nFolderId), false));
    // A later mail in another Inbox must not move the pointer once it is set.
    w.filer.FileMail(&w.index, Mail(w.ItemIn(first.nFolderId), false));
    EXPECT_EQ(w.state.m_pFirstInboxFolder, &second);
}

TEST(ItemFiler, AnItemOfAnotherKindInAnInboxDoesNotMakeItTheFirst) {
    World w;
    itemsintreeview& inbox = w.AddFolder("Inbox", 0x8202, 1, 0x8022);
    engine::SpecialItemRowRecord note;
    note.kind = pst::ITEM_KIND_STICKY_NOTE;
    note.item = w.ItemIn(inbox.nFolderId);
    note.fields = engine::NoteRow{"n"};
    // The note is filed, as the result shows, yet the pointer stays null, since only a mail may
    // set it.
    EXPECT_TRUE(w.filer.FileSpecialItem(&w.index, note));
    EXPECT_EQ(w.state.m_pFirstInboxFolder, nullptr);
}

// Row texts: characters, not bytes, decide; a character is never cut in two.
TEST(KeptRowText, KeepsTextsBelow251CharactersWholeAndCutsLongerOnesTo249) {
    const std::string e = "\xc3\xa9";             // two bytes
    const std::string euro = "\xe2\x82\xac";      // three bytes
    const std::string clef = "\xf0\x9d\x84\x9e";  // four bytes
    // 250 characters but 500 bytes, so a limit counted in bytes would cut this text although it
    // must stay whole.
    std::string twoFifty;
    for (int i = 0; i < 250; ++i)
        twoFifty += e;
    struct Case {
        std::string text;
        std::string kept;
    };
    // 250 characters stay whole, while 251 lose two and end at 249. With 248 letters in front, the
    // euro or the clef is the 249th character and is kept with all its bytes. With 249 in front,
    // the clef is the 250th and goes entirely.
    const Case cases[] = {
        {"", ""},
        {std::string(250, 'a'), std::string(250, 'a')},
        {std::string(251, 'a'), std::string(249, 'a')},
        {std::string(300, 'a'), std::string(249, 'a')},
        {twoFifty, twoFifty},
        {std::string(248, 'a') + euro + std::string(51, 'b'), std::string(248, 'a') + euro},
        {std::string(249, 'a') + clef + std::string(50, 'b'), std::string(249, 'a')},
        {std::string(248, 'a') + clef + std::string(60, 'b'), std::string(248, 'a') + clef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(KeptRowText(c.text), c.kept);
    }
}

TEST(ItemFiler, AMailRowKeepsItsTextsByTheCharacterRule) {
    World w;
    engine::ItemRowRecord row = Mail(w.ItemIn(kMailFolder), false, std::string(300, 's'));
    // Lengths on both sides of the limit: 260 is cut to 249, while the 250 of the next text is the
    // longest that stays whole.
    row.pszFrom = std::string(260, 'f');
    row.pszTo = std::string(250, 't');
    const MailFiled filed = w.filer.FileMail(&w.index, row);
    EXPECT_EQ(filed.scanListRow.pszSubject, std::string(300, 's'));  // the list shows it whole
    const MailItemSummary& kept = ChainOf(w.Named("F"))->front();
    EXPECT_EQ(kept.strSubject, std::string(249, 's'));
    EXPECT_EQ(kept.strFrom, std::string(249, 'f'));
    EXPECT_EQ(kept.strTo, std::string(250, 't'));
}

}  // namespace
}  // namespace velmarq::app::test
