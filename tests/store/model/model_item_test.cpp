#include "store/model/model_item.h"

#include <gtest/gtest.h>

#include "pst/core/endian.h"
#include "pst/text/compressed_rtf.h"
#include "store/model/entry_id.h"
#include "store/model/html_body.h"
#include "store/model/named_props.h"
#include "store/model/prop_tags.h"
#include "store/model/rtf_compress.h"
#include "tests/store/model/fake_store.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::test {
namespace {

using ModelItemTest = FakeStoreTest;

struct TypedCase {
    ItemProperty property;
    PropValue given;
    PropertyTarget target;
    PropValue stored;
};

// Every plain typed property lands on its tag or named property and reads back.
TEST_F(ModelItemTest, PlainTypedPropertiesLandOnTheirTargets) {
    const FileTime noon = FileTime::fromUtc(1965, 3, 1, 12);
    const TypedCase cases[] = {
        {ItemProperty::Importance, 2, fixedTarget(PR_IMPORTANCE), 2},
        {ItemProperty::FlagStatus, std::int16_t{2}, fixedTarget(PR_FLAG_STATUS), 2},
        {ItemProperty::ReminderPlaySound, true, PidLidReminderPlaySound, true},
        {ItemProperty::ReminderSet, 1, PidLidReminderSet, true},
        {ItemProperty::ReminderSoundFile, "ding.wav", PidLidReminderFileParameter, "ding.wav"},
        {ItemProperty::ReminderTime, noon, PidLidReminderTime, noon},
        {ItemProperty::BillingInformation, "ACME-7", PidLidBilling, "ACME-7"},
        {ItemProperty::Mileage, "120 km", PidLidMileage, "120 km"},
        {ItemProperty::MessageClass, "IPM.Note.Custom", fixedTarget(PR_MESSAGE_CLASS),
         "IPM.Note.Custom"},
        {ItemProperty::Body, "Hello \xD0\x9C\xD0\xB8\xD1\x80", fixedTarget(PR_BODY),
         "Hello \xD0\x9C\xD0\xB8\xD1\x80"},
    };
    for (const auto& c : cases) {
        const auto item = newItem();
        item->set(c.property, c.given);
        const PropValue* stored = getTarget(item->message(), c.target);
        ASSERT_NE(stored, nullptr) << itemPropertyRow(c.property).name;
        EXPECT_EQ(*stored, c.stored) << itemPropertyRow(c.property).name;
        EXPECT_EQ(item->get(c.property), c.stored) << itemPropertyRow(c.property).name;
    }
}

TEST_F(ModelItemTest, SubjectDerivesPrefixAndNormalizedSubjectAlsoThroughFields) {
    const auto item = newItem();
    item->set(ItemProperty::Subject, "RE: Lunch");
    EXPECT_EQ(item->message().props.text(PR_SUBJECT), "RE: Lunch");
    EXPECT_EQ(item->message().props.text(PR_SUBJECT_PREFIX), "RE: ");
    EXPECT_EQ(item->message().props.text(PR_NORMALIZED_SUBJECT), "Lunch");
    item->setField(0x0037001E, "Plans");
    EXPECT_EQ(item->message().props.text(PR_SUBJECT_PREFIX), "");
    EXPECT_EQ(item->message().props.text(PR_NORMALIZED_SUBJECT), "Plans");
    EXPECT_EQ(item->text(ItemProperty::Subject), "Plans");
}

TEST_F(ModelItemTest, HtmlBodyTakesTheCodePageWhereItCanAndBodyIsDerived) {
    const std::string ascii = "<html><meta charset=windows-1252><p>See&nbsp;you</p></html>";
    const auto item = newItem();
    item->set(ItemProperty::HTMLBody, ascii);
    item->set(ItemProperty::InternetCodepage, 1252);
    EXPECT_EQ(*item->message().props.getAs<Bytes>(PR_HTML), Bytes(ascii.begin(), ascii.end()));
    EXPECT_EQ(*item->message().props.getAs<std::int32_t>(PR_INTERNET_CPID), 1252);
    EXPECT_FALSE(item->message().props.has(PR_BODY));
    EXPECT_EQ(item->text(ItemProperty::Body), "See you");
    EXPECT_EQ(item->text(ItemProperty::HTMLBody), ascii);

    // Not representable as the bytes of 1252 here: UTF-8 with the declaration rewritten.
    const std::string accented = "<meta charset=windows-1252><p>caf\xC3\xA9</p>";
    const auto other = newItem();
    other->setField(0x1013001E, accented);  // the distribution-list writer's way
    other->set(ItemProperty::InternetCodepage, 1252);
    EXPECT_EQ(*other->message().props.getAs<std::int32_t>(PR_INTERNET_CPID), kCodePageUtf8);
    EXPECT_EQ(other->text(ItemProperty::HTMLBody), accented) << "the text as put";
    const auto& bytes = *other->message().props.getAs<Bytes>(PR_HTML);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<meta charset=utf-8><p>caf\xC3\xA9</p>");
    EXPECT_EQ(other->text(ItemProperty::Body), "caf\xC3\xA9");
}

TEST_F(ModelItemTest, HtmlBytesPutAsTheyAreKeepTheirCodePage) {
    const auto item = newItem();
    item->set(ItemProperty::HTMLBody, "<p>old</p>");
    const Bytes raw{'<', 'p', '>', 0xE9, '<', '/', 'p', '>'};
    item->setField(PR_HTML, raw);
    item->set(ItemProperty::InternetCodepage, 1252);
    EXPECT_EQ(*item->message().props.getAs<Bytes>(PR_HTML), raw);
    EXPECT_EQ(*item->message().props.getAs<std::int32_t>(PR_INTERNET_CPID), 1252);
}

TEST_F(ModelItemTest, RtfBodyIsStoredCompressedAndInSync) {
    const std::string rtf = "{\\rtf1\\ansi Hello}";
    const auto item = newItem();
    item->set(ItemProperty::RTFBody, rtf);
    const Bytes stored = *item->message().props.getAs<Bytes>(PR_RTF_COMPRESSED);
    EXPECT_EQ(stored, compressRtf(rtf));
    EXPECT_EQ(pst::readLeAt<std::uint32_t>(stored, 8), pst::kRtfCompressed);
    EXPECT_EQ(*item->message().props.getAs<bool>(PR_RTF_IN_SYNC), true);
    EXPECT_EQ(item->text(ItemProperty::RTFBody), rtf);
    // The body of an RTF-only message is read from its RTF; nothing is stored for it.
    EXPECT_EQ(item->text(ItemProperty::Body), "Hello");
    EXPECT_FALSE(item->message().props.has(PR_BODY));
    // Compressed RTF put through the fields is kept as it is, and read back as its text.
    const auto lzfu = velmarq::test::readFixture("rtf/LZFu.bin");
    item->setField(PR_RTF_COMPRESSED, Bytes(lzfu.begin(), lzfu.end()));
    EXPECT_EQ(*item->message().props.getAs<Bytes>(PR_RTF_COMPRESSED), lzfu);
    EXPECT_EQ(item->text(ItemProperty::RTFBody), pst::DecompressRtf(lzfu));
}

TEST_F(ModelItemTest, DisplayListsFollowRecipientRowsOfTheirType) {
    const auto item = newItem();
    item->set(ItemProperty::To, "Ann; Bob");
    item->setField(0x0E03001E, "Cy");
    EXPECT_EQ(item->text(ItemProperty::To), "Ann; Bob");
    EXPECT_EQ(item->text(ItemProperty::CC), "Cy");
    item->recipients().add({"Dee", "dee@x.org", "SMTP", RecipientType::To});
    item->recipients().add({"Eve", "eve@x.org", "SMTP", RecipientType::Bcc});
    EXPECT_EQ(item->text(ItemProperty::To), "Dee") << "rows of that type win over the put text";
    EXPECT_EQ(item->text(ItemProperty::CC), "Cy") << "no Cc rows: the put text stays";
    EXPECT_EQ(item->text(ItemProperty::BCC), "Eve");
    EXPECT_EQ(item->recipients().count(), 2u);
    const auto& rows = item->message().recipients;
    EXPECT_EQ(*rows[1].getAs<std::int32_t>(PR_ROWID), 1);
    EXPECT_EQ(rows[0].text(PR_SMTP_ADDRESS), "dee@x.org");
    EXPECT_EQ(errorOf([&] {
                  item->recipients().add({"X", "", "", RecipientType(7)});
              }),
              StoreErrorCode::InvalidArgument);
}

TEST_F(ModelItemTest, SenderNameReadsBackTheSenderElseTheRepresentedSender) {
    const auto item = newItem();
    EXPECT_FALSE(item->get(ItemProperty::SenderName));
    item->setField(0x0042001E, "Assistant");
    EXPECT_EQ(item->text(ItemProperty::SenderName), "Assistant");
    item->setField(0x0C1A001E, "Ann Lee [ann@x.org]");
    EXPECT_EQ(item->text(ItemProperty::SenderName), "Ann Lee [ann@x.org]");
}

TEST_F(ModelItemTest, NamedPropertiesThroughFields) {
    const auto item = newItem();
    const PropTag smartNoAttach =
        item->namedPropertyTag(NamedPropKey::lid(PSETID_Common, 0x8514)) | PT_BOOLEAN;
    const PropTag keywords =
        item->namedPropertyTag(NamedPropKey::string(PS_PUBLIC_STRINGS, "Keywords")) | PT_MV_STRING8;
    EXPECT_EQ(smartNoAttach, 0x8000000Bu);
    EXPECT_EQ(keywords, 0x8001101Eu);
    item->setField(smartNoAttach, std::int16_t{1});
    item->setField(keywords, std::vector<std::string>{"Red", "Travel"});
    const auto* flag = item->message().named.find(NamedPropKey::lid(PSETID_Common, 0x8514));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->value, PropValue{true});
    const auto* categories =
        item->message().named.find(NamedPropKey::string(PS_PUBLIC_STRINGS, "Keywords"));
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->type, PT_MV_UNICODE);
    EXPECT_EQ(item->field(smartNoAttach), PropValue{true});
    EXPECT_EQ(item->field(0x8000001F), std::nullopt) << "another type";
    // The same key in another item of the store has the same id.
    EXPECT_EQ(newItem()->namedPropertyTag(NamedPropKey::lid(PSETID_Common, 0x8514)), 0x80000000u);
    EXPECT_EQ(errorOf([&] { item->setField(0x9000001F, "x"); }), StoreErrorCode::NotFound);
}

