// The mail writer against the recording fake: what the saved message holds for each kind of
// decoded mail, and what the writer reports.
#include <gtest/gtest.h>

#include <functional>

#include "engine/write/mail_writer.h"
#include "store/model/message_text.h"
#include "store/model/prop_tags.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/rtf_writer.h"

namespace velmarq::engine::test {
namespace {

using store::RecipientType;

// Both times lie well away from the turn of a year, so the row checks that look for "2023" and
// "1955" hold in any time zone.
constexpr std::int64_t kSubmitSeconds = 1'700'000'000;  // 2023-11-14
constexpr std::int64_t k1955Seconds = -460'000'000;     // 1955-06-01

// Builds an index that starts with the upper six bytes of a file time, highest byte first: the
// shift goes 56, 48, 40, 32, 24, 16. The lower two bytes of the time are not stored, so a reader
// gets it back with 16 zero bits at the end.
std::vector<std::uint8_t> conversationIndexOf(std::uint64_t fileTime, std::size_t size) {
    // The filler is not zero, so a reader that took more than six bytes for the time would get a
    // different value.
    std::vector<std::uint8_t> index(size, 0x5A);
    // The second bound lets an index be shorter than the time: with size 3 just the first three
    // bytes are filled.
    for (std::size_t i = 0; i < 6 && i < size; ++i)
        index[i] = static_cast<std::uint8_t>(fileTime >> (56 - 8 * i));
    return index;
}

// The start of the text in kWholeRtf, with the paragraph break turned into a space and cut in the
// second line. It differs from the full text, so a check can tell which of the two was used.
constexpr const char* kPreview = "Line one Line";
const std::vector<std::uint8_t> kWholeRtf =
    velmarq::test::UncompressedRtfValue("{\\rtf1\\ansi Line one\\par Line two, the last}");
// "{\rtf1 short}": 13 characters, too short to be a body.
const std::vector<std::uint8_t> kShortRtf = velmarq::test::UncompressedRtfValue("{\\rtf1 short}");

// The item with the preview as the body that stands in for one it does not store.
pst::DecodedItem standInBeside(MailItemBuilder& builder) {
    pst::DecodedItem item = builder.body(kPreview).build();
    item.pMessage->bBodyIsFallback = true;
    return item;
}
// A temporary cannot bind to the overload above, so this one accepts it. Inside, the parameter has
// a name and counts as an lvalue, so the call goes to the other overload and does not recurse.
pst::DecodedItem standInBeside(MailItemBuilder&& builder) {
    return standInBeside(builder);
}

struct MailCase {
    std::string name;
    // Builds a new item when the test runs; the shared table holds no decoded items itself.
    std::function<pst::DecodedItem()> item;
    // Runs after the checks common to all cases. It gets the fixture as well as the message
    // because some cases look at the reported row or the call log.
    std::function<void(const WriterFixture&, const store::MapiMessage&)> check;
    // Default rules unless the case ends with its own, as those with advanceRules do.
    WriterRules rules{};
};

// One recipient row in comparable form, so a whole list can be checked with one comparison, order
// included.
struct RecipientSeen {
    std::string name, address, type;
    std::int32_t kind;
    bool operator==(const RecipientSeen&) const = default;
};

std::vector<RecipientSeen> recipientsOf(const store::MapiMessage& message) {
    std::vector<RecipientSeen> seen;
    // A missing text shows up as an empty string and a missing type as -1, so a gap in a row
    // appears as a difference instead of throwing.
    for (const store::PropertyMap& row : message.recipients)
        seen.push_back({TextOf(row, 0x3001).value_or(""), TextOf(row, 0x3003).value_or(""),
                        TextOf(row, 0x3002).value_or(""), IntOf(row, 0x0C15).value_or(-1)});
    return seen;
}

const std::vector<MailCase>& mailCases() {
    // Built once, on the first call, and then handed out by reference.
    static const std::vector<MailCase> cases = {
        {"EmptyClassIsIpmNote",
         [] { return MailItemBuilder().messageClass("").subject("s").build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // An empty class is treated like none and replaced by the default.
             EXPECT_EQ(TextOf(m.props, 0x001A), "IPM.Note");
         }},
        // A value the item holds is kept whatever its class: a forwarded or resent note keeps
        // the report and original values it was stored with.
        {"IpmNoteKeepsItsStoredReportValues",
         [] {
             return MailItemBuilder()
                 .reportTime(FileTimeAt(kSubmitSeconds))
                 .originalSubject("orig")
                 .build();
         },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_EQ(TextOf(m.props, 0x001A), "IPM.Note");
             EXPECT_EQ(TimeOf(m.props, 0x0032), FileTimeAt(kSubmitSeconds));
             EXPECT_EQ(TextOf(m.props, 0x0049), "orig");
         }},
        {"ReportClassInLowerCaseGetsReportProperties",
         [] {
             return MailItemBuilder()
                 .messageClass("report.ipm.note.ndr")
                 .reportTime(FileTimeAt(kSubmitSeconds))
                 .originalSubject("orig")
                 .originalDisplayTo("Ann")
                 .build();
         },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // The class is saved in the letter case it was decoded in.
             EXPECT_EQ(TextOf(m.props, 0x001A), "report.ipm.note.ndr");
             EXPECT_EQ(TimeOf(m.props, 0x0032), FileTimeAt(kSubmitSeconds));
             EXPECT_EQ(TextOf(m.props, 0x0049), "orig");
             EXPECT_EQ(TextOf(m.props, 0x0074), "Ann");
         }},
        {"UnreadWithAttachmentFlagStaysUnread",
         [] { return MailItemBuilder().messageFlags(0x10).build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // Bit 0x10 is cleared and does not pass for the read bit 0x01, so the saved flags are
             // 0 and the row shows '0'.
             EXPECT_EQ(IntOf(m.props, 0x0E07), 0);
             EXPECT_EQ(f.sink.rows.at(0).chReadState, '0');
         }},
        {"SubmitAndUnsentCleared", [] { return MailItemBuilder().messageFlags(0x9).build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // 0x9 is 0x8 plus 0x1. The first bit is dropped and the read bit stays, which leaves
             // 1.
             EXPECT_EQ(IntOf(m.props, 0x0E07), 1);
         }},
        {"OtherFlagsKept", [] { return MailItemBuilder().messageFlags(0x281).build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // 0x281 is 0x200, 0x80 and 0x1. None of these is cleared, so the value passes
             // unchanged.
             EXPECT_EQ(IntOf(m.props, 0x0E07), 0x281);
         }},
        {"ImportanceLowAndFlagStatusTwo",
         [] { return MailItemBuilder().importance(0).flagStatus(2).build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // An importance of 0 is a real value and is written, unlike one that is absent.
             EXPECT_EQ(IntOf(m.props, 0x0017), 0);
             EXPECT_EQ(IntOf(m.props, 0x1090), 2);
         }},
        {"ImportanceHighAndFlagStatusThreeAsZero",
         [] { return MailItemBuilder().importance(2).flagStatus(3).iconIndex(0x105).build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             EXPECT_EQ(IntOf(m.props, 0x0017), 2);
             // A flag status of 3 is written as 0 and not left out, while the 2 in the case before
             // is kept.
             EXPECT_EQ(IntOf(m.props, 0x1090), 0);
             EXPECT_EQ(IntOf(m.props, 0x1080), 0x105);
             EXPECT_EQ(f.sink.rows.at(0).chImportance, '2');
         }},
        {"NoImportanceNoFlagStatusNoIcon", [] { return MailItemBuilder().build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // Absent values stay absent. No default such as 0 may be written for them.
             EXPECT_FALSE(IntOf(m.props, 0x0017));
             EXPECT_FALSE(IntOf(m.props, 0x1090));
             EXPECT_FALSE(IntOf(m.props, 0x1080));
         }},
        {"ShortSenderNameWithAddress",
         [] {
             return MailItemBuilder()
                 .sentRepresentingName("IT")
                 .sentRepresentingAddress("it@x.org")
                 .build();
         },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // One name and one address fill both sender sets: 0x0042 and 0x0C1A for the name,
             // 0x0065 and 0x0C1F for the address. No address type was given, so the '@' in the
             // address leads to "SMTP" in both. A name of just two letters is still used.
             EXPECT_EQ(TextOf(m.props, 0x0042), "IT");
             EXPECT_EQ(TextOf(m.props, 0x0C1A), "IT");
             EXPECT_EQ(TextOf(m.props, 0x0065), "it@x.org");
             EXPECT_EQ(TextOf(m.props, 0x0C1F), "it@x.org");
             EXPECT_EQ(TextOf(m.props, 0x0064), "SMTP");
             EXPECT_EQ(TextOf(m.props, 0x0C1E), "SMTP");
             EXPECT_EQ(f.sink.rows.at(0).pszFrom, "IT");
         }},
        {"ExchangeSenderKeepsItsType",
         [] {
             return MailItemBuilder()
                 .sentRepresentingName("Bob")
                 .sentRepresentingAddress("/O=ORG/CN=BOB")
                 .sentRepresentingAddrType("EX")
                 .build();
         },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_EQ(TextOf(m.props, 0x0042), "Bob");
             EXPECT_EQ(TextOf(m.props, 0x0065), "/O=ORG/CN=BOB");
             // A stored type is taken over as it is, here into both sender sets.
             EXPECT_EQ(TextOf(m.props, 0x0064), "EX");
             EXPECT_EQ(TextOf(m.props, 0x0C1E), "EX");
         }},
        {"SenderAddressOnlyWithoutAtGetsNoType",
         [] { return MailItemBuilder().sentRepresentingAddress("/O=ORG/CN=X").build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // The address is not copied into the missing name. Without an '@' no type is derived
             // either, but the row still needs a sender to show and falls back to the address.
             EXPECT_FALSE(TextOf(m.props, 0x0042));
             EXPECT_EQ(TextOf(m.props, 0x0065), "/O=ORG/CN=X");
             EXPECT_FALSE(TextOf(m.props, 0x0064));
             EXPECT_EQ(f.sink.rows.at(0).pszFrom, "/O=ORG/CN=X");
         }},
        {"SenderTypeFromSenderAddrType",
         [] {
             return MailItemBuilder()
                 .sentRepresentingAddress("a@b.c")
                 .senderAddrType("X400")
                 .build();
         },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // The address has an '@' and would give "SMTP", so this shows that the stored sender
             // type is asked first.
             EXPECT_EQ(TextOf(m.props, 0x0064), "X400");
         }},
        {"RecipientRows",
         [] {
             return MailItemBuilder()
                 .displayTo("Ann; ann2@x.org")
                 .recipient("Ann", "ann@x.org", "SMTP", 1)
                 .recipient("Ann Two", "ann2@x.org", std::nullopt, 1)
                 .recipient(std::nullopt, "cc@x.org", "SMTP", 2)
                 .recipient("Other", "o@x.org", "SMTP", 4)
                 .build();
         },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // The second row has no type and gets "SMTP", as its address has an '@'. The third
             // has no name and takes its address. The row of type 4 is dropped.
             const std::vector<RecipientSeen> expected = {{"Ann", "ann@x.org", "SMTP", 1},
                                                          {"Ann Two", "ann2@x.org", "SMTP", 1},
                                                          {"cc@x.org", "cc@x.org", "SMTP", 2}};
             EXPECT_EQ(recipientsOf(m), expected);
             EXPECT_EQ(TextOf(m.props, 0x0E04), "Ann; Ann Two");
         }},
        {"OnlyARowOfTypeFourKeepsTheDisplayTo",
         [] {
             return MailItemBuilder()
                 .displayTo("Somebody")
                 .displayCc("Cc Person")
                 .recipient("Other", "o@x.org", "SMTP", 4)
                 .build();
         },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // The single row is dropped, which leaves no names to build from, so the stored
             // display texts must be kept.
             EXPECT_TRUE(m.recipients.empty());
             EXPECT_EQ(TextOf(m.props, 0x0E04), "Somebody");
             EXPECT_EQ(TextOf(m.props, 0x0E03), "Cc Person");
             EXPECT_EQ(f.sink.rows.at(0).pszTo, "Somebody");
         }},
        {"DisplayToFallsBackToReceivedByAddress",
         [] { return MailItemBuilder().receivedByAddress("me@x.org").build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // With neither a display text nor recipient rows, the address that received the mail
             // is used.
             EXPECT_EQ(TextOf(m.props, 0x0E04), "me@x.org");
         }},
        {"NoTimesWritten", [] { return MailItemBuilder().build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             EXPECT_FALSE(TimeOf(m.props, 0x0039));
             EXPECT_FALSE(TimeOf(m.props, 0x0E06));
             // Without a time the row text is empty and the row time unset, so no made-up date is
             // shown.
             EXPECT_EQ(f.sink.rows.at(0).pszText4, "");
             EXPECT_FALSE(f.sink.rows.at(0).ftTime);
         }},
        {"TimeBefore1970Written",
         [] { return MailItemBuilder().submitTime(FileTimeAt(k1955Seconds)).build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // A file time before 1970 is a valid value and must not be taken for a missing one.
             EXPECT_EQ(TimeOf(m.props, 0x0039), FileTimeAt(k1955Seconds));
             EXPECT_FALSE(TimeOf(m.props, 0x0E06));
             EXPECT_NE(f.sink.rows.at(0).pszText4.find("1955"), std::string::npos);
         }},
        {"OnlyDeliveryTimeGivesNoRowDate",
         [] { return MailItemBuilder().deliveryTime(FileTimeAt(kSubmitSeconds)).build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             EXPECT_EQ(TimeOf(m.props, 0x0E06), FileTimeAt(kSubmitSeconds));
             // The delivery time is saved but does not stand in for the date in the row.
             EXPECT_EQ(f.sink.rows.at(0).pszText4, "");
         }},
        {"ThreeByteConversationIndexGivesNoTime",
         [] {
             return MailItemBuilder()
                 .conversationIndex(conversationIndexOf(FileTimeAt(kSubmitSeconds), 3))
                 .build();
         },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // Three bytes cannot hold the six that carry the time, so nothing may be derived from
             // them.
             EXPECT_FALSE(TimeOf(m.props, 0x0E06));
         }},
        {"ConversationIndexGivesDeliveryTime",
         [] {
             return MailItemBuilder()
                 .conversationIndex(conversationIndexOf(FileTimeAt(kSubmitSeconds), 22))
                 .build();
         },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // Clears the low 16 bits that the index does not carry. In steps of 100 nanoseconds
             // this is a loss of less than 7 milliseconds.
             const std::uint64_t expected = FileTimeAt(kSubmitSeconds) >> 16 << 16;
             EXPECT_EQ(TimeOf(m.props, 0x0E06), expected);
             EXPECT_FALSE(TimeOf(m.props, 0x0039));
             // The time from the index does reach the row's date, unlike a stored delivery time,
             // while the submit time stays unwritten.
             EXPECT_NE(f.sink.rows.at(0).pszText4.find("2023"), std::string::npos);
         }},
        {"HtmlReadInInternetCodePageWithCharsetPage",
         [] {
             // The two bytes are an é in UTF-8, which is code page 65001, although the page itself
             // names windows-1252.
             return MailItemBuilder()
                 .html("<meta charset=windows-1252><p>caf\xC3\xA9</p>")
                 .internetCodePage(65001)
                 .build();
         },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             const auto html = PutsOf(f.session.log(), "HTMLBody");
             ASSERT_EQ(html.size(), 1u);
             // Finding the same two bytes shows that the text was read by the item's code page.
             // Read as windows-1252 they would have become two characters.
             EXPECT_NE(html[0].find("caf\xC3\xA9"), std::string::npos);
             // The code page written out is nevertheless the one named in the page, 1252, not the
             // 65001 used for reading.
             EXPECT_EQ(PutsOf(f.session.log(), "InternetCodepage"),
                       std::vector<std::string>{"i32 1252"});
             EXPECT_TRUE(m.props.has(store::PR_HTML));
         }},
        {"AdvanceRulesConvertHtmlToo",
         [] { return MailItemBuilder().html("<meta charset=windows-1252><p>caf\xE9</p>").build(); },
         [](const WriterFixture& f, const store::MapiMessage&) {
             const auto html = PutsOf(f.session.log(), "HTMLBody");
             ASSERT_EQ(html.size(), 1u);
             EXPECT_NE(html[0].find("caf\xC3\xA9"), std::string::npos);
         },
         {.advanceRules = true}},
        {"ShortRtfKeepsThePlainBody",
         [] {
             // "{\rtf1 short}" stored uncompressed: 13 characters, too short to be a body.
             const std::string rtf = "{\\rtf1 short}";
             const std::vector<std::uint8_t> value = velmarq::test::UncompressedRtfValue(rtf);
             return MailItemBuilder().compressedRtf(value).body("plain text").build();
         },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             EXPECT_EQ(TextOf(m.props, 0x1000), "plain text");
             // The short RTF is not written at all, so it cannot compete with the plain text.
             EXPECT_TRUE(PutsOf(f.session.log(), "RTFBody").empty());
         }},
        // A stand-in (0x6619, a preview of the body cut after some 255 characters) keeps its own
        // tag beside an RTF or HTML body: as the plain body it would pass for the whole text, and
        // the files would take their text from it. Without another body it is the body.
        {"StandInBesideRtfIsNoPlainBody",
         [] { return standInBeside(MailItemBuilder().compressedRtf(kWholeRtf)); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_FALSE(TextOf(m.props, 0x1000));
             EXPECT_EQ(TextOf(m.props, 0x6619), kPreview);
             // The text comes from the RTF, with \par as a line break, and goes on past the point
             // where the preview was cut.
             EXPECT_EQ(store::bodyTextOf(m), "Line one\nLine two, the last");
         }},
        {"StandInBesideHtmlIsNoPlainBody",
         [] { return standInBeside(MailItemBuilder().html("<p>Line one</p><p>the last</p>")); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_FALSE(TextOf(m.props, 0x1000));
             EXPECT_EQ(TextOf(m.props, 0x6619), kPreview);
             // The preview does not contain "the last", so a match proves that the text was taken
             // from the HTML. A missing text becomes an empty string and fails the check.
             EXPECT_NE(store::bodyTextOf(m).value_or("").find("the last"), std::string::npos);
         }},
        {"StandInBesideAShortRtfIsTheBody",
         [] { return standInBeside(MailItemBuilder().compressedRtf(kShortRtf)); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // An RTF too short to be a body does not count as another body, so the preview moves
             // to the plain body tag and its own tag stays empty.
             EXPECT_EQ(TextOf(m.props, 0x1000), kPreview);
             EXPECT_FALSE(TextOf(m.props, 0x6619));
         }},
        {"StandInAloneIsTheBody", [] { return standInBeside(MailItemBuilder()); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_EQ(TextOf(m.props, 0x1000), kPreview);
             EXPECT_EQ(store::bodyTextOf(m), kPreview);
         }},
        {"NoMessageRecord", [] { return MailItemBuilder().withoutMessageRecord().build(); },
         [](const WriterFixture& f, const store::MapiMessage& m) {
             // Without a message record the subject becomes "Unknown", in the message and in the
             // row, and the item is marked as read. Times and sender are left out.
             EXPECT_EQ(TextOf(m.props, 0x0037), "Unknown");
             EXPECT_EQ(IntOf(m.props, 0x0E07), 1);
             EXPECT_FALSE(TimeOf(m.props, 0x0039));
             EXPECT_FALSE(TimeOf(m.props, 0x0E06));
             EXPECT_FALSE(TextOf(m.props, 0x0042));
             EXPECT_EQ(f.sink.rows.at(0).pszSubject, "Unknown");
         }},
        {"SubjectFallsBackToTopic",
         [] { return MailItemBuilder().conversationTopic("topic").build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_EQ(TextOf(m.props, 0x0037), "topic");
         }},
        {"AdvanceSubjectIsTheSubjectOnly",
         [] { return MailItemBuilder().conversationTopic("topic").build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             // The same item as in the case before, but under these rules the topic is not used
             // and the subject property is missing altogether.
             EXPECT_FALSE(TextOf(m.props, 0x0037));
         },
         {.advanceRules = true}},
        {"TransportHeaders",
         [] { return MailItemBuilder().transportHeaders("Received: x").build(); },
         [](const WriterFixture&, const store::MapiMessage& m) {
             EXPECT_EQ(TextOf(m.props, 0x007D), "Received: x");
         }},
    };
    return cases;
}

