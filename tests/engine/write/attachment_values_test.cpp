// What the writers keep of an attachment's stored values: an OLE object's whole storage as an
// object, stored names and MIME types as stored (a guess only where nothing is stored), the name
// of an embedded message's attachment, and no stand-in for a content that could not be read.
#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/test_bytes.h"

namespace velmarq::engine::test {
namespace {

// These are the 16-bit property ids without the type half of a full tag: 0x3001 is the upper half
// of 0x3001001F, the display name as Unicode text.
constexpr std::uint16_t kDisplayName = 0x3001;
constexpr std::uint16_t kLongFilename = 0x3707;
constexpr std::uint16_t kFilename = 0x3704;
constexpr std::uint16_t kMethod = 0x3705;
constexpr std::uint16_t kMimeTag = 0x370E;

// Starts from an attachment without any file name and adds only the display name, so whatever name
// the writer saves must come from there. The storage is moved in, so a caller that still needs it
// passes a copy.
pst::AttachmentRecord oleObject(std::optional<std::string> displayName,
                                std::vector<std::uint8_t> storage) {
    pst::AttachmentRecord a = AttachmentWith(std::nullopt, std::nullopt, std::move(storage));
    a.pszDisplayName = std::move(displayName);
    a.bObject = true;
    return a;
}

TEST(OleAttachments, AreWrittenAsObjectsWithTheirWholeStorage) {
    WriterFixture f;
    // At 260,096 bytes (254 KiB) the storage is large enough for a cut at some smaller buffer size
    // to show in the comparison below.
    const std::vector<std::uint8_t> storage = velmarq::test::noise(260096, 5);
    const pst::DecodedItem item = MailItemBuilder()
                                      .subject("Chart")
                                      .attachmentRecord(oleObject("Chart in the body", storage))
                                      .build();
    ASSERT_EQ(f.write(item).status, ItemSaveStatus::Written);
    ASSERT_EQ(f.message().attachments.size(), 1u);
    const store::Attachment& saved = f.message().attachments[0];
    EXPECT_EQ(IntOf(saved.props, kMethod), store::ATTACH_OLE);
    // The saved data is a variant, and get_if gives null when it holds something other than bytes;
    // the assertion keeps the next check from reading through null.
    const auto* bytes = std::get_if<store::SharedBytes>(&saved.data);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(store::Bytes(bytes->begin(), bytes->end()), storage);
    // Its stored name, never "fileno 0".
    EXPECT_EQ(TextOf(saved.props, kDisplayName), "Chart in the body");
    // The long file name was never stored, so it is filled from the display name. That name has no
    // extension to guess from, hence the general MIME type below.
    EXPECT_EQ(TextOf(saved.props, kLongFilename), "Chart in the body");
    EXPECT_EQ(TextOf(saved.props, kMimeTag), "application/octet-stream");
}

TEST(OleAttachments, AContentThatCouldNotBeReadIsNamedAndNotWritten) {
    WriterFixture f;
    pst::AttachmentRecord lost = oleObject("Chart in the body", {});
    // Resetting the data makes the content absent, which is not the same as empty; the flag tells
    // the writer that reading it failed.
    lost.pbData.reset();
    lost.bDataUnreadable = true;
    const pst::DecodedItem item = MailItemBuilder()
                                      .subject("Chart")
                                      .attachmentRecord(std::move(lost))
                                      .attachment("kept.txt", {1, 2, 3})
                                      .build();
    const ItemSaveResult result = f.write(item);
    // One lost attachment does not stop the message: it is saved with the rest, and the status
    // tells the caller that something is missing.
    EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
    ASSERT_EQ(result.leftOut.size(), 1u);
    // The entry must carry the attachment's name, so that a user can tell which one was lost.
    EXPECT_NE(result.leftOut[0].find("attachment Chart in the body"), std::string::npos)
        << result.leftOut[0];
    // Index 0 is the second attachment as built: the lost one leaves no empty entry in its place.
    ASSERT_EQ(f.message().attachments.size(), 1u);
    EXPECT_EQ(TextOf(f.message().attachments[0].props, kLongFilename), "kept.txt");
    // The listed row counts what was saved, 1, not the 2 attachments of the source item.
    EXPECT_EQ(f.sink.rows.at(0).nAttachments, 1u);
}

// An empty optional in stored means no MIME type is stored, while an empty string is a stored type
// that happens to be empty; the two lead to different results.
struct MimeCase {
    std::string test;
    std::optional<std::string> stored;
    std::string expected;
};

class StoredMimeTypes : public ::testing::TestWithParam<MimeCase> {};

TEST_P(StoredMimeTypes, StayAsStored) {
    const MimeCase& c = GetParam();
    WriterFixture f;
    // The name stays scan.pdf in each case, so a guess would give application/pdf and stand out
    // wherever a stored type should win.
    pst::AttachmentRecord a = AttachmentWith("scan.pdf", std::nullopt, {1, 2});
    a.pszMimeTag = c.stored;
    ASSERT_EQ(f.write(MailItemBuilder().attachmentRecord(std::move(a)).build()).status,
              ItemSaveStatus::Written);
    ASSERT_EQ(f.message().attachments.size(), 1u);
    // TextOf returns an optional, so the StoredEmpty case passes only if the property is present
    // with empty text; a missing property would not equal "".
    EXPECT_EQ(TextOf(f.message().attachments[0].props, kMimeTag), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Writer, StoredMimeTypes,
                         ::testing::Values(MimeCase{"Stored", "application/x-scanner-output",
                                                    "application/x-scanner-output"},
                                           MimeCase{"StoredEmpty", "", ""},
                                           MimeCase{"NothingStoredGuessedFromTheName", std::nullopt,
                                                    "application/pdf"}),
                         [](const auto& p) { return p.param.test; });

// Builds an attachment whose content is a whole inner message, owned by the record, with no bytes
// of its own. Either name may be absent, to test where the writer then finds one.
pst::AttachmentRecord embeddedWith(std::optional<std::string> displayName,
                                   std::optional<std::string> longName, std::string subject) {
    pst::AttachmentRecord a;
    a.pszDisplayName = std::move(displayName);
    a.pszLongFilename = std::move(longName);
    a.bEmbedded = true;
    a.pEmbeddedMessage =
        std::make_unique<pst::DecodedItem>(MailItemBuilder().subject(std::move(subject)).build());
    return a;
}

TEST(EmbeddedMessageAttachments, KeepTheirStoredNames) {
    WriterFixture f;
    const pst::DecodedItem item =
        MailItemBuilder()
            .subject("Outer")
            .attachmentRecord(embeddedWith("Forwarded: the plan", "the plan.msg", "Plan"))
            .attachmentRecord(embeddedWith(std::nullopt, std::nullopt, "Unnamed"))
            .build();
    ASSERT_EQ(f.write(item).status, ItemSaveStatus::Written);
    const auto& attachments = f.message().attachments;
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(IntOf(attachments[0].props, kMethod), store::ATTACH_EMBEDDED_MSG);
    EXPECT_EQ(TextOf(attachments[0].props, kDisplayName), "Forwarded: the plan");
    EXPECT_EQ(TextOf(attachments[0].props, kLongFilename), "the plan.msg");
    // No short name is stored, and none is derived from "the plan.msg".
    EXPECT_FALSE(TextOf(attachments[0].props, kFilename));
    // Nothing stored: the message's subject names it, as before.
    EXPECT_EQ(TextOf(attachments[1].props, kDisplayName), "Unnamed");
    // The inner messages keep their own subjects and order: the first is still "Plan" although its
    // attachment is called "Forwarded: the plan".
    EXPECT_EQ(EmbeddedSubjects(f.message()), (std::vector<std::string>{"Plan", "Unnamed"}));
}

}  // namespace
}  // namespace velmarq::engine::test
