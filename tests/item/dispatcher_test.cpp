// The dispatcher: classification, subject, categories, one-off members, appointment times, the
// attachment pass, short values, named ids and the four variants.
#include <gtest/gtest.h>

#include <set>

#include "pst/item/field_rules.h"
#include "pst/item/item_dump.h"
#include "pst/item/item_kind.h"
#include "pst/item/special_tags.h"
#include "tests/item/item_test_support.h"

namespace velmarq::pst {
namespace {

using test::allProfiles;
using test::ansiCell;
using test::bytesOf;
using test::cell;
using test::longCell;
using test::missingCell;
using test::namedCell;
using test::parsed;
using test::settingsFor;
using test::unicodeCell;

// Each class is the only cell of its row. The rows show that case is ignored, that "IPM" must end
// the text or be followed by a dot ("IPMX" is other), and that any "REPORT." class counts as mail,
// while "Rfoo" does not. For an associated item a plain note becomes other, but a contact stays a
// contact.
TEST(Dispatcher, MessageClassesGiveTheirKinds) {
    struct Case {
        const char* cls;
        bool associated;
        ItemKind kind;
    };
    const Case cases[] = {
        {"IPM.Note", false, ITEM_KIND_MAIL},
        {"ipm.NOTE", false, ITEM_KIND_MAIL},
        {"IPM.Note.SMIME", false, ITEM_KIND_MAIL},
        {"IPM.Contact", false, ITEM_KIND_CONTACT},
        {"ipm.Document.X", false, ITEM_KIND_MAIL},
        {"IPM", false, ITEM_KIND_MAIL},
        {"IPM.Foo", false, ITEM_KIND_MAIL},
        {"IPMX", false, ITEM_KIND_OTHER},
        {"Xpm.Note", false, ITEM_KIND_OTHER},
        {"REPORT.IPM.Schedule.Meeting.Request.NDR", false, ITEM_KIND_MAIL},
        {"ipm.outlook.recall", false, ITEM_KIND_MAIL},
        {"REPORT.Foo", false, ITEM_KIND_MAIL},
        {"Rfoo", false, ITEM_KIND_OTHER},
        {"IPM.Appointment", false, ITEM_KIND_APPOINTMENT},
        {"IPM.Schedule.Meeting.Request", false, ITEM_KIND_APPOINTMENT},
        {"IPM.StickyNote", false, ITEM_KIND_STICKY_NOTE},
        {"IPM.Activity", false, ITEM_KIND_JOURNAL},
        {"IPM.Task", false, ITEM_KIND_TASK},
        {"IPM.TaskRequest.Accept", false, ITEM_KIND_TASK},
        {"IPM.DistList", false, ITEM_KIND_DIST_LIST},
        {"IPM.Note", true, ITEM_KIND_OTHER},
        {"IPM.Configuration.Foo", true, ITEM_KIND_OTHER},
        {"IPM.Contact", true, ITEM_KIND_CONTACT},
    };
    for (const Case& c : cases) {
        auto settings = settingsFor();
        settings.associated = c.associated;
        const DecodedItem item = parsed({unicodeCell(0x001A, c.cls)}, settings);
        EXPECT_EQ(item.nItemKind, c.kind) << c.cls << (c.associated ? " (associated)" : "");
        // The text is kept as stored, so "ipm.NOTE" is not normalised, and it is kept for the
        // other kind too.
        EXPECT_EQ(item.pszMessageClass, std::optional<std::string>(c.cls));
    }
}

// The container class arrives in its own tag, 0x3613, yet sets the same nItemKind as a message
// class. "IPM.DistList" is accepted here too, although the other rows begin with "IPF".
TEST(Dispatcher, ContainerClassesIgnoreCase) {
    const std::pair<const char*, ItemKind> cases[] = {
        {"IPF.Note", ITEM_KIND_MAIL},
        {"IPF.note", ITEM_KIND_MAIL},
        {"IPF.Imap", ITEM_KIND_MAIL},
        {"IPF.Contact", ITEM_KIND_CONTACT},
        {"IPF.Appointment", ITEM_KIND_APPOINTMENT},
        {"IPF.Task", ITEM_KIND_TASK},
        {"IPF.StickyNote", ITEM_KIND_STICKY_NOTE},
        {"IPF.Journal", ITEM_KIND_JOURNAL},
        {"IPM.DistList", ITEM_KIND_DIST_LIST},
        {"IPF.Configuration", ITEM_KIND_OTHER},
    };
    for (const auto& [cls, kind] : cases)
        EXPECT_EQ(parsed({unicodeCell(0x3613, cls)}).nItemKind, kind) << cls;
}

// Two rules meet here: a second 0x001A cell changes nothing, while a 0x3613 cell takes over both
// the kind and the stored text from an earlier 0x001A. Kind and text must change together, or the
// item would report a task with a contact's class.
TEST(Dispatcher, TheFirstClassWinsAndAContainerClassReplacesIt) {
    DecodedItem item =
        parsed({unicodeCell(0x001A, "IPM.Contact"), unicodeCell(0x001A, "IPM.Note")});
    EXPECT_EQ(item.nItemKind, ITEM_KIND_CONTACT);
    EXPECT_EQ(item.pszMessageClass, "IPM.Contact");
    item = parsed({unicodeCell(0x001A, "IPM.Contact"), unicodeCell(0x3613, "IPF.Task")});
    EXPECT_EQ(item.nItemKind, ITEM_KIND_TASK);
    EXPECT_EQ(item.pszMessageClass, "IPF.Task");
    EXPECT_FALSE(item.pMessage) << "a class alone makes no message record";
}

// Writes each UTF-16 unit as two bytes, low byte first, without a terminator: 0x041F becomes 1F
// 04. Tests use it where the text holds control characters or letters outside ASCII.
std::vector<std::uint8_t> utf8ToUtf16(const std::u16string& s) {
    std::vector<std::uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

// A subject may open with two units, a marker and a prefix length: 0x01 0x04 gives 1 and 4 and is
// cut from the text. The check has to look at whole units. The first Cyrillic letter, 0x041F, is
// stored as 1F 04, two bytes that would each pass for a control character, yet it is plain text. A
// subject of one letter has no second unit to look at.
TEST(Dispatcher, SubjectMarkersAreControlCharactersOnly) {
    struct Case {
        PropertyCell cell;
        std::int32_t marker, prefix;
        const char* text;
    };
    // Some literals are split because a hex escape takes every hex digit that follows: "\x04"
    // directly before "FW" would swallow the F, and "\x9C" before "bersicht" the b.
    const Case cases[] = {
        {cell(0x0037, PT_UNICODE,
              utf8ToUtf16(u"\x01\x04"
                          u"FW: Hello")),
         1, 4, "FW: Hello"},
        {unicodeCell(0x0037, "Hello"), 0, 0, "Hello"},
        {cell(0x0037, PT_UNICODE, utf8ToUtf16(u"\u00DCbersicht")), 0, 0,
         "\xC3\x9C"
         "bersicht"},
        {cell(0x0037, PT_UNICODE, utf8ToUtf16(u"\u041F\u0440\u0438\u0432\u0435\u0442")), 0, 0,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {cell(0x0037, PT_UNICODE, utf8ToUtf16(u"\u65E5\u672C")), 0, 0, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {ansiCell(0x0037, "\x01\x04RE: Hi"), 1, 4, "RE: Hi"},
        {ansiCell(0x0037,
                  "\xDC"
                  "bersicht"),
         0, 0,
         "\xC3\x9C"
         "bersicht"},
        {unicodeCell(0x0037, "A"), 0, 0, "A"},
    };
    for (const Case& c : cases) {
        const DecodedItem item = parsed({c.cell});
        ASSERT_TRUE(item.pMessage && item.pMessage->pSubject) << c.text;
        EXPECT_EQ(item.pMessage->pSubject->nMarker, c.marker) << c.text;
        EXPECT_EQ(item.pMessage->pSubject->nPrefixLength, c.prefix) << c.text;
        EXPECT_EQ(item.pMessage->pSubject->pszText, c.text);
    }
    // An empty subject and a marker with nothing after it both leave pSubject unset. The test
    // reads it through pMessage, so the message record must exist even then.
    EXPECT_FALSE(parsed({unicodeCell(0x0037, "")}).pMessage->pSubject);
    EXPECT_FALSE(parsed({cell(0x0037, PT_UNICODE, {0x01, 0x00})}).pMessage->pSubject);
}

// The candidates carry no resolved name, so they are judged by id and value. Three spoiled copies
// of one good list come first: one with first byte 0, one with 50, and one with first byte 1 cut
// to 12 bytes. Each must be passed over without ending the search. The good list at 0x8015 is then
// taken, and the equally good one at 0x8016 comes too late to replace it.
TEST(Dispatcher, CategoriesTakeTheFirstPassingCandidate) {
    const auto two = test::multiString({"Red", "Blue"});
    auto zero = two;
    zero[0] = 0;
    auto fifty = two;
    fifty[0] = 50;
    auto small = two;
    small[0] = 1;
    small.resize(12);
    const auto later = test::multiString({"Green"});
    const DecodedItem item =
        parsed({cell(0x800E, PT_MV_UNICODE, zero), cell(0x800F, PT_MV_UNICODE, fifty),
                cell(0x8010, PT_MV_UNICODE, small), cell(0x8015, PT_MV_UNICODE, two),
                cell(0x8016, PT_MV_UNICODE, later)});
    ASSERT_TRUE(item.pMessage && item.pMessage->pbCategories);
    // Comparing all bytes shows that the stored value is kept raw and that it came from 0x8015,
    // not from a spoiled copy.
    EXPECT_EQ(std::vector<std::uint8_t>(item.pMessage->pbCategories->bytes().begin(),
                                        item.pMessage->pbCategories->bytes().end()),
              two);
}

// The name entry decides here, not the number: the same value under three unrelated ids ends up in
// pbCategories each time, and no rule for the bare id may claim the cell.
TEST(Dispatcher, KeywordsAreTheCategoriesWhateverTheirId) {
    const auto value = test::multiString({"Work"});
    for (std::uint16_t id : {std::uint16_t{0x8123}, std::uint16_t{0x801C}, std::uint16_t{0x8FFF}}) {
        const auto entry = test::stringName(id, "Keywords");
        const DecodedItem item = parsed({namedCell(cell(id, PT_MV_UNICODE, value), entry)});
        ASSERT_TRUE(item.pMessage && item.pMessage->pbCategories) << std::hex << id;
        EXPECT_EQ(item.pMessage->pbCategories->size(), value.size());
        EXPECT_FALSE(item.pContact) << "not the contact field of the same id";
    }
}

TEST(Dispatcher, NamedIdsAreDispatchedOnlyWhenTheMapResolvesThem) {
    // 0x8083 is stored at index 0x8005; unresolved, its value would land in the file-as name.
    const auto resolved = test::numericName(0x8005, 0x8083);
    DecodedItem item = parsed({namedCell(unicodeCell(0x8005, "a@b.example"), resolved)});
    ASSERT_TRUE(item.pContact);
    EXPECT_EQ(item.pContact->pszEmail1Address, "a@b.example");
    EXPECT_FALSE(item.pContact->pszFileUnder);

    // The same index without a name must not reach any contact field. The other two cells use
    // 0x8054 and 0x8216, which are also the numbers of the member list and the recurrence, so an
    // unresolved id must not be taken for a property number even when the two are equal.
    item = parsed({unicodeCell(0x8005, "a@b.example"), cell(0x8054, PT_BINARY, {1, 0, 0, 0}),
                   cell(0x8216, PT_BINARY, {1, 2, 3})});
    EXPECT_FALSE(item.pContact);
    EXPECT_FALSE(item.pOneOffMembers);
    EXPECT_FALSE(item.pAppointment);
}

// The meeting set numbers its properties from 1: its month mask (0x0017) and meeting type
// (0x0026) are not the importance and priority of the same numbers, whatever the order.
TEST(Dispatcher, NamedNumbersBelowTheNamedRangeAreNoTags) {
    const auto monthMask = test::numericName(0x8001, 0x0017);
    const auto meetingType = test::numericName(0x8002, 0x0026);
    const PropertyCell importance = longCell(0x0017, 1);
    const PropertyCell mask = namedCell(longCell(0x8001, 0), monthMask);
    const PropertyCell type = namedCell(longCell(0x8002, 1), meetingType);
    // Both orders are needed. If the mask were read as tag 0x0017, its 0 would replace the
    // importance of 1 in the first row under a last-wins rule, and would block it in the second
    // under a first-wins rule. The type's value of 1 would show up as a priority in either.
    for (const auto& cells : {std::vector<PropertyCell>{importance, mask, type},
                              std::vector<PropertyCell>{mask, type, importance}}) {
        const DecodedItem item = parsed(cells);
        ASSERT_TRUE(item.pMessage);
        EXPECT_EQ(item.pMessage->nImportance, 1);
        EXPECT_FALSE(item.pMessage->nPriority);
    }
}

// 0x8054 as the map resolves it.
PropertyCell membersCell(std::vector<std::uint8_t> value) {
    // Static because a cell refers to its name entry by pointer, and the returned cell outlives
    // this call.
    static const NamedPropEntry members = test::numericName(0x8054, 0x8054);
    return namedCell(cell(0x8054, PT_BINARY, std::move(value)), members);
}

std::vector<std::uint8_t> oneOffEntry(bool wide, const std::vector<std::string>& strings) {
    std::vector<std::uint8_t> e = {
        0,    0,    0,    0,    0x81, 0x2B, 0x1F, 0xA4,
        0xBE, 0xA3, 0x10, 0x19, 0x9D, 0x6E, 0x00, 0xDD,
        0x01, 0x0F, 0x54, 0x02, 0,    0,    0x01, static_cast<std::uint8_t>(wide ? 0x80 : 0x00)};
    for (const auto& s : strings) {
        if (wide) {
            const auto u = test::utf16(s.c_str());
            e.insert(e.end(), u.begin(), u.end());
            e.insert(e.end(), {0, 0});
        } else {
            e.insert(e.end(), s.begin(), s.end());
            e.push_back(0);
        }
    }
    return e;
}

// count, offsets, entries; `offsets` overrides the computed ones.
std::vector<std::uint8_t> oneOffList(const std::vector<std::vector<std::uint8_t>>& entries,
                                     std::vector<std::uint32_t> offsets = {}) {
    std::vector<std::uint8_t> out = test::le32(static_cast<std::uint32_t>(entries.size()));
    // Offsets count from the start of the value, so the first entry sits right after the table: at
    // 8 for one entry, at 12 for two. Two entries of 45 bytes get offsets 12 and 57.
    std::uint32_t at = 4 + 4 * static_cast<std::uint32_t>(entries.size());
    std::vector<std::uint8_t> body;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An override must have one offset per entry, since it is indexed by i. The entries are
        // still laid out one after another, so only what the table claims changes.
        const auto o =
            test::le32(offsets.empty() ? at + static_cast<std::uint32_t>(body.size()) : offsets[i]);
        out.insert(out.end(), o.begin(), o.end());
        body.insert(body.end(), entries[i].begin(), entries[i].end());
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The entry's own width flag picks the list, and order is kept within each list only: "Cy" is
// third in the value but second among the ansi members. Two-letter names and types such as "EX"
// must survive whole.
TEST(Dispatcher, OneOffMembersKeepShortStringsInBothLists) {
    const auto value = oneOffList({oneOffEntry(false, {"Al", "EX", "al@example.com"}),
                                   oneOffEntry(true, {"Bob", "FAX", "+1 555"}),
                                   oneOffEntry(false, {"Cy", "SMTP", "cy@example.com"})});
    const DecodedItem item = parsed({membersCell(value)});
    ASSERT_TRUE(item.pOneOffMembers);
    const auto& ansi = item.pOneOffMembers->ansiMembers;
    const auto& wide = item.pOneOffMembers->wideMembers;
    ASSERT_EQ(ansi.size(), 2u);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(ansi[0], (OneOffMember{"Al", "EX", "al@example.com"}));
    EXPECT_EQ(ansi[1], (OneOffMember{"Cy", "SMTP", "cy@example.com"}));
    EXPECT_EQ(wide[0], (OneOffMember{"Bob", "FAX", "+1 555"}));
}

TEST(Dispatcher, OneOffEntriesNeverReadPastTheValue) {
    const auto good = oneOffEntry(false, {"Al", "EX", "al@example.com"});
    auto unterminated = oneOffEntry(true, {"Bobby Tables"});
    unterminated.resize(unterminated.size() - 2);  // no NUL, and nothing after the name
    struct Case {
        const char* what;
        std::vector<std::uint8_t> value;
        std::size_t members;
    };
    // With entries of 45 bytes, the two-entry value has 102 bytes, so offset 5000 loses just the
    // second member. The one-entry value has 53 bytes; offset 43 plus 24 is 67, past its end. A
    // count of 255 would need a table reaching byte 1024. The unterminated name is ended by the
    // value itself and still gives a member. An offset of 4 lies before the first entry at 12 and
    // so cannot serve as its end.
    std::vector<Case> cases = {
        {"offset past the value", oneOffList({good, good}, {12, 5000}), 1},
        {"offset + 24 past the value",
         oneOffList({good}, {static_cast<std::uint32_t>(8 + good.size() - 10)}), 0},
        {"count 255 the value cannot hold", oneOffList({good}), 0},
        {"count 256", oneOffList({good}), 0},
        {"missing terminators", oneOffList({unterminated}), 1},
        {"next offset below the entry", oneOffList({good, good}, {12, 4}), 1},
    };
    // The counts are patched afterwards because oneOffList writes the true one. 256 is set as
    // bytes 0 and 1, so its low byte alone would look like an empty list.
    cases[2].value[0] = 255;
    cases[3].value[0] = 0;
    cases[3].value[1] = 1;
    for (const Case& c : cases) {
        const DecodedItem item = parsed({membersCell(c.value)});
        // The record exists even when no entry could be used, so its presence does not mean that
        // there are members.
        ASSERT_TRUE(item.pOneOffMembers) << c.what;
        EXPECT_EQ(item.pOneOffMembers->ansiMembers.size() + item.pOneOffMembers->wideMembers.size(),
                  c.members)
            << c.what;
    }
    // A value above 8,180 bytes with two members: the last is bounded by the value, not 8,180.
    std::string longAddress(9000, 'x');
    const auto big = oneOffList({good, oneOffEntry(false, {"Dee", "SMTP", longAddress})});
    // Guards the case itself: the second entry starts at 57 and runs to the end at 9,091, so it
    // really crosses the 8,180 mark. Its address has to come back with all 9,000 characters.
    ASSERT_GT(big.size(), 8180u);
    const DecodedItem item = parsed({membersCell(big)});
    ASSERT_EQ(item.pOneOffMembers->ansiMembers.size(), 2u);
    EXPECT_EQ(item.pOneOffMembers->ansiMembers[1].pszEmailAddress, longAddress);
}

// The appointment's named properties as a map resolves them, at indexes that put the clip cells
// before the others in the row.
struct AppointmentNames {
    // The first number is the index the cell carries in the row, the second the property number
    // that the rules go by. Cells point at these entries, so an AppointmentNames object must
    // outlive the rows built from it.
    NamedPropEntry start = test::numericName(0x8001, 0x820D);
    NamedPropEntry end = test::numericName(0x8002, 0x820E);
    NamedPropEntry clipStart = test::numericName(0x8003, 0x8235);
    NamedPropEntry clipEnd = test::numericName(0x8004, 0x8236);
    NamedPropEntry recurring = test::numericName(0x8005, 0x8223);
    NamedPropEntry recur = test::numericName(0x8006, 0x8216);
};

TEST(Dispatcher, AppointmentTimesDoNotDependOnTheOrderOfTheCells) {
    const AppointmentNames n;
    const auto t1 = test::le64(1), t2 = test::le64(2), c1 = test::le64(11), c2 = test::le64(12);
    // The clip cells come before the start and the end, and the recurring flag comes last, so the
    // decoder cannot settle the clip while reading its cells; the outcome needs the whole row.
    // Start and end hold 1 and 2, the clip 11 and 12, so a mix-up shows in the value.
    const std::vector<PropertyCell> cells = {
        namedCell(cell(0x8003, PT_SYSTIME, c1), n.clipStart),
        namedCell(cell(0x8004, PT_SYSTIME, c2), n.clipEnd),
        namedCell(cell(0x8001, PT_SYSTIME, t1), n.start),
        namedCell(cell(0x8002, PT_SYSTIME, t2), n.end),
        namedCell(longCell(0x8005, 1), n.recurring),
    };
    for (bool reversed : {false, true}) {
        auto row = cells;
        if (reversed)
            std::reverse(row.begin(), row.end());
        const DecodedItem item = parsed(row);
        ASSERT_TRUE(item.pAppointment);
        EXPECT_EQ(item.pAppointment->pftStart, RawValue(t1)) << reversed;
        EXPECT_EQ(item.pAppointment->pftEnd, RawValue(t2)) << reversed;
        EXPECT_EQ(item.pAppointment->pftClipStart, RawValue(c1)) << "recurring flag after the clip";
        EXPECT_EQ(item.pAppointment->pftClipEnd, RawValue(c2));
        EXPECT_EQ(item.pAppointment->nRecurring, 1);
    }
    // Without 0x820D the clip start is the start; without the recurring flag there is no clip.
    const DecodedItem single = parsed({namedCell(cell(0x8003, PT_SYSTIME, c1), n.clipStart)});
    EXPECT_EQ(single.pAppointment->pftStart, RawValue(c1));
    EXPECT_FALSE(single.pAppointment->pftClipStart);
}

// A recurrence cell whose value could not be read must not create an appointment record, as that
// would make the item look like it had one. Once there are bytes they are stored as they are;
// three arbitrary ones are enough to create the record.
TEST(Dispatcher, ARecurrenceWithoutValueMakesNoAppointment) {
    const AppointmentNames n;
    EXPECT_FALSE(parsed({namedCell(missingCell(0x8006, PT_BINARY), n.recur)}).pAppointment);
    const DecodedItem item = parsed({namedCell(cell(0x8006, PT_BINARY, {1, 2, 3}), n.recur)});
    ASSERT_TRUE(item.pAppointment);
    EXPECT_EQ(item.pAppointment->pbAppointmentRecur->size(), 3u);
}

// The same parse function serves both passes, and the attachment pointer decides where values go.
// Without it, attachment tags in the item's own row create no attachment. With it, only the
// attachment record is filled: the second row's contact class, creation time 8 and subject must
// leave the item as the first row made it.
TEST(Dispatcher, TheAttachmentPassStoresAttachmentTagsOnly) {
    DecodedItem item =
        parsed({unicodeCell(0x001A, "IPM.Note"), cell(0x3007, PT_SYSTIME, test::le64(7)),
                unicodeCell(0x3704, "top.txt"), longCell(0x0E20, 99)});
    EXPECT_TRUE(item.pAttachments.empty());
    AttachmentRecord attachment;
    ParsePropertyContext(
        test::rowOf({unicodeCell(0x001A, "IPM.Contact"), cell(0x3007, PT_SYSTIME, test::le64(8)),
                     unicodeCell(0x0037, "not the subject"), unicodeCell(0x3704, "a.txt"),
                     longCell(0x0E20, 4321), longCell(0x67F2, 0x8025)}),
        item, &attachment, settingsFor());
    EXPECT_EQ(item.nItemKind, ITEM_KIND_MAIL);
    EXPECT_EQ(item.pftCreationTime, RawValue(test::le64(7)));
    EXPECT_FALSE(item.pMessage->pSubject);
    EXPECT_EQ(attachment.pszFilename, "a.txt");
    EXPECT_EQ(attachment.nAttachSize, 4321u);
    EXPECT_EQ(attachment.nRowId, 0x8025u);
    EXPECT_FALSE(attachment.pbData) << "the attachment size is not its content";
    EXPECT_EQ(attachment.cbData, 0u);

    // A further pass over the same record adds the content. cbData follows the five bytes actually
    // stored, independently of the 4321 reported as the attachment size.
    ParsePropertyContext(test::rowOf({cell(0x3701, PT_BINARY, {1, 2, 3, 4, 5})}), item, &attachment,
                         settingsFor());
    EXPECT_EQ(attachment.cbData, 5u);
    EXPECT_EQ(attachment.pbData->size(), 5u);
}

// A value shorter than its type is filled up with zero bytes: the single byte 02 reads as 2 for a
// 32-bit property, and an empty value reads as 0. Nothing may be read beyond the bytes present. An
// empty value differs from one that could not be read, which leaves the field unset.
TEST(Dispatcher, ShortValuesAreZeroExtended) {
    const DecodedItem item = parsed({cell(0x0017, PT_LONG, {0x02}), cell(0x0E07, PT_LONG, {}),
                                     cell(0x3A4D, PT_SHORT, {0x01}), cell(0x3A0E, PT_SHORT, {})});
    EXPECT_EQ(item.pMessage->nImportance, 2);
    EXPECT_EQ(item.pMessage->nMessageFlags, 0);
    EXPECT_EQ(item.pContact->nGender, 1);
    EXPECT_EQ(item.pContact->bMailPermission, 0);
}

// Importance 0 means low, so an absent value cannot be reported as 0; the field is an optional for
// that reason. In the rows without a usable importance, the 0x0E07 cell makes sure that a message
// record exists to look at.
TEST(Dispatcher, ImportanceSaysWhetherItWasStored) {
    struct Case {
        const char* name;
        std::vector<PropertyCell> cells;
        std::optional<std::int32_t> importance;
    };
    const Case cases[] = {
        {"low, stored as 0", {longCell(0x0017, 0)}, 0},
        {"high", {longCell(0x0017, 2)}, 2},
        {"a short value", {cell(0x0017, PT_LONG, {0x01})}, 1},
        {"not stored", {longCell(0x0E07, 1)}, std::nullopt},
        {"a value that could not be read",
         {longCell(0x0E07, 1), missingCell(0x0017, PT_LONG)},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const DecodedItem item = parsed(c.cells);
        ASSERT_TRUE(item.pMessage) << c.name;
        EXPECT_EQ(item.pMessage->nImportance, c.importance) << c.name;
        // The dump must draw the same line: a stored 0 is printed, while an unset field has no
        // line at all.
        const bool dumped =
            DumpDecodedItem(item).find("pMessage.nImportance: ") != std::string::npos;
        EXPECT_EQ(dumped, c.importance.has_value()) << c.name;
    }
}

// Enumerations whose 0 is a value (free, NetMeeting, blue, a reminder at the start) keep whether
// they were stored, as importance does.
TEST(Dispatcher, ZeroEnumerationsSayWhetherTheyWereStored) {
    struct Field {
        const char* name;  // as the dump shows it
        std::uint16_t lid;
        std::int32_t value;
        // Reads through the record without a check, so the record must be asserted to exist before
        // this is called.
        std::optional<std::int32_t> (*read)(const DecodedItem&);
    };
    const Field fields[] = {
        {"pAppointment.nBusyStatus", 0x8205, 4,
         [](const DecodedItem& i) { return i.pAppointment->nBusyStatus; }},
        {"pAppointment.nReminderDelta", 0x8501, 15,
         [](const DecodedItem& i) { return i.pAppointment->nReminderDelta; }},
        {"pAppointment.nConferencingType", 0x8241, 2,
         [](const DecodedItem& i) { return i.pAppointment->nConferencingType; }},
        {"pNote.nColor", 0x8B00, 3, [](const DecodedItem& i) { return i.pNote->nColor; }},
    };
    // Another field of the same record, so that the record exists when the field is absent.
    static const NamedPropEntry location = test::numericName(0x8010, 0x8208);
    static const NamedPropEntry noteHeight = test::numericName(0x8011, 0x8B03);
    for (const Field& f : fields) {
        // Each field reuses index 0x8001 under its own property number. The sibling cells use
        // 0x8010 and 0x8011, so they cannot collide with it in the row.
        const NamedPropEntry name = test::numericName(0x8001, f.lid);
        const bool note = f.lid == 0x8B00;
        const PropertyCell sibling = note ? namedCell(longCell(0x8011, 200), noteHeight)
                                          : namedCell(unicodeCell(0x8010, "Room 4"), location);
        struct Case {
            const char* name;
            std::vector<PropertyCell> cells;
            std::optional<std::int32_t> expected;
        };
        // The sibling is in every row, so "absent" and "not readable" are seen on an existing
        // record. Only "stored 0" tells a real 0 from a default, and the unreadable cell must act
        // like no cell at all, not like a 0.
        const Case cases[] = {
            {"stored 0", {sibling, namedCell(longCell(0x8001, 0), name)}, 0},
            {"stored value",
             {sibling, namedCell(longCell(0x8001, static_cast<std::uint32_t>(f.value)), name)},
             f.value},
            {"absent", {sibling}, std::nullopt},
            {"not readable",
             {sibling, namedCell(missingCell(0x8001, PT_LONG), name)},
             std::nullopt},
        };
        for (const Case& c : cases) {
            const DecodedItem item = parsed(c.cells);
            ASSERT_TRUE(note ? item.pNote != nullptr : item.pAppointment != nullptr)
                << f.name << ", " << c.name;
            EXPECT_EQ(f.read(item), c.expected) << f.name << ", " << c.name;
            const bool dumped =
                DumpDecodedItem(item).find(std::string(f.name) + ": ") != std::string::npos;
            EXPECT_EQ(dumped, c.expected.has_value()) << f.name << ", " << c.name;
        }
    }
}

TEST(Dispatcher, TheFourVariantsDifferOnlyWhereIntended) {
    const auto bodyUtf16 = test::utf16("Body");
    const std::vector<PropertyCell> row = {
        unicodeCell(0x001A, "IPM.Contact"),
        unicodeCell(0x3001, "Ann Lee"),
        cell(0x1000, PT_UNICODE, bodyUtf16),
        longCell(0x3FDE, 65001),
        cell(0x3003, PT_BINARY, bytesOf("ann@example.com")),
        namedCell(longCell(0x8007, 1), test::numericName(0x8007, 0x8112)),
        cell(0x0037, PT_UNICODE, utf8ToUtf16(u"\x01\x03RE:x"))};
    static const NamedPropEntry taskMarker = test::numericName(0x8007, 0x8112);
    for (const DecodeProfile& profile : allProfiles()) {
        auto cells = row;
        // The name given while building `row` lasted only for that statement, so the copied cell
        // is pointed at the static entry before it is parsed. The index 5 depends on the order of
        // the cells in `row`.
        cells[5].named = &taskMarker;
        const DecodedItem item = parsed(cells, settingsFor(profile));
        const std::string name = std::string(profile.unicode ? "Unicode" : "ANSI") +
                                 (profile.advanceScan ? ", Advance Scan" : ", normal scan");
        EXPECT_EQ(item.pszDisplayName, "Ann Lee") << name;
        // Only the ANSI variants also copy the display name into the contact record; the item's
        // own name is set in all four.
        EXPECT_EQ(item.pContact->pszDisplayName.has_value(), !profile.unicode) << name;
        // The code page follows the scan procedure, not the file format: the normal scan keeps
        // 65001, Advance Scan leaves 0.
        EXPECT_EQ(item.pMessage->nInternetCodepage, profile.advanceScan ? 0 : 65001) << name;
        // The named property 0x8112 creates a task record in the Unicode variants only, even
        // though the item's class is a contact.
        EXPECT_EQ(item.pTask != nullptr, profile.unicode) << name;
        // The same stored body counts as 4 characters in the Unicode variants and as its 8 bytes
        // of UTF-16 in the ANSI ones, while the decoded text is "Body" in both. Code that uses
        // cchBody has to know which variant filled it.
        EXPECT_EQ(item.pMessage->cchBody, profile.unicode ? 4 : 8) << name;
        EXPECT_EQ(item.pMessage->pszBody, "Body") << name;
        EXPECT_EQ(item.pContact->pszEmail1Address, "ann@example.com") << name;
        EXPECT_EQ(item.pMessage->pSubject->pszText, "RE:x") << name;
    }
}

TEST(Dispatcher, EveryTagHasOneRuleAndEveryRuleAField) {
    // A multiset keeps duplicates: a tag listed in two tables is counted twice and fails below,
    // where a plain set would hide it. A new rule table has to be added to this list by hand to be
    // covered.
    std::multiset<std::uint16_t> tags;
    auto add = [&](const auto& rules) {
        for (const auto& r : rules)
            if (!(r.flags & kNamedRuleOnly))
                tags.insert(r.tag);
    };
    add(kItemRules);
    add(kMessageRules);
    add(kStoreFolderRules);
    add(kContactRules);
    add(kAppointmentRules);
    add(kJournalRules);
    add(kStickyNoteRules);
    add(kTaskRules);
    add(kAttachmentRules);
    for (const SpecialTag& s : specialTags())
        tags.insert(s.tag);
    for (std::uint16_t t : tags)
        EXPECT_EQ(tags.count(t), 1u) << std::hex << t;
    // A lower bound, so adding rules passes, while losing enough of them to fall under 215 tags
    // fails.
    EXPECT_GE(tags.size(), 215u);
}

// The property number sets the priority, not the position in the row: 0x8700 wins over 0x8712
// whether it is read first or last. Plain first-wins or last-wins handling would fail in one of
// the two orders.
TEST(Dispatcher, TheLaterJournalTypeTagNeverReplacesThePreferredOne) {
    const auto a = test::numericName(0x8001, 0x8700), b = test::numericName(0x8002, 0x8712);
    for (bool reversed : {false, true}) {
        std::vector<PropertyCell> row = {namedCell(unicodeCell(0x8001, "Phone call"), a),
                                         namedCell(unicodeCell(0x8002, "Other"), b)};
        if (reversed)
            std::reverse(row.begin(), row.end());
        EXPECT_EQ(parsed(row).pJournal->pszLogType, "Phone call");
    }
}

// PT_UNICODE is read as 16-bit units, and the lone surrogate 0xD800 becomes U+FFFD without losing
// the "A" after it. PT_STRING8 stays single-byte even when the bytes could pass for UTF-16: 41 01
// 42 00 gives "A", 0x01, "B", and the closing zero is dropped. PT_BINARY does not say which
// encoding it holds, so the content decides: 48 00 69 00 is read as "Hi", and "plain" is taken
// byte by byte.
TEST(CopyTextAsUtf8, TheTypeDecidesTheConversion) {
    struct Case {
        std::vector<std::uint8_t> value;
        std::uint16_t type;
        std::string utf8;
    };
    const Case cases[] = {
        {test::utf16("A"), PT_UNICODE, "A"},
        {test::utf16("Hi"), PT_UNICODE, "Hi"},
        {utf8ToUtf16(u"\u6F22\u5B57"), PT_UNICODE, "\xE6\xBC\xA2\xE5\xAD\x97"},
        {{0x00, 0xD8, 0x41, 0x00},
         PT_UNICODE,
         "\xEF\xBF\xBD"
         "A"},
        {bytesOf("Hi"), PT_STRING8, "Hi"},
        {{0x41, 0x01, 0x42, 0x00},
         PT_STRING8,
         "A\x01"
         "B"},
        {{0xE9, 0x74, 0xE9}, PT_STRING8, "\xC3\xA9t\xC3\xA9"},
        {test::utf16("Hi"), PT_BINARY, "Hi"},
        {bytesOf("plain"), PT_BINARY, "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyTextAsUtf8(c.value, c.type, {}), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace velmarq::pst
