// Distribution lists: every one-off member of both entry lists, the list's name, the private
// marking as one group, and the bodies by the rule every kind follows.
#include <gtest/gtest.h>

#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/rtf_writer.h"

namespace velmarq::engine::test {
namespace {

using Members = std::vector<std::vector<std::string>>;

// Takes the parts in the order in which the store call logs them (name, address, type), so members
// and expected rows read alike.
pst::OneOffMember Member(std::optional<std::string> name, std::optional<std::string> address,
                         std::optional<std::string> type) {
    // The record itself has the type before the address, hence the changed order.
    return {std::move(name), std::move(type), std::move(address)};
}

// Sets the kind and nothing else. NoSubjectNoName relies on there being no subject unless a test
// adds one.
MailItemBuilder List() {
    MailItemBuilder b;
    b.kind(pst::ITEM_KIND_DIST_LIST);
    return b;
}

// Collects the arguments of each successful call in call order. The log also keeps refused calls,
// and without the check a refused member would look added.
Members MembersAdded(const store::fake::CallLog& log) {
    Members out;
    for (const auto& call : log.callsOf("item.addDistListMember"))
        if (!call.failed)
            out.push_back(call.args);
    return out;
}

TEST(DistListWriter, MembersOfBothListsUtf16First) {
    struct Case {
        const char* name;
        std::vector<pst::OneOffMember> wide, ansi;
        Members expected;
    };
    // The expected rows also fix the order, with the UTF-16 list before the 8-bit one. A member
    // without an address type is still added, and its type is logged as an empty string.
    const Case cases[] = {
        {"UTF-16 only",
         {Member("Ann", "ann@x.org", "SMTP"), Member("Бор", "bor@x.ru", "SMTP")},
         {},
         {{"Ann", "ann@x.org", "SMTP"}, {"Бор", "bor@x.ru", "SMTP"}}},
        {"8-bit, one without an address type",
         {},
         {Member("Cid", "cid@x.org", "SMTP"), Member("Dee", "dee@x.org", std::nullopt)},
         {{"Cid", "cid@x.org", "SMTP"}, {"Dee", "dee@x.org", ""}}},
        {"both lists",
         {Member("Ann", "ann@x.org", "SMTP")},
         {Member("Cid", "cid@x.org", "SMTP")},
         {{"Ann", "ann@x.org", "SMTP"}, {"Cid", "cid@x.org", "SMTP"}}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, since the log and the sink gather what is written and the
        // checks below expect one item only.
        WriterFixture f;
        pst::DecodedItem item = List().subject("Team").build();
        item.pOneOffMembers = std::make_unique<pst::OneOffMemberList>();
        item.pOneOffMembers->wideMembers = c.wide;
        item.pOneOffMembers->ansiMembers = c.ansi;
        EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << c.name;
        EXPECT_EQ(MembersAdded(f.session.log()), c.expected) << c.name;
        ASSERT_EQ(f.sink.items.size(), 1u);
        EXPECT_EQ(f.sink.items[0].kind, pst::ITEM_KIND_DIST_LIST);
        EXPECT_EQ(f.sink.items[0].subject, "Team");
    }
}

// A refused member costs only itself: the loop over the members goes on, and the list is saved and
// counted once as written in part.
TEST(DistListWriter, AMemberTheStoreRefusesIsSkipped) {
    WriterFixture f;
    pst::DecodedItem item = List().subject("Team").build();
    item.pOneOffMembers = std::make_unique<pst::OneOffMemberList>();
    item.pOneOffMembers->wideMembers = {Member("A", "a@x.org", "SMTP"),
                                        Member("B", "b@x.org", "SMTP"),
                                        Member("C", "c@x.org", "SMTP")};
    // Calls are counted from one, so this refuses "B" and lets "A" and "C" through.
    f.session.log().failNth("item.addDistListMember", 2);
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    EXPECT_EQ(MembersAdded(f.session.log()),
              (Members{{"A", "a@x.org", "SMTP"}, {"C", "c@x.org", "SMTP"}}));
    EXPECT_EQ(f.counts.writtenInPart, 1u);
}

TEST(DistListWriter, NameAndBodies) {
    // HTML in windows-1251 with an RTF body and a plain body: HTML and plain kept, no RTF.
    WriterFixture f;
    const pst::DecodedItem item =
        List()
            .subject("Команда")
            .body("plain")
            .html("<meta charset=windows-1251><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>")
            .compressedRtf(velmarq::test::UncompressedRtfValue("{\\rtf1\\ansi a body long enough}"))
            .build();
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << f.session.log().text();
    const store::MapiMessage& m = f.message();
    EXPECT_EQ(TextOf(m.props, 0x0037), "Команда");
    EXPECT_EQ(TextOf(m.props, 0x1000), "plain");
    // HTML and RTF are looked up as binary properties: the HTML has to be there, and the RTF must
    // be absent even though the item had one.
    EXPECT_TRUE(m.props.has(store::makeTag(0x1013, store::PT_BINARY)));
    EXPECT_FALSE(m.props.has(store::makeTag(0x1009, store::PT_BINARY)));
    // The code page put is the one the HTML names in its meta tag, and it is put exactly once.
    EXPECT_EQ(PutsOf(f.session.log(), "InternetCodepage"), std::vector<std::string>{"i32 1251"});
}

TEST(DistListWriter, NoSubjectNoName) {
    WriterFixture f;
    EXPECT_EQ(f.write(List().body("b").build()).status, ItemSaveStatus::Written);
    // Without a subject no class field is put at all, and the sink sees a missing subject, not an
    // empty one.
    EXPECT_EQ(f.session.log().countOf("item.setClassField"), 0u);
    ASSERT_EQ(f.sink.items.size(), 1u);
    EXPECT_FALSE(f.sink.items[0].subject.has_value());
}

// Runs the same item twice. Undisturbed, the private flag also leads to a sensitivity of 2; with a
// failure inside the group the sensitivity stays away and the item is written in part.
TEST(DistListWriter, ThePrivateMarkingIsOneGroup) {
    for (const bool failing : {false, true}) {
        WriterFixture f;
        pst::DecodedItem item = List().subject("Team").build();
        item.pAppointment = std::make_unique<pst::AppointmentRecord>();
        item.pAppointment->nPrivate = 1;
        // The number counts all item.setField calls of the write, so one put comes before the
        // group. A new put ahead of the group would shift the failure to another field and call
        // for a new number.
        if (failing)  // the second put of the group
            f.session.log().failNth("item.setField", 3);
        const ItemSaveResult result = f.write(item);
        const store::MapiMessage& m = f.message();
        // A failure ends the group: the sensitivity after it is not put.
        EXPECT_EQ(IntOf(m.props, 0x0036), failing ? std::nullopt : std::optional<std::int32_t>(2));
        EXPECT_EQ(result.status, failing ? ItemSaveStatus::WrittenInPart : ItemSaveStatus::Written);
    }
}

}  // namespace
}  // namespace velmarq::engine::test
