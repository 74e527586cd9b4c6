// The runner of property-map tables: each value rule, each kind of target, conditions, and rows
// of one group failing together while the rows around them go in.
#include <gtest/gtest.h>

#include "engine/write/property_rows.h"
#include "store/model/guid.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

struct Record {
    std::optional<std::string> text;
    std::int32_t plain = 0;
    std::optional<std::int32_t> kept;
    std::optional<pst::RawValue> raw;
    std::optional<pst::RawValue> strings;
};
using Row = PropertyRow<Record>;

const std::array<Row, 9>& rows() {
    static const std::array<Row, 9> table{{
        {"text", nullptr, FromText(&Record::text),
         NamedLid(store::PSETID_Common, 0x8001, store::PT_UNICODE)},
        {"plain", nullptr, FromInteger(&Record::plain, 1),
         FixedTag(store::makeTag(0x6601, store::PT_LONG))},
        {"kept", nullptr, FromClamp(&Record::kept, 0, 4),
         NamedLid(store::PSETID_Appointment, 0x8205, store::PT_LONG)},
        // One group: a failure of either skips both.
        {"instant", nullptr, FromInstant(&Record::raw),
         FixedTag(store::makeTag(0x6602, store::PT_SYSTIME)), 1},
        {"bytes", nullptr, FromBytes(&Record::raw),
         FixedTag(store::makeTag(0x6603, store::PT_BINARY)), 1},
        {"constant when plain is 2", [](const Record& r) { return r.plain == 2; },
         FromConstant<Record>(1), Typed(store::ItemProperty::ReminderSet)},
        {"strings", nullptr, FromStrings(&Record::strings, 2),
         NamedString(store::PS_PUBLIC_STRINGS, "Keywords", store::PT_MV_UNICODE)},
        {"due", nullptr, FromInstant(&Record::raw),
         ClassField(store::ItemClassKind::Task, 0x60040011)},
        {"never", [](const Record&) { return false; }, FromConstant<Record>(5),
         FixedTag(store::makeTag(0x6604, store::PT_LONG))},
    }};
    return table;
}

struct Ran {
    ItemSaveResult result;
    store::MapiMessage message;
};

template <class R>
Ran runTable(const R& record, std::span<const PropertyRow<R>> table,
             std::string_view failOperation = {}, std::size_t nth = 0) {
    WriterFixture f;
    const pst::DecodedItem item = MailItemBuilder().kind(pst::ITEM_KIND_TASK).build();
    ItemWrite write{.writing = f.writing,
                    .item = item,
                    .handle = f.handle,
                    .kind = pst::ITEM_KIND_TASK,
                    .stagedUnder = std::nullopt};
    write.target = f.inbox.addItem("IPM.Task");
    if (!failOperation.empty())
        f.session.log().failNth(failOperation, nth);
    RunPropertyRows<R>(write, record, table);
    write.target->save();
    return {write.result(), f.message()};
}

Ran run(const Record& record, std::string_view failOperation = {}, std::size_t nth = 0) {
    return runTable<Record>(record, rows(), failOperation, nth);
}

Record full() {
    Record r;
    r.text = "hello";
    r.plain = 2;
    r.kept = 0;
    r.raw = pst::RawValue(std::vector<std::uint8_t>{0, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01});
    r.strings = pst::RawValue(MultiValueUtf16({"a", "b"}));
    return r;
}