TEST_F(ModelItemTest, MismatchedValuesAreRefusedAndChangeNothing) {
    const auto item = newItem();
    const MapiMessage before = item->message();
    EXPECT_EQ(errorOf([&] { item->set(ItemProperty::Importance, "high"); }),
              StoreErrorCode::TypeMismatch);
    EXPECT_EQ(errorOf([&] { item->set(ItemProperty::Subject, 5); }), StoreErrorCode::TypeMismatch);
    EXPECT_EQ(errorOf([&] { item->setField(0x0E070003, "1"); }), StoreErrorCode::TypeMismatch);
    EXPECT_EQ(item->message(), before);
}

TEST_F(ModelItemTest, PerAttachmentFlagIsAcceptedAndIgnored) {
    const auto item = newItem();
    const MapiMessage before = item->message();
    item->set(ItemProperty::PerAttachmentFlag, false);
    EXPECT_EQ(item->message(), before);
    EXPECT_FALSE(item->get(ItemProperty::PerAttachmentFlag));
}

TEST_F(ModelItemTest, AttachmentByFileTakesItsNamesFromTheDisplayName) {
    velmarq::test::TempDir dir;
    const auto file = dir.write("0Report.PDF", Bytes(5000, 7));
    const auto item = newItem();
    IAttachment& attachment = item->attachments().addFile(file, "Report.PDF");
    attachment.setField(0x3712001F, "part1@x");
    attachment.save();
    const Attachment& stored = item->message().attachments.at(0);
    EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_ATTACH_METHOD), ATTACH_BY_VALUE);
    EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_ATTACH_NUM), 0);
    EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_RENDERING_POSITION), -1);
    EXPECT_EQ(stored.props.text(PR_DISPLAY_NAME), "Report.PDF");
    EXPECT_EQ(stored.props.text(PR_ATTACH_LONG_FILENAME), "Report.PDF");
    EXPECT_EQ(stored.props.text(PR_ATTACH_FILENAME), "Report.PDF");
    EXPECT_EQ(stored.props.text(PR_ATTACH_EXTENSION), ".PDF");
    EXPECT_EQ(stored.props.text(PR_ATTACH_MIME_TAG), "application/pdf");
    EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_ATTACH_SIZE), 5000);
    EXPECT_EQ(stored.props.text(PR_ATTACH_CONTENT_ID), "part1@x");
    EXPECT_EQ(std::get<FileSource>(stored.data).path, file);
    EXPECT_EQ(readAttachmentBytes(stored), Bytes(5000, 7));

    attachment.setField(0x3707001E, "Quarterly report.pdf");
    EXPECT_EQ(item->attachments().count(), 1u);
    EXPECT_EQ(item->attachments().at(0).fileName(), "Quarterly report.pdf");
    EXPECT_EQ(item->attachments().at(0).method(), ATTACH_BY_VALUE);
    EXPECT_EQ(errorOf([&] { item->attachments().at(1); }), StoreErrorCode::NotFound);
    EXPECT_EQ(errorOf([&] { item->attachments().addFile(dir.path() / "gone", "gone.txt"); }),
              StoreErrorCode::Io);
    EXPECT_EQ(item->attachments().count(), 1u);

    const auto empty = dir.write("1empty.txt", {});
    item->attachments().addFile(empty, "");
    EXPECT_EQ(item->attachments().at(1).fileName(), "1empty.txt") << "no display name given";
    EXPECT_EQ(*item->message().attachments.at(1).props.getAs<std::int32_t>(PR_ATTACH_SIZE), 0);
}

