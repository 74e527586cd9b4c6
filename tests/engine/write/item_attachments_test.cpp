// Attachments and embedded messages as the writers save them: names, every byte, content ids,
// and embedded messages each attached to its own parent with nothing left in "Deleted Items".
#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

// Byte i is i * 7 + 1 cut to eight bits: 1, 8, 15 and so on. All 256 values pass before the
// pattern repeats, so a missing or moved stretch shows unless its length is a multiple of 256.
// Size 0 gives an empty vector.
std::vector<std::uint8_t> bytesOf(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Null when the attachment holds something other than bytes, such as an embedded message. The
// pointer leads into the attachment and is valid only as long as that is.
const store::SharedBytes* contentOf(const store::Attachment& attachment) {
    return std::get_if<store::SharedBytes>(&attachment.data);
}

struct NameCase {
    std::string test;
    // No value means that the record lacks the name altogether.
    std::optional<std::string> longName, shortName;
    std::string expected;
};

class AttachmentNames : public ::testing::TestWithParam<NameCase> {};

// Writes two attachments and checks the second. The expected name must appear under both name
// tags, so the property for the short name also gets the whole name and not an 8.3 form.
TEST_P(AttachmentNames, KeepTheWholeName) {
    const NameCase& c = GetParam();
    WriterFixture f;
    // An unnamed attachment first, so that the case's own unnamed one is "fileno 1".
    const pst::DecodedItem item =
        MailItemBuilder()
            .attachmentRecord(AttachmentWith(std::nullopt, std::nullopt, {9}))
            .attachmentRecord(AttachmentWith(c.longName, c.shortName, {1, 2}))
            .build();
    ASSERT_EQ(f.write(item).status, ItemSaveStatus::Written) << f.session.log().text();
    const auto& attachments = f.message().attachments;
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(TextOf(attachments[0].props, 0x3707), "fileno 0");
    EXPECT_EQ(TextOf(attachments[1].props, 0x3707), c.expected);
    EXPECT_EQ(TextOf(attachments[1].props, 0x3704), c.expected);
}

// The long name wins over the short one, which is used only when there is no long name. Folder
// parts are cut at either kind of slash, so "C:\Users\ann/docs\report.pdf" leaves "report.pdf".
// The last name has 296 + 4 = 300 bytes and must not be shortened.
INSTANTIATE_TEST_SUITE_P(
    Writer, AttachmentNames,
    ::testing::Values(NameCase{"Long", "long name.docx", "LONGNA~1.DOC", "long name.docx"},
                      NameCase{"Short", std::nullopt, "SHORT.TXT", "SHORT.TXT"},
                      NameCase{"Absent", std::nullopt, std::nullopt, "fileno 1"},
                      NameCase{"FolderParts", "C:\\Users\\ann/docs\\report.pdf", std::nullopt,
                               "report.pdf"},
                      NameCase{"ThreeHundredBytes", std::string(296, 'n') + ".txt", std::nullopt,
                               std::string(296, 'n') + ".txt"}),
    [](const auto& p) { return p.param.test; });

class AttachmentSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AttachmentSizes, KeepEveryByte) {
    WriterFixture f;
    const std::vector<std::uint8_t> content = bytesOf(GetParam());
    ASSERT_EQ(f.write(MailItemBuilder().attachment("f.bin", content).build()).status,
              ItemSaveStatus::Written);
    ASSERT_EQ(f.message().attachments.size(), 1u);
    const store::SharedBytes* saved = contentOf(f.message().attachments[0]);
    // Needed for the empty attachment as well: it must be saved as content of zero bytes, not as
    // an attachment without content.
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(store::Bytes(saved->begin(), saved->end()), content);
    EXPECT_EQ(f.sink.rows.at(0).nAttachments, 1u);
}

// The message holds the decoded bytes themselves, and keeps them when the item is gone: the
// message may be written after the walk has dropped the item.
TEST(Attachments, ContentIsSharedWithTheDecodedItemAndOutlivesIt) {
    WriterFixture f;
    const std::vector<std::uint8_t> content = bytesOf(300000);
    // On the heap so that the test can destroy the item before it looks at the message.
    auto item =
        std::make_unique<pst::DecodedItem>(MailItemBuilder().attachment("f.bin", content).build());
    // Noted while the item still exists. Afterwards only the address is compared, which shows that
    // the message holds the same buffer and not a copy.
    const std::uint8_t* decoded = item->pAttachments.at(0).pbData->data();
    ASSERT_EQ(f.write(*item).status, ItemSaveStatus::Written);
    item.reset();
    const store::SharedBytes* saved = contentOf(f.message().attachments.at(0));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->data(), decoded);
    EXPECT_EQ(store::Bytes(saved->begin(), saved->end()), content);
}

// Empty, one byte, a few bytes, and 20 MiB for content far larger than a usual property.
INSTANTIATE_TEST_SUITE_P(Writer, AttachmentSizes, ::testing::Values(0u, 1u, 5u, 20u * 1024 * 1024));

