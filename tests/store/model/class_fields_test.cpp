/*
 * Checks how a class-field number plus a value becomes a stored property on an item. Each test
 * sends numbers through setClassField and then reads the message directly with getTarget, so a
 * wrong property or type shows even if the call itself succeeded. The two-argument form takes its
 * table from the item's message class, and the three-argument form takes it from the kind passed
 * in. Both forms share one operation name in the call log, so recorded calls and planted failures
 * cover them together.
 */
#include "store/model/class_fields.h"

#include <gtest/gtest.h>

#include <tuple>

#include "store/model/prop_tags.h"
#include "tests/store/model/fake_store.h"

namespace velmarq::store::test {
namespace {

using ClassFieldsTest = FakeStoreTest;

// One write and its expected result. Given and stored are separate because a write may convert the
// value: a task's 50 under 0x60040019 is stored as the double 0.5.
struct FieldCase {
    const char* messageClass;
    std::uint32_t field;
    PropValue given;
    PropertyTarget target;
    PropValue stored;
};

// One number, four meanings: the item's class picks the table.
TEST_F(ClassFieldsTest, DispatchByItemClass) {
    // A date before 1970 also covers times that would be negative as Unix time.
    const FileTime birthday = FileTime::fromUtc(1950, 6, 1);
    // A row checks a single target, so a field that must reach two properties needs two rows, as
    // 0x60040010 does on a contact. The lower-case "ipm.contact.custom" shows that case is ignored
    // and that subclasses use the parent's table. The contact's 2 under 0x60040054 must arrive
    // narrowed to 16 bits.
    const FieldCase cases[] = {
        {"IPM.Contact", 0x60040004, "Ann", fixedTarget(0x3A30001F), "Ann"},
        {"IPM.StickyNote", 0x60040004, 40, namedTarget(PSETID_Note, 0x8B05, PT_LONG), 40},
        {"IPM.Task", 0x60040004, true, namedTarget(PSETID_Task, 0x811C, PT_BOOLEAN), true},
        {"IPM.Contact", 0x60040008, birthday, fixedTarget(0x3A420040), birthday},
        {"IPM.StickyNote", 0x60040008, 3, namedTarget(PSETID_Note, 0x8B00, PT_LONG), 3},
        {"IPM.Contact", 0x60040002, birthday, fixedTarget(0x3A410040), birthday},
        {"IPM.StickyNote", 0x60040002, 200, namedTarget(PSETID_Note, 0x8B03, PT_LONG), 200},
        {"IPM.DistList", 0x60040002, "Team", namedTarget(PSETID_Address, 0x8053, PT_UNICODE),
         "Team"},
        {"IPM.Task", 0x60040019, 50, namedTarget(PSETID_Task, 0x8102, PT_DOUBLE), 0.5},
        {"IPM.Task", 0x60040011, birthday, namedTarget(PSETID_Task, 0x8105, PT_SYSTIME), birthday},
        {"IPM.Contact", 0x60040054, 2, fixedTarget(0x3A4D0002), std::int16_t{2}},
        {"IPM.Contact", 0x6004000E, "Oslo", namedTarget(PSETID_Address, 0x8046, PT_UNICODE),
         "Oslo"},
        {"IPM.Contact", 0x60040010, "Norway", namedTarget(PSETID_Address, 0x8049, PT_UNICODE),
         "Norway"},
        {"IPM.Contact", 0x60040010, "Norway", fixedTarget(0x3A26001F), "Norway"},
        {"IPM.Contact", 0x60040035, "a@x.org", namedTarget(PSETID_Address, 0x8083, PT_UNICODE),
         "a@x.org"},
        {"ipm.contact.custom", 0x600400CE, "u1", namedTarget(PSETID_Address, 0x804F, PT_UNICODE),
         "u1"},
        {"IPM.TaskRequest", 0x60040022, 2, namedTarget(PSETID_Task, 0x8101, PT_LONG), 2},
    };
    // A new item for each row keeps an earlier write from satisfying a later check.
    for (const auto& c : cases) {
        const auto item = newItem(c.messageClass);
        item->setClassField(c.field, c.given);
        // The assertion must come before the dereference, since getTarget gives null when the
        // property was not written. It also ends the whole test, so the rows after a missing
        // target are not run.
        const PropValue* stored = getTarget(item->message(), c.target);
        ASSERT_NE(stored, nullptr) << c.messageClass << " " << tagText(c.field);
        EXPECT_EQ(*stored, c.stored) << c.messageClass << " " << tagText(c.field);
    }
}

// The same value 1 goes to all the fields, and the answer must be UnknownProperty rather than
// TypeMismatch. The table lookup therefore decides before the value's type is considered.
TEST_F(ClassFieldsTest, FieldsOutsideTheClassTableAreRefused) {
    // The class must match whole name parts: "IPM.Contacts" starts with "IPM.Contact" but has no
    // dot after it, so 0x60040004 is unknown there although a contact takes it.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"IPM.Contact", 0x60040019},  // a task's field
        {"IPM.Task", 0x6004004B},     // a contact's field
        {"IPM.StickyNote", 0x6004000A}, {"IPM.Note", 0x60040000}, {"IPM.Appointment", 0x60040002},
        {"IPM.Contacts", 0x60040004},  // not a subclass of IPM.Contact
        {"IPM.TaskX", 0x60040011},     // not a subclass of IPM.Task: the kind call takes it
    };
    for (const auto& [messageClass, field] : cases) {
        const auto item = newItem(messageClass);
        // A full copy taken before the call, so the comparison below catches a stray change
        // anywhere in the message and not just in the refused field.
        const MapiMessage before = item->message();
        EXPECT_EQ(errorOf([&] { item->setClassField(field, 1); }), StoreErrorCode::UnknownProperty)
            << messageClass << " " << tagText(field);
        EXPECT_EQ(item->message(), before);
    }
    // Here the contact table does know the field, but it holds text, so the number 7 fails on its
    // type.
    EXPECT_EQ(errorOf([&] { newItem("IPM.Contact")->setClassField(0x60040004, 7); }),
              StoreErrorCode::TypeMismatch);
}

// Like FieldCase, with the kind passed explicitly. The message class is still given, so that rows
// can make the two disagree.
struct KindCase {
    ItemClassKind kind;
    const char* messageClass;
    std::uint32_t field;
    PropValue given;
    PropertyTarget target;
    PropValue stored;
};

// The kind the writer names picks the table, whatever the class says: a class the decoder files
// as a task still gets its task fields.
TEST_F(ClassFieldsTest, TheKindNamedPicksTheTable) {
    const FileTime due = FileTime::fromUtc(1969, 7, 20);
    // The telling rows are those where class and kind differ: "IPM.Note" has no table of its own
    // for 0x60040004, yet the Task kind stores it. The 37 that becomes 0.37 shows that values are
    // converted the same way as in the two-argument call.
    const KindCase cases[] = {
        {ItemClassKind::Task, "IPM.TaskX", 0x60040011, due,
         namedTarget(PSETID_Task, 0x8105, PT_SYSTIME), due},
        {ItemClassKind::Task, "IPM.Task.Custom", 0x60040022, 4,
         namedTarget(PSETID_Task, 0x8101, PT_LONG), 4},
        {ItemClassKind::Task, "IPM.TaskX", 0x60040019, 37,
         namedTarget(PSETID_Task, 0x8102, PT_DOUBLE), 0.37},
        {ItemClassKind::Task, "IPM.Note", 0x60040004, true,
         namedTarget(PSETID_Task, 0x811C, PT_BOOLEAN), true},
        {ItemClassKind::Contact, "IPM.Contact", 0x60040004, "Ann", fixedTarget(0x3A30001F), "Ann"},
        {ItemClassKind::StickyNote, "IPM.StickyNote", 0x60040008, 0,
         namedTarget(PSETID_Note, 0x8B00, PT_LONG), 0},
        {ItemClassKind::DistList, "IPM.DistList", 0x60040002, "Team",
         namedTarget(PSETID_Address, 0x8053, PT_UNICODE), "Team"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.messageClass) + " " + tagText(c.field));
        const auto item = newItem(c.messageClass);
        item->setClassField(c.kind, c.field, c.given);
        const PropValue* stored = getTarget(item->message(), c.target);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*stored, c.stored);
        // The class stays as it was: the kind chooses the table, nothing else.
        EXPECT_EQ(item->message().props.text(PR_MESSAGE_CLASS), c.messageClass);
        // The log belongs to the session and keeps growing across the rows, so the last entry is
        // the call just made. Its third argument is the kind's name.
        const auto calls = session.log().callsOf("item.setClassField");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().args,
                  (std::vector<std::string>{tagText(c.field), describeValue(c.given),
                                            itemClassKindName(c.kind)}));
    }
    // The list's name is also its subject, by the kind call as by the class.
    const auto list = newItem("IPM.DistList");
    // One write fills two properties: the named one checked in the table above and the subject
    // checked here.
    list->setClassField(ItemClassKind::DistList, 0x60040002, "Team");
    EXPECT_EQ(list->message().props.text(PR_SUBJECT), "Team");
}