class MailWriterCases : public ::testing::TestWithParam<MailCase> {};

TEST_P(MailWriterCases, SavesWhatTheItemHolds) {
    // The rules go in when the fixture is made, so each case runs with its own from the start.
    WriterFixture f(GetParam().rules);
    const pst::DecodedItem item = GetParam().item();
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::Written) << f.session.log().text();
    // The case's check at the end reads this message, so the test stops here if there is none.
    ASSERT_EQ(f.saved().size(), 1u);
    // A written mail is reported with its row, then with the item message.
    EXPECT_EQ(f.sink.calls, (std::vector<std::string>{"mail-row", "item"}));
    ASSERT_EQ(f.sink.rows.size(), 1u);
    EXPECT_EQ(f.sink.rows[0].save->status, ItemSaveStatus::Written);
    // A mail is counted once, although it is reported by two calls.
    EXPECT_EQ(f.counts.writtenByKind[pst::ITEM_KIND_MAIL], 1u);
    EXPECT_TRUE(f.reports.empty());
    // Runs last, so the at(0) lookups in the cases find the row asserted above.
    GetParam().check(f, f.message());
}

INSTANTIATE_TEST_SUITE_P(Mail, MailWriterCases, ::testing::ValuesIn(mailCases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace velmarq::engine::test