// One attachment has a content id and the other a content location. Each property must land on its
// own attachment and be absent from the other, while the marker is set on the message as a whole.
TEST(Attachments, ContentIdMarksTheItemAndTheAttachment) {
    WriterFixture f;
    pst::AttachmentRecord withId = AttachmentWith("logo.png", std::nullopt, {1, 2, 3});
    withId.pszContentId = "logo@x";
    pst::AttachmentRecord withLocation = AttachmentWith("pic.png", std::nullopt, {4});
    withLocation.pszContentLocation = "http://x/pic.png";
    const pst::DecodedItem item = MailItemBuilder()
                                      .attachmentRecord(std::move(withId))
                                      .attachmentRecord(std::move(withLocation))
                                      .build();
    ASSERT_EQ(f.write(item).status, ItemSaveStatus::Written);
    const store::MapiMessage& m = f.message();
    EXPECT_EQ(InlineMarkerOf(m), true);
    ASSERT_EQ(m.attachments.size(), 2u);
    EXPECT_EQ(TextOf(m.attachments[0].props, 0x3712), "logo@x");
    EXPECT_FALSE(TextOf(m.attachments[0].props, 0x3713));
    EXPECT_EQ(TextOf(m.attachments[1].props, 0x3713), "http://x/pic.png");
    EXPECT_FALSE(TextOf(m.attachments[1].props, 0x3712));
}

TEST(Attachments, NoContentIdNoMarker) {
    WriterFixture f;
    ASSERT_EQ(f.write(MailItemBuilder().attachment("a", {1}).build()).status,
              ItemSaveStatus::Written);
    EXPECT_FALSE(InlineMarkerOf(f.message()));
}

// The first call to add bytes is refused, so "a" is lost and "b" is still saved. The row then
// counts the attachments that reached the message (1), not those decoded (2).
TEST(Attachments, AFailingAttachmentLeavesTheOthers) {
    WriterFixture f;
    f.session.log().failNth("attachments.addBytes", 1);
    const ItemSaveResult result =
        f.write(MailItemBuilder().attachment("a", {1}).attachment("b", {2}).build());
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    ASSERT_EQ(f.message().attachments.size(), 1u);
    EXPECT_EQ(TextOf(f.message().attachments[0].props, 0x3707), "b");
    EXPECT_EQ(f.sink.rows.at(0).nAttachments, 1u);
}

// Embedded messages.

TEST(EmbeddedMessages, OneReachesItsParent) {
    WriterFixture f;
    const ItemSaveResult result = f.write(
        MailItemBuilder().subject("Parent").attachment("a", {1}).embeddedMessage("Inner").build());
    EXPECT_EQ(result.status, ItemSaveStatus::Written);
    // Only the parent counts as a saved item. The embedded mail passes through "Deleted Items" on
    // its way, and must be gone from there and from the staging list once it is attached.
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(EmbeddedSubjects(f.message()), std::vector<std::string>{"Inner"});
    EXPECT_EQ(f.message().attachments.size(), 2u);
    EXPECT_EQ(f.deletedCount(), 0u);
    EXPECT_EQ(f.staging.pendingTotal(), 0u);
    EXPECT_EQ(f.counts.embeddedWritten, 1u);
    // The embedded mail is a mail too, but it appears only in embeddedWritten; the count by kind
    // stays at the parent alone.
    EXPECT_EQ(f.counts.writtenByKind[pst::ITEM_KIND_MAIL], 1u);
    // The embedded mail is reported first, marked embedded; the parent counts it.
    ASSERT_EQ(f.sink.rows.size(), 2u);
    EXPECT_TRUE(f.sink.rows[0].save->embedded);
    EXPECT_EQ(f.sink.rows[0].pszSubject, "Inner");
    EXPECT_FALSE(f.sink.rows[1].save->embedded);
    EXPECT_EQ(f.sink.rows[1].nAttachments, 2u);
    EXPECT_EQ(f.sink.items.at(1).attachmentCount, 2u);
}

// Both must hang directly on the parent, in the order of the item. The loop then looks inside each
// one, so that "B" attached to "A" would be noticed.
TEST(EmbeddedMessages, TwoSiblingsBothReachTheParent) {
    WriterFixture f;
    f.write(MailItemBuilder().subject("P").embeddedMessage("A").embeddedMessage("B").build());
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(EmbeddedSubjects(f.message()), (std::vector<std::string>{"A", "B"}));
    for (const auto& attachment : f.message().attachments)
        EXPECT_TRUE(
            EmbeddedSubjects(std::get<store::EmbeddedMessage>(attachment.data).message()).empty());
    EXPECT_EQ(f.deletedCount(), 0u);
}

