// The distribution-list preview: the heading, one block of lines per member of either member
// list, up to seven "name : address" detail lines, and the row filed among the contacts.
#include <gtest/gtest.h>

#include "engine/preview/dist_list_preview.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/special_items.h"

namespace velmarq::engine::test {
namespace {

// The tests compare the handle with the one in the row that was sent, so it must keep values that
// a default-made handle would not have.
const PlacedItem kPlaced{{4, 0x200044, 2}, false};

// One list through the preview, with what it sent.
struct Listed {
    // The preview runs once, while the object is being built; a test then only reads what was
    // returned, sent and counted.
    explicit Listed(const pst::DecodedItem& item)
        : fields(BuildDistListPreview(item, kPlaced, sink, counters)) {}
    RecordingSink sink;
    JobCounters counters;
    // Must stay declared after sink and counters: members are initialised in declaration order,
    // and this initialiser hands both of them to the builder.
    ContactsDetailsData fields;
};

// Copies every slot, the empty ones too, so that a comparison also proves the unused slots were
// left blank.
std::vector<std::string> details(const ContactsDetailsData& fields) {
    return {fields.strDetails.begin(), fields.strDetails.end()};
}

std::vector<pst::OneOffMember> numbered(int count, const std::string& prefix) {
    std::vector<pst::OneOffMember> members;
    for (int i = 1; i <= count; ++i)
        members.push_back(Member(prefix + std::to_string(i),
                                 prefix + std::to_string(i) + "@example.org", "SMTP"));
    return members;
}

// Dereferences all three texts, so the member must have each of them. A member lacking one, like
// Bob below, needs its lines written out by hand.
std::string linesOf(const pst::OneOffMember& m) {
    return "  Name : " + *m.pszDisplayName + "\r\n  Email Address : " + *m.pszEmailAddress +
           "\r\n  Method : " + *m.pszAddressType + "\r\n";
}

TEST(DistListPreview, HeadingThenEachMembersLines) {
    // Bob has no address: he keeps his name and method lines, but gets no address line and takes
    // no detail slot.
    const Listed l(DistList(
        "Team", {Member("Ann Lee", "ann@example.org", "SMTP"), Member("Bob", std::nullopt, "EX")}));
    const std::string text =
        " Distribution List Name : Team\r\n\r\n"
        "  Name : Ann Lee\r\n  Email Address : ann@example.org\r\n  Method : SMTP\r\n"
        "  Name : Bob\r\n  Method : EX\r\n";
    EXPECT_EQ(l.fields.strSecondLine, text);
    EXPECT_EQ(l.fields.strName, "Team");
    EXPECT_EQ(l.fields.bIsDistList, 1);
    EXPECT_EQ(details(l.fields),
              (std::vector<std::string>{"Ann Lee : ann@example.org", "", "", "", "", "", ""}));

    // The order matters here: the item is announced first, then its row is sent.
    EXPECT_EQ(l.sink.trace, (std::vector<std::string>{"item 14 Team", "row 14"}));
    // Asserted rather than expected, because the next line indexes the vector and would read past
    // its end if nothing had been sent.
    ASSERT_EQ(l.sink.specialRows.size(), 1u);
    const SpecialItemRowRecord& row = l.sink.specialRows[0];
    EXPECT_EQ(row.item, kPlaced.handle);
    EXPECT_EQ(row.strItemText, text);
    ASSERT_TRUE(std::holds_alternative<ContactsDetailsData>(row.fields));
    EXPECT_EQ(std::get<ContactsDetailsData>(row.fields).bIsDistList, 1);
    EXPECT_EQ(std::get<ContactsDetailsData>(row.fields).strDetails[0], "Ann Lee : ann@example.org");
    // A distribution list counts as one contact, however many members it has, and sends one
    // counter message.
    EXPECT_EQ(l.counters.contacts.load(), 1u);
    EXPECT_EQ(l.sink.counterMessages, 1u);
}

TEST(DistListPreview, NineMembersFillSevenSlotsAndAllAreListed) {
    const auto members = numbered(9, "m");
    const Listed l(DistList("Nine", members));
    std::string text = " Distribution List Name : Nine\r\n\r\n";
    for (const auto& m : members)
        text += linesOf(m);
    EXPECT_EQ(l.fields.strSecondLine, text);
    // m1 to m7 take the seven slots in order; m8 and m9 appear only in the text compared above.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(l.fields.strDetails[i],
                  "m" + std::to_string(i + 1) + " : m" + std::to_string(i + 1) + "@example.org");
}

TEST(DistListPreview, EightBitMembersAloneAreListedTheSameWay) {
    const auto members = numbered(2, "a");
    // The empty braces are the first member list, so everything shown here comes from the second
    // one.
    const Listed l(DistList("Old", {}, members));
    EXPECT_EQ(l.fields.strSecondLine,
              " Distribution List Name : Old\r\n\r\n" + linesOf(members[0]) + linesOf(members[1]));
    EXPECT_EQ(details(l.fields),
              (std::vector<std::string>{"a1 : a1@example.org", "a2 : a2@example.org", "", "", "",
                                        "", ""}));
}

// Entries of both forms in one list: none is lost, the UTF-16 ones come first.
TEST(DistListPreview, MembersOfBothListsAreShown) {
    const auto wide = numbered(1, "w");
    const auto ansi = numbered(1, "a");
    const Listed l(DistList("Mixed", wide, ansi));
    EXPECT_EQ(l.fields.strSecondLine,
              " Distribution List Name : Mixed\r\n\r\n" + linesOf(wide[0]) + linesOf(ansi[0]));
    // The two lists share one run of slots: the second list carries on at slot 1, where the first
    // one stopped.
    EXPECT_EQ(l.fields.strDetails[0], "w1 : w1@example.org");
    EXPECT_EQ(l.fields.strDetails[1], "a1 : a1@example.org");
}

TEST(DistListPreview, EmptyStringsGiveNoLineAndNoSlot) {
    // The name and type are present but empty, unlike a missing text. Only the address gives a
    // line, and without a subject there is no heading either. The slot stays blank although there
    // is an address, since the name is empty.
    const Listed l(DistList(std::nullopt, {Member("", "x@example.org", "")}));
    EXPECT_EQ(l.fields.strSecondLine, "  Email Address : x@example.org\r\n");
    EXPECT_EQ(l.fields.strDetails[0], "");
}

TEST(DistListPreview, WithoutSubjectNoNameAndNoSubject) {
    const Listed l(DistList(std::nullopt, numbered(1, "m")));
    EXPECT_EQ(l.fields.strName, "");
    EXPECT_EQ(l.fields.bIsDistList, 1);  // marked even without a message record
    // The member's lines are enough for the item to be sent. Its subject stays absent instead of
    // becoming an empty text.
    ASSERT_EQ(l.sink.items.size(), 1u);
    EXPECT_FALSE(l.sink.items[0].subject.has_value());
    EXPECT_EQ(l.sink.items[0].kind, pst::ITEM_KIND_DIST_LIST);
    EXPECT_EQ(l.sink.specialRows.size(), 1u);
}

TEST(DistListPreview, NothingToShowSendsNothing) {
    const Listed l(DistList(std::nullopt, {}));
    EXPECT_TRUE(l.sink.trace.empty());
    EXPECT_EQ(l.counters.contacts.load(), 0u);
    // The returned record is marked as a distribution list even when nothing is sent or counted,
    // so the mark alone does not mean that a row exists.
    EXPECT_EQ(l.fields.bIsDistList, 1);
}

// Both scans' listings list distribution lists: their rules make no difference to them.
TEST(DistListPreview, ListedWhateverTheScan) {
    // Sink and counters are made anew in each pass, so every count of 1 below belongs to a single
    // setting of the flag.
    for (bool advance : {false, true}) {
        RecordingSink sink;
        JobCounters counters;
        ListItem(DistList("L", numbered(1, "m")), kPlaced,
                 {.subjectFallsBackToTopic = !advance,
                  .taskContactLines = TaskContactLinesFor(false, advance)},
                 sink, counters);
        EXPECT_EQ(sink.specialRows.size(), 1u);
        EXPECT_EQ(counters.contacts.load(), 1u);
        // The other tests call the preview builder directly; this one goes through ListItem and so
        // can check its count of listed items too.
        EXPECT_EQ(counters.itemsListed.load(), 1u);
    }
}

}  // namespace
}  // namespace velmarq::engine::test
