// What every kind's writer writes besides its own property map: its class, flags, subject,
// recipients, bodies, attachments and embedded items, reported with its kind.
#include <gtest/gtest.h>

#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/rtf_writer.h"

namespace velmarq::engine::test {
namespace {

struct KindCase {
    std::string name;
    std::uint32_t kind;
    // No value and an empty string are different inputs with the same effect: the appointment case
    // uses the first, the task case the second, and both get the default class of their kind.
    std::optional<std::string> decodedClass;
    std::string expectedClass;
};

// Runs as the suite Writer/KindWriters, apart from the plain KindWriters tests below.
class KindWriters : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindWriters, WriteWhatEveryKindShares) {
    const KindCase& c = GetParam();
    WriterFixture f;
    const pst::DecodedItem item = MailItemBuilder()
                                      .kind(c.kind)
                                      .messageClass(c.decodedClass)
                                      .subject("Item")
                                      .messageFlags(0x18)
                                      .body("plain")
                                      .html("<p>html</p>")
                                      .recipient("Att", "att@x.org", "SMTP", 1)
                                      .attachment("a.txt", {1, 2})
                                      .embeddedMessage("Inner")
                                      .build();
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::Written) << f.session.log().text();
    ASSERT_EQ(f.saved().size(), 1u);
    const store::MapiMessage& m = f.message();
    EXPECT_EQ(TextOf(m.props, 0x001A), c.expectedClass);
    // 0x18 is 0x10 plus 0x08. The writer clears both bits, and as bit 0x01 was not set, nothing is
    // left.
    EXPECT_EQ(IntOf(m.props, 0x0E07), 0);
    EXPECT_EQ(TextOf(m.props, 0x0037), "Item");
    EXPECT_EQ(TextOf(m.props, 0x1000), "plain");
    // Checks only that the HTML is there beside the plain text, not what it contains.
    EXPECT_TRUE(m.props.has(store::makeTag(0x1013, store::PT_BINARY)));
    ASSERT_EQ(m.recipients.size(), 1u);
    EXPECT_EQ(TextOf(m.recipients[0], 0x3001), "Att");
    // Notes too keep the attachment and the embedded mail.
    EXPECT_EQ(EmbeddedSubjects(m), std::vector<std::string>{"Inner"});
    // The file a.txt and the embedded message each take one attachment.
    EXPECT_EQ(m.attachments.size(), 2u);
    EXPECT_EQ(f.deletedCount(), 0u);
    // Only ItemDone for these kinds (the embedded mail sends its own row first).
    ASSERT_EQ(f.sink.items.size(), 2u);
    // Two items but a single row: the embedded mail sends a row and an item, the outer item just
    // the latter.
    ASSERT_EQ(f.sink.rows.size(), 1u);
    EXPECT_TRUE(f.sink.rows[0].save->embedded);
    // The outer item is reported after the mail inside it, so its record is the last one.
    const ItemDoneRecord& done = f.sink.items.back();
    EXPECT_EQ(done.kind, c.kind);
    EXPECT_EQ(done.subject, "Item");
    EXPECT_EQ(done.attachmentCount, 2u);
    EXPECT_EQ(done.save->status, result.status);
    EXPECT_EQ(f.counts.writtenByKind[c.kind], 1u);
}

// Appointments and tasks keep a class they were decoded with and get a default when it is missing
// or empty. The other kinds here get a fixed class in place of the decoded one, so
// "IPM.Activity.Custom" is saved as "IPM.Activity".
INSTANTIATE_TEST_SUITE_P(
    Writer, KindWriters,
    ::testing::Values(
        KindCase{"AppointmentKeepsItsClass", pst::ITEM_KIND_APPOINTMENT,
                 "IPM.Schedule.Meeting.Request", "IPM.Schedule.Meeting.Request"},
        KindCase{"AppointmentWithoutClass", pst::ITEM_KIND_APPOINTMENT, std::nullopt,
                 "IPM.Appointment"},
        KindCase{"TaskKeepsItsClass", pst::ITEM_KIND_TASK, "IPM.TaskRequest", "IPM.TaskRequest"},
        KindCase{"TaskWithoutClass", pst::ITEM_KIND_TASK, "", "IPM.Task"},
        KindCase{"Journal", pst::ITEM_KIND_JOURNAL, "IPM.Activity.Custom", "IPM.Activity"},
        KindCase{"Contact", pst::ITEM_KIND_CONTACT, "IPM.Contact.Custom", "IPM.Contact"},
        KindCase{"Note", pst::ITEM_KIND_STICKY_NOTE, "IPM.StickyNote.X", "IPM.StickyNote"},
        KindCase{"List", pst::ITEM_KIND_DIST_LIST, "IPM.DistList.X", "IPM.DistList"}),
    [](const auto& p) { return p.param.name; });

TEST(KindWriters, HiddenItemsHaveNoWriter) {
    WriterFixture f;
    // A kind without a writer returns NotWritten but is counted under withoutWriter, so notWritten
    // stays 0. Nothing is reported to the sink, and the embedded message is neither saved nor
    // placed among the deleted items.
    const ItemSaveResult result =
        f.write(MailItemBuilder().kind(pst::ITEM_KIND_OTHER).embeddedMessage("Inner").build());
    EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
    EXPECT_EQ(f.counts.withoutWriter, 1u);
    EXPECT_EQ(f.counts.notWritten, 0u);
    EXPECT_TRUE(f.saved().empty());
    EXPECT_EQ(f.deletedCount(), 0u);
    EXPECT_TRUE(f.sink.items.empty());
}

TEST(KindWriters, ListsTakeRtfOnlyWithoutHtmlOthersAlways) {
    // RTF stored uncompressed, long enough to be a body.
    const std::string rtf = "{\\rtf1\\ansi a body long enough to keep}";
    // The value carries the text in uncompressed form, so the test does not depend on a
    // compressor.
    const std::vector<std::uint8_t> value = velmarq::test::UncompressedRtfValue(rtf);
    for (const std::uint32_t kind :
         {pst::ITEM_KIND_DIST_LIST, pst::ITEM_KIND_APPOINTMENT, pst::ITEM_KIND_MAIL}) {
        // Each kind is given both HTML and RTF, on a new fixture so that the log holds the puts of
        // one write.
        WriterFixture f;
        f.write(MailItemBuilder().kind(kind).html("<p>h</p>").compressedRtf(value).build());
        // With HTML present, the appointment is the one kind of the three that also gets the RTF
        // body. The list and the mail go without it.
        const bool rtfExpected = kind == pst::ITEM_KIND_APPOINTMENT;
        // Counts the puts in the log, so an RTF body written twice would fail as well. The kind is
        // printed because all three share this line.
        EXPECT_EQ(PutsOf(f.session.log(), "RTFBody").size(), rtfExpected ? 1u : 0u) << kind;
    }
}

}  // namespace
}  // namespace velmarq::engine::test