// Bytes from memory: every one kept whatever the size, copied at the add, named as addFile names.
TEST_F(ModelItemTest, AttachmentByBytesKeepsEveryByte) {
    struct Case {
        std::size_t size;
        const char* name;
        const char* extension;
        const char* mime;
    };
    const Case cases[] = {{0, "empty.txt", ".txt", "text/plain"},
                          {1, "one.bin", ".bin", "application/octet-stream"},
                          {5, "Report.PDF", ".PDF", "application/pdf"},
                          {20u << 20, "twenty", "", "application/octet-stream"}};
    const auto item = newItem();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Bytes content(c.size);
        for (std::size_t b = 0; b < content.size(); ++b)
            content[b] = static_cast<std::uint8_t>(b * 7 + i);
        const Bytes given = content;
        IAttachment& attachment = item->attachments().addBytes(content, c.name);
        content.assign(3, 0xEE);  // the attachment holds its own copy
        attachment.save();
        EXPECT_EQ(attachment.method(), ATTACH_BY_VALUE);
        EXPECT_EQ(attachment.fileName(), c.name);
        const Attachment& stored = item->message().attachments.at(i);
        EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_ATTACH_NUM), static_cast<std::int32_t>(i));
        EXPECT_EQ(stored.props.text(PR_DISPLAY_NAME), c.name);
        EXPECT_EQ(stored.props.text(PR_ATTACH_LONG_FILENAME), c.name);
        EXPECT_EQ(stored.props.text(PR_ATTACH_FILENAME), c.name);
        EXPECT_EQ(stored.props.text(PR_ATTACH_EXTENSION), c.extension);
        EXPECT_EQ(stored.props.text(PR_ATTACH_MIME_TAG), c.mime);
        EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_ATTACH_SIZE),
                  static_cast<std::int32_t>(c.size));
        ASSERT_TRUE(std::holds_alternative<SharedBytes>(stored.data));
        EXPECT_TRUE(std::get<SharedBytes>(stored.data) == SharedBytes(given));
        EXPECT_TRUE(readAttachmentBytes(stored) == given);
    }
    EXPECT_EQ(item->attachments().count(), std::size(cases));

    // Without a name there are no file names to give.
    item->attachments().addBytes(Bytes{1, 2}, "");
    const Attachment& unnamed = item->message().attachments.back();
    EXPECT_EQ(item->attachments().at(std::size(cases)).fileName(), "");
    EXPECT_FALSE(unnamed.props.has(PR_ATTACH_LONG_FILENAME));
    EXPECT_EQ(std::get<SharedBytes>(unnamed.data), SharedBytes(Bytes{1, 2}));
}

