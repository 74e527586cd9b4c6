#include "store/model/class_fields.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/store/model/fake_store.h"

namespace velmarq::store::test {
namespace {

using ClassFieldsTest = FakeStoreTest;

struct FieldCase {
    const char* messageClass;
    std::uint32_t field;
    PropValue given;
    PropertyTarget target;
    PropValue stored;
};

// One number, four meanings: the item's class picks the table.
TEST_F(ClassFieldsTest, DispatchByItemClass) {
    const FileTime birthday = FileTime::fromUtc(1950, 6, 1);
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
    for (const auto& c : cases) {
        const auto item = newItem(c.messageClass);
        item->setClassField(c.field, c.given);
        const PropValue* stored = getTarget(item->message(), c.target);
        ASSERT_NE(stored, nullptr) << c.messageClass << " " << tagText(c.field);
        EXPECT_EQ(*stored, c.stored) << c.messageClass << " " << tagText(c.field);
    }
}

TEST_F(ClassFieldsTest, FieldsOutsideTheClassTableAreRefused) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"IPM.Contact", 0x60040019},  // a task's field
        {"IPM.Task", 0x6004004B},     // a contact's field
        {"IPM.StickyNote", 0x6004000A}, {"IPM.Note", 0x60040000}, {"IPM.Appointment", 0x60040002},
        {"IPM.Contacts", 0x60040004},  // not a subclass of IPM.Contact
    };
    for (const auto& [messageClass, field] : cases) {
        const auto item = newItem(messageClass);
        const MapiMessage before = item->message();
        EXPECT_EQ(errorOf([&] { item->setClassField(field, 1); }), StoreErrorCode::UnknownProperty)
            << messageClass << " " << tagText(field);
        EXPECT_EQ(item->message(), before);
    }
    EXPECT_EQ(errorOf([&] { newItem("IPM.Contact")->setClassField(0x60040004, 7); }),
              StoreErrorCode::TypeMismatch);
}

}  // namespace
}  // namespace velmarq::store::test