TEST(PropertyRows, EachRuleAndTarget) {
    const Ran ran = run(full());
    EXPECT_EQ(ran.result.status, ItemSaveStatus::Written);
    const store::MapiMessage& m = ran.message;
    const auto* text = NamedOf(m, store::NamedPropKey::lid(store::PSETID_Common, 0x8001));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, store::PT_UNICODE);
    EXPECT_EQ(IntOf(m.props, 0x6601), 2);
    const auto* kept = NamedOf(m, store::NamedPropKey::lid(store::PSETID_Appointment, 0x8205));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(store::describeValue(kept->value), "i32 0");
    EXPECT_EQ(TimeOf(m.props, 0x6602), 0x019DB1DED53E8000u);
    EXPECT_TRUE(m.props.has(store::makeTag(0x6603, store::PT_BINARY)));
    const auto* reminder = NamedOf(m, store::NamedPropKey::lid(store::PSETID_Common, 0x8503));
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(store::describeValue(reminder->value), "bool true");
    const auto* keywords =
        NamedOf(m, store::NamedPropKey::string(store::PS_PUBLIC_STRINGS, "Keywords"));
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->type, store::PT_MV_UNICODE);
    EXPECT_EQ(store::describeValue(keywords->value), "mv-text [\"a\", \"b\"]");
    // The task's due date lands where the task table puts it.
    const auto* due = NamedOf(m, store::NamedPropKey::lid(store::PSETID_Task, 0x8105));
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->type, store::PT_SYSTIME);
    EXPECT_FALSE(m.props.has(store::makeTag(0x6604, store::PT_LONG)));
}

TEST(PropertyRows, AbsentValuesAndFailedConditionsWriteNothing) {
    Record r;
    r.plain = 0;
    r.kept = 9;                                                   // clamped
    r.strings = pst::RawValue(MultiValueUtf16({"a", "b", "c"}));  // above the limit
    const Ran ran = run(r);
    EXPECT_EQ(ran.result.status, ItemSaveStatus::Written);
    const store::MapiMessage& m = ran.message;
    EXPECT_EQ(m.props.get(store::makeTag(0x6601, store::PT_LONG)), nullptr);
    EXPECT_EQ(NamedOf(m, store::NamedPropKey::lid(store::PSETID_Common, 0x8001)), nullptr);
    EXPECT_EQ(NamedOf(m, store::NamedPropKey::lid(store::PSETID_Common, 0x8503)), nullptr);
    EXPECT_EQ(NamedOf(m, store::NamedPropKey::string(store::PS_PUBLIC_STRINGS, "Keywords")),
              nullptr);
    const auto* kept = NamedOf(m, store::NamedPropKey::lid(store::PSETID_Appointment, 0x8205));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(store::describeValue(kept->value), "i32 4");
}

TEST(PropertyRows, AGroupFailsAsOneAndOtherRowsGoOn) {
    // setField calls: text, plain, kept, instant, bytes, strings. Failing the instant takes the
    // bytes with it; failing the row after the group skips that row only.
    const Ran group = run(full(), "item.setField", 4);
    EXPECT_EQ(group.result.status, ItemSaveStatus::WrittenInPart);
    EXPECT_EQ(group.result.leftOut.size(), 1u);
    EXPECT_FALSE(group.message.props.has(store::makeTag(0x6602, store::PT_SYSTIME)));
    EXPECT_FALSE(group.message.props.has(store::makeTag(0x6603, store::PT_BINARY)));
    EXPECT_EQ(IntOf(group.message.props, 0x6601), 2);
    EXPECT_NE(
        NamedOf(group.message, store::NamedPropKey::string(store::PS_PUBLIC_STRINGS, "Keywords")),
        nullptr);

    const Ran alone = run(full(), "item.setField", 3);
    EXPECT_EQ(alone.result.leftOut.size(), 1u);
    EXPECT_EQ(NamedOf(alone.message, store::NamedPropKey::lid(store::PSETID_Appointment, 0x8205)),
              nullptr);
    EXPECT_TRUE(alone.message.props.has(store::makeTag(0x6602, store::PT_SYSTIME)));
    EXPECT_TRUE(alone.message.props.has(store::makeTag(0x6603, store::PT_BINARY)));
}

