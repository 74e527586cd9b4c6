#include "store/model/class_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/model/item_properties.h"
#include "store/model/prop_value.h"

namespace velmarq::store {
namespace {

TEST(ClassFields, KindOfMessageClass) {
    const std::pair<const char*, ItemClassKind> cases[] = {
        {"IPM.Contact", ItemClassKind::Contact},
        {"IPM.Contact.Vendor", ItemClassKind::Contact},
        {"IPM.DISTLIST", ItemClassKind::DistList},
        {"IPM.StickyNote", ItemClassKind::StickyNote},
        {"IPM.Task", ItemClassKind::Task},
        {"IPM.TaskRequest.Accept", ItemClassKind::Task},
        {"IPM.Taskforce", ItemClassKind::Other},
        {"IPM.Note", ItemClassKind::Other},
        {"", ItemClassKind::Other},
    };
    for (const auto& [messageClass, kind] : cases)
        EXPECT_EQ(itemClassKind(messageClass), kind) << messageClass;
}

// The tables hold exactly the fields the writers put, once each, each with a typed target.
TEST(ClassFields, TablesCoverTheWritersFieldsOnce) {
    const std::set<std::uint32_t> contact{
        0x60040002, 0x60040004, 0x60040006, 0x60040008, 0x6004000A, 0x6004000C, 0x6004000E,
        0x60040010, 0x60040012, 0x60040014, 0x60040016, 0x60040018, 0x6004001A, 0x6004001C,
        0x6004001E, 0x60040022, 0x6004002B, 0x6004002D, 0x6004002F, 0x60040031, 0x60040033,
        0x60040035, 0x60040037, 0x6004003B, 0x6004003D, 0x6004003F, 0x60040043, 0x60040045,
        0x60040047, 0x6004004B, 0x6004004D, 0x6004004F, 0x60040051, 0x60040054, 0x60040056,
        0x60040059, 0x6004005B, 0x6004005D, 0x6004005F, 0x60040061, 0x60040063, 0x60040065,
        0x60040067, 0x60040069, 0x6004006B, 0x6004006D, 0x6004006F, 0x60040071, 0x60040073,
        0x60040075, 0x60040077, 0x6004007B, 0x60040083, 0x60040086, 0x60040094, 0x60040096,
        0x60040098, 0x6004009E, 0x600400A0, 0x600400A2, 0x600400A4, 0x600400A6, 0x600400A8,
        0x600400AA, 0x600400AC, 0x600400AE, 0x600400B0, 0x600400B2, 0x600400B4, 0x600400B6,
        0x600400B8, 0x600400BA, 0x600400BC, 0x600400BE, 0x600400C0, 0x600400C4, 0x600400C6,
        0x600400C8, 0x600400CA, 0x600400CC, 0x600400CE, 0x600400D0, 0x600400D2, 0x600400D4,
        0x600400DA, 0x600400E3};
    const std::set<std::uint32_t> task{0x60040000, 0x60040004, 0x6004000A, 0x60040011, 0x60040016,
                                       0x60040019, 0x60040020, 0x60040022, 0x60040028, 0x6004002A};
    const std::set<std::uint32_t> note{0x60040000, 0x60040002, 0x60040004, 0x60040006, 0x60040008};
    const std::set<std::uint32_t> list{0x60040002};
    const std::pair<ItemClassKind, const std::set<std::uint32_t>*> tables[] = {
        {ItemClassKind::Contact, &contact},
        {ItemClassKind::Task, &task},
        {ItemClassKind::StickyNote, &note},
        {ItemClassKind::DistList, &list},
    };
    for (const auto& [kind, expected] : tables) {
        std::set<std::uint32_t> fields;
        std::set<std::string> names;
        for (const auto& row : classFieldRows(kind)) {
            EXPECT_TRUE(fields.insert(row.field).second) << "twice: " << tagText(row.field);
            EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
            EXPECT_TRUE(row.target.exists()) << row.name;
        }
        EXPECT_EQ(fields, *expected) << itemClassKindName(kind);
    }
    EXPECT_TRUE(classFieldRows(ItemClassKind::Other).empty());
}

TEST(ItemProperties, OneRowPerPropertyWithATargetUnlessIgnored) {
    std::set<std::string> names;
    for (const auto& row : itemPropertyRows()) {
        EXPECT_EQ(&itemPropertyRow(row.property), &row);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(row.target.exists(), row.rule != PropertyRule::Ignored) << row.name;
    }
    EXPECT_EQ(ruledRowForTag(0x0037001E)->property, ItemProperty::Subject);
    EXPECT_EQ(ruledRowForTag(0x1013001E)->property, ItemProperty::HTMLBody);
    EXPECT_EQ(ruledRowForTag(0x0E02001F)->property, ItemProperty::BCC);
    EXPECT_EQ(ruledRowForTag(0x3FDE0003)->property, ItemProperty::InternetCodepage);
    EXPECT_EQ(ruledRowForTag(0x1000001F), nullptr) << "Body puts are plain";
    EXPECT_EQ(ruledRowForTag(0x00170003), nullptr);
}

}  // namespace
}  // namespace velmarq::store