TEST_F(ModelItemTest, EmbeddedAttachmentCopiesTheItemsMessage) {
    const auto inner = newItem();
    inner->set(ItemProperty::Subject, "Inner");
    const auto outer = newItem();
    outer->attachments().addEmbedded(*inner, "Inner");
    inner->set(ItemProperty::Subject, "Changed later");
    const Attachment& stored = outer->message().attachments.at(0);
    EXPECT_EQ(*stored.props.getAs<std::int32_t>(PR_ATTACH_METHOD), ATTACH_EMBEDDED_MSG);
    EXPECT_EQ(stored.props.text(PR_DISPLAY_NAME), "Inner");
    EXPECT_EQ(std::get<EmbeddedMessage>(stored.data).message().props.text(PR_SUBJECT), "Inner");
    EXPECT_EQ(outer->attachments().at(0).method(), ATTACH_EMBEDDED_MSG);
}

// The picture comes from bytes in memory: one attachment, its name as stored, marked as the photo.
TEST_F(ModelItemTest, ContactPictureOnContactsOnly) {
    struct Case {
        const char* name;  // as given
        Bytes bytes;
        const char* stored;  // the attachment's names
        const char* extension;
    };
    Bytes large(2048);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 7);
    const Case cases[] = {
        {"ContactPicture.jpg", {0xFF, 0xD8, 0xFF}, "ContactPicture.jpg", ".jpg"},
        {"contactpicture.JPG", large, "contactpicture.JPG", ".JPG"},
        {"", {0xFF, 0xD8}, "ContactPicture.jpg", ".jpg"},
        {"ContactPicture.jpg", {}, "ContactPicture.jpg", ".jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
        const auto contact = newItem("IPM.Contact");
        contact->setContactPicture(c.bytes, c.name);
        ASSERT_EQ(contact->message().attachments.size(), 1u);
        const Attachment& picture = contact->message().attachments.at(0);
        EXPECT_EQ(std::get<SharedBytes>(picture.data), SharedBytes(c.bytes));
        EXPECT_EQ(picture.props.text(PR_ATTACH_LONG_FILENAME), c.stored);
        EXPECT_EQ(picture.props.text(PR_ATTACH_FILENAME), c.stored);
        EXPECT_EQ(picture.props.text(PR_DISPLAY_NAME), c.stored);
        EXPECT_EQ(picture.props.text(PR_ATTACH_EXTENSION), c.extension);
        EXPECT_EQ(*picture.props.getAs<std::int32_t>(PR_ATTACH_METHOD), ATTACH_BY_VALUE);
        EXPECT_EQ(*picture.props.getAs<std::int32_t>(PR_ATTACH_SIZE),
                  static_cast<std::int32_t>(c.bytes.size()));
        EXPECT_EQ(*picture.props.getAs<bool>(PR_ATTACHMENT_CONTACTPHOTO), true);
        EXPECT_EQ(picture.props.text(PR_ATTACH_MIME_TAG), "image/jpeg");
        EXPECT_EQ(*getTarget(contact->message(), PidLidHasPicture), PropValue{true});
        const auto calls = session.log().callsOf("item.setContactPicture");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().args,
                  (std::vector<std::string>{std::to_string(c.bytes.size()), c.name}));
    }
    const auto task = newItem("IPM.Task");
    EXPECT_EQ(errorOf([&] { task->setContactPicture(Bytes{0xFF}, "ContactPicture.jpg"); }),
              StoreErrorCode::UnknownProperty);
    EXPECT_TRUE(task->message().attachments.empty());
    EXPECT_FALSE(getTarget(task->message(), PidLidHasPicture));
}