// Multi-valued strings: only a value whose count and offset table fit, only the entries taken.
TEST(PropertyRows, TakenStrings) {
    WriterFixture f;
    const pst::DecodedItem item = MailItemBuilder().build();
    const ItemWrite write{
        .writing = f.writing, .item = item, .handle = f.handle, .kind = 0, .stagedUnder = {}};
    const auto words = [](std::vector<std::uint32_t> header, std::string tail) {
        std::vector<std::uint8_t> bytes;
        for (const std::uint32_t word : header)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    using Strings = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> value;
        std::uint32_t limit;
        Strings expected;
    };
    const Case cases[] = {
        {"two", MultiValueUtf16({"ab", "c"}), 2, std::vector<std::string>{"ab", "c"}},
        {"over the limit", MultiValueUtf16({"ab", "c"}), 1, std::nullopt},
        {"table fills the value", words({1, 8}, ""), 5, std::nullopt},
        {"count zero", words({0}, "a\0"), 5, std::nullopt},
        {"too short", {1, 0}, 5, std::nullopt},
        {"offsets outside", words({3, 16, 18, 900}, std::string("a\0b\0", 4)), 5,
         std::vector<std::string>{"a"}},
        {"offset into the table", words({2, 4, 12}, std::string("b\0", 2)), 5,
         std::vector<std::string>{"b"}},
        {"none taken", words({2, 12, 12}, ""), 5, std::nullopt},
        {"empty entry dropped, no padding", words({3, 16, 16, 18}, std::string("x\0y\0", 4)), 5,
         std::vector<std::string>{"x", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakenStrings(write, c.value, c.limit), c.expected) << c.name;

    // An ANSI file's entries are 8-bit text of its code page.
    WriterFixture ansi(WriterRules{.ansiSource = true});
    const ItemWrite ansiWrite{
        .writing = ansi.writing, .item = item, .handle = ansi.handle, .kind = 0, .stagedUnder = {}};
    EXPECT_EQ(TakenStrings(ansiWrite, words({2, 12, 17}, std::string("caf\xE9\0Ol\xE1\0", 10)), 5),
              (std::vector<std::string>{"caf\u00E9", "Ol\u00E1"}));
}

// A value computed from the record, and a row that goes in only when the one before it did.
struct Pair {
    std::optional<std::string> first;
    std::int32_t second = 0;
};

const std::array<PropertyRow<Pair>, 2>& pairRows() {
    static const std::array<PropertyRow<Pair>, 2> table{{
        {"first", nullptr, FromComputed<Pair>([](const ItemWrite&, const Pair& p) {
             return p.first ? std::optional<store::PropValue>(*p.first + "!") : std::nullopt;
         }),
         FixedTag(store::makeTag(0x6605, store::PT_UNICODE))},
        {"second", nullptr, FromComputed<Pair>([](const ItemWrite&, const Pair& p) {
             return std::optional<store::PropValue>(p.second);
         }),
         FixedTag(store::makeTag(0x6606, store::PT_LONG)), 0, true},
    }};
    return table;
}

TEST(PropertyRows, ComputedValuesAndARowAfterThePrevious) {
    const Ran both = runTable<Pair>({.first = "a", .second = 0}, pairRows());
    EXPECT_EQ(both.result.status, ItemSaveStatus::Written);
    EXPECT_EQ(TextOf(both.message.props, 0x6605), "a!");
    EXPECT_EQ(IntOf(both.message.props, 0x6606), 0);

    const Ran none = runTable<Pair>({.first = std::nullopt, .second = 3}, pairRows());
    EXPECT_EQ(none.result.status, ItemSaveStatus::Written);
    EXPECT_FALSE(TextOf(none.message.props, 0x6605));
    EXPECT_FALSE(IntOf(none.message.props, 0x6606));

    // The first row's put fails on its own: the second does not go in either.
    const Ran failed = runTable<Pair>({.first = "a", .second = 3}, pairRows(), "item.setField", 1);
    EXPECT_EQ(failed.result.leftOut.size(), 1u);
    EXPECT_FALSE(TextOf(failed.message.props, 0x6605));
    EXPECT_FALSE(IntOf(failed.message.props, 0x6606));
}

}  // namespace
}  // namespace velmarq::engine::test