// The mirror of the class-based refusals: a number that is valid for another kind is still unknown
// for the kind passed, and the message must stay as it was.
TEST_F(ClassFieldsTest, FieldsOutsideTheKindsTableAreRefused) {
    const std::tuple<ItemClassKind, const char*, std::uint32_t> cases[] = {
        {ItemClassKind::Other, "IPM.Note", 0x60040004},
        {ItemClassKind::Other, "IPM.Contact", 0x6004004B},  // the class does not stand in
        {ItemClassKind::Task, "IPM.Task", 0x6004004B},      // a contact's field
        {ItemClassKind::Contact, "IPM.Contact", 0x60040019},
        {ItemClassKind::StickyNote, "IPM.StickyNote", 0x6004000A},
        {ItemClassKind::DistList, "IPM.DistList", 0x60040004},
    };
    for (const auto& [kind, messageClass, field] : cases) {
        SCOPED_TRACE(std::string(itemClassKindName(kind)) + " " + tagText(field));
        const auto item = newItem(messageClass);
        const MapiMessage before = item->message();
        EXPECT_EQ(errorOf([&] { item->setClassField(kind, field, 1); }),
                  StoreErrorCode::UnknownProperty);
        EXPECT_EQ(item->message(), before);
    }
    // The Task kind makes the field known even on "IPM.TaskX", so the text is refused for its type
    // and not as an unknown property.
    EXPECT_EQ(
        errorOf([&] {
            newItem("IPM.TaskX")->setClassField(ItemClassKind::Task, 0x60040011, "not a time");
        }),
        StoreErrorCode::TypeMismatch);
}

// A failure planted for the class fields applies to both calls, one count for the two.
TEST_F(ClassFieldsTest, PlantedFailuresCountBothCalls) {
    // The count runs over both forms: the class-based write of 1 is the first call and succeeds,
    // and the kind-based write of 2 is the second and fails.
    session.log().failNth("item.setClassField", 2);
    const auto item = newItem("IPM.Task");
    item->setClassField(0x60040022, 1);
    EXPECT_EQ(errorOf([&] { item->setClassField(ItemClassKind::Task, 0x60040022, 2); }),
              StoreErrorCode::Injected);
    // The stored value is still 1, so the failed call did not overwrite it.
    EXPECT_EQ(*getTarget(item->message(), namedTarget(PSETID_Task, 0x8101, PT_LONG)), PropValue{1});
}

}  // namespace
}  // namespace velmarq::store::test