// "Deepest" belongs to "Middle", and "Middle" and "Sibling" to "Outer". Items staged at different
// depths at the same time must not be mixed up, and each of the three counts as embedded whatever
// its depth.
TEST(EmbeddedMessages, NestedOnesEachReachTheirOwnParent) {
    WriterFixture f;
    f.write(
        MailItemBuilder()
            .subject("Outer")
            .embeddedItem(MailItemBuilder().subject("Middle").embeddedMessage("Deepest").build())
            .embeddedMessage("Sibling")
            .build());
    ASSERT_EQ(f.saved().size(), 1u);
    const store::MapiMessage& outer = f.message();
    EXPECT_EQ(EmbeddedSubjects(outer), (std::vector<std::string>{"Middle", "Sibling"}));
    const store::MapiMessage& inner =
        std::get<store::EmbeddedMessage>(outer.attachments.at(0).data).message();
    EXPECT_EQ(EmbeddedSubjects(inner), std::vector<std::string>{"Deepest"});
    EXPECT_EQ(f.deletedCount(), 0u);
    EXPECT_EQ(f.counts.embeddedWritten, 3u);
}

// The staged mails have lost the parent that would have taken them, so they must be removed from
// "Deleted Items" and from the staging list instead of staying behind.
TEST(EmbeddedMessages, ParentNotWrittenRemovesWhatWasStaged) {
    WriterFixture f;
    f.session.log().failNth("item.save", 3);  // the two embedded mails save first
    const ItemSaveResult result =
        f.write(MailItemBuilder().subject("P").embeddedMessage("A").embeddedMessage("B").build());
    EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
    EXPECT_TRUE(f.saved().empty());
    EXPECT_EQ(f.deletedCount(), 0u);
    EXPECT_EQ(f.staging.pendingTotal(), 0u);
}

// An embedded message that could not be decoded is named once in leftOut, and the ordinary
// attachment is still saved. The report made for the item carries the same list as the result
// returned.
TEST(EmbeddedMessages, NotDecodedLeavesTheParentWrittenInPart) {
    WriterFixture f;
    const ItemSaveResult result =
        f.write(MailItemBuilder().subject("P").attachment("a", {1}).embeddedNotDecoded().build());
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    ASSERT_EQ(result.leftOut.size(), 1u);
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(f.message().attachments.size(), 1u);
    EXPECT_EQ(f.counts.writtenInPart, 1u);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].result.leftOut, result.leftOut);
}

TEST(EmbeddedMessages, AFailingStagedAttachLeavesTheOthersAttached) {
    WriterFixture f;
    // Both mails are already staged when the first attach is refused. "A" is therefore not in the
    // parent, yet its staged copy must be removed like that of "B".
    f.session.log().failNth("attachments.addEmbedded", 1);
    const ItemSaveResult result =
        f.write(MailItemBuilder().subject("P").embeddedMessage("A").embeddedMessage("B").build());
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(EmbeddedSubjects(f.message()), std::vector<std::string>{"B"});
    // The parent's row comes after those of its embedded mails, hence the last one.
    EXPECT_EQ(f.sink.rows.back().nAttachments, 1u);
    EXPECT_EQ(f.deletedCount(), 0u);
}

TEST(EmbeddedMessages, AnEmbeddedMailNotWrittenLeavesItsParentInPart) {
    WriterFixture f;
    // The embedded mail is saved before its parent, so the first save to fail is that of "A", and
    // the parent's own save succeeds.
    f.session.log().failNth("item.save", 1);
    const ItemSaveResult result =
        f.write(MailItemBuilder().subject("P").embeddedMessage("A").build());
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    // One item listed, counted once: the parent, in part; its embedded mail is what it lacks.
    EXPECT_EQ(f.counts.notWritten, 0u);
    // Two reports but one count: the embedded mail's report comes first, is marked embedded and
    // carries the handle of the listed item.
    EXPECT_EQ(f.counts.writtenInPart, 1u);
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_TRUE(f.reports[0].result.embedded);
    EXPECT_EQ(f.reports[0].item, f.handle);
    EXPECT_EQ(f.deletedCount(), 0u);
}

// Embedded mails need "Deleted Items" as a place to be staged. Without it nothing is staged, so
// the only item added to a folder is the parent, which keeps its ordinary attachment.
TEST(EmbeddedMessages, WithoutDeletedItemsTheParentIsWrittenInPart) {
    WriterFixture f({}, /*withDeletedItems=*/false);
    const ItemSaveResult result =
        f.write(MailItemBuilder().subject("P").attachment("a", {1}).embeddedMessage("A").build());
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(f.message().attachments.size(), 1u);
    EXPECT_EQ(f.counts.embeddedWritten, 0u);
    EXPECT_EQ(f.session.log().countOf("folder.addItem"), 1u);
}

TEST(EmbeddedMessages, DiscardStagedItemsEmptiesDeletedItems) {
    WriterFixture f;
    // A stop between an embedded item's write and its parent's: stage one by hand.
    auto item = f.writing.deletedItems->addItem("IPM.Note");
    item->save();
    // The item is saved in the folder and then noted in the staging list. Both must be cleared by
    // the discard: the folder of the item, the list of its entry.
    f.staging.stage(99, {item->entryId(), 1});
    ASSERT_EQ(f.deletedCount(), 1u);
    DiscardStagedItems(f.writing);
    EXPECT_EQ(f.deletedCount(), 0u);
    EXPECT_EQ(f.staging.pendingTotal(), 0u);
}

}  // namespace
}  // namespace velmarq::engine::test