TEST_F(ModelItemTest, DistributionListNameAndMembers) {
    const auto list = newItem("IPM.DistList");
    list->setClassField(0x60040002, "Team");
    list->addDistListMember("Ann", "ann@x.org", "SMTP");
    list->addDistListMember("Bob", "bob@x.org", "");
    const MapiMessage& message = list->message();
    EXPECT_EQ(*getTarget(message, PidLidDistributionListName), PropValue{"Team"});
    EXPECT_EQ(message.props.text(PR_DISPLAY_NAME), "Team");
    EXPECT_EQ(message.props.text(PR_SUBJECT), "Team");
    EXPECT_EQ(message.props.text(PR_NORMALIZED_SUBJECT), "Team");
    const auto& members =
        std::get<std::vector<Bytes>>(*getTarget(message, PidLidDistributionListMembers));
    EXPECT_EQ(members, (std::vector<Bytes>{makeOneOffEntryId("Ann", "SMTP", "ann@x.org"),
                                           makeOneOffEntryId("Bob", "SMTP", "bob@x.org")}));
    EXPECT_TRUE(getTarget(message, PidLidDistributionListChecksum));
    EXPECT_EQ(errorOf([&] { newItem()->addDistListMember("A", "a@x", "SMTP"); }),
              StoreErrorCode::UnknownProperty);
}

}  // namespace
}  // namespace velmarq::store::test
