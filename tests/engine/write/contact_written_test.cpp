// A contact written by our writer into a new file by our PST writer (both layouts), found by the
// scan of either kind and decoded again: every field the writer writes comes back as it was
// built, the picture as the contact's photo attachment with all its bytes; readpst shows the same
// contact as a vCard.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/listed_row.h"
#include "engine/core/multi_value_strings.h"
#include "engine/write/contact_writer.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/every_contact_field.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/engine/write/written_item.h"
#include "tests/support/readpst.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// Unix seconds. The delivery time is built five seconds after this and the creation time exactly
// on it, so a swap of the two would show in the comparison.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kBirthday = -150'000'000;  // 1965-03-31

// One PST layout to run both tests against: format picks what the writer produces, layout what the
// scan reads with, so the two must name the same kind of file.
struct Variant {
    const char* name;
    store::PstFormat format;
    // Held by reference: copies of a Variant share the one layout object, which has to outlive the
    // test parameters.
    const pst::Layout& layout;
    // Text this layout holds: the 8-bit layout keeps only code page 1252.
    std::string surname;
};

// Fills 2048 bytes with a pattern that passes through all 256 values before it repeats (byte 36 is
// 255, byte 37 is 262 cut to 6), so lost, cut or altered bytes show. The first four are then
// overwritten with the start of a JPEG file.
std::vector<std::uint8_t> jpegLike() {
    std::vector<std::uint8_t> bytes(2048);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    bytes[2] = 0xFF;
    bytes[3] = 0xE0;
    return bytes;
}

// Builds the item both tests write. What the builder does not cover is set on the finished item,
// and the contact's fields go in two steps: SetEveryField first, then the few that need a
// particular value. The order matters, since SetEveryField assigns each listed field and would
// undo earlier choices.
pst::DecodedItem builtContact(const Variant& v) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_CONTACT)
                                .messageClass("IPM.Contact")
                                .subject("Ann Lee")
                                .body("Met at the fair")
                                .importance(0)
                                .sentRepresentingName("Owner")
                                .conversationTopic("Ann Lee")
                                .deliveryTime(FileTimeAt(kNow + 5))
                                .attachment("ContactPicture.jpg", jpegLike())
                                .attachment("card.txt", {'h', 'i'})
                                .build();
    item.pszDisplayName = "Ann Lee";
    item.pftCreationTime = StoredFileTime(FileTimeAt(kNow));
    // Stored as UTF-16 in both layouts, like the multi-valued fields of SetEveryField; entriesOf
    // relies on this when it reads the built side.
    item.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Family"}));
    item.pContact = std::make_unique<pst::ContactRecord>();
    SetEveryField(*item.pContact);
    pst::ContactRecord& c = *item.pContact;
    c.pszSurname = v.surname;
    c.pszDisplayName.reset();  // the item's own display name stands for it
    // SetEveryField would give a time that depends on the field's place in the list. A fixed
    // instant lets the vCard test expect one exact BDAY line.
    c.pftBirthday = StoredFileTime(FileTimeAt(kBirthday));
    c.nGender = 2;
    return item;
}

// Turns a multi-valued string property into its texts, so that values stored in different
// encodings can be compared. An absent value gives an empty list.
std::vector<std::string> entriesOf(const std::optional<pst::RawValue>& value,
                                   const pst::DecodedItem& item, bool ansi) {
    // Only entries read from an 8-bit file need a converter; null stands for UTF-16 entries. It is
    // the converter the writer's default rules lead to, so both directions use the same code page.
    const pst::CodePageConverter* converter = ansi ? &ConverterOf(WriterRules{}) : nullptr;
    std::vector<std::string> entries;
    if (value)
        for (const MultiValueString& entry : ParseMultiValueStrings(value->bytes()))
            entries.push_back(MultiValueText(entry.bytes, item, converter));
    return entries;
}

// Compares one field of the decoded contact with the one built, unless it is not written.
class FieldCompare {
  public:
    // Keeps references to both items, so they must outlive this object; compareContacts uses it
    // only within its own call.
    FieldCompare(const pst::DecodedItem& decoded, const pst::DecodedItem& built, bool ansi)
        : decoded_(decoded), built_(built), ansi_(ansi) {}

    // Called once per field with the member's own type. Most fields are compared as they are;
    // multi-valued strings go by their entries, because the 8-bit layout holds other bytes than
    // the UTF-16 ones they were built from.
    template <class T>
    void operator()(const char* name, const T& got, const T& want) const {
        if (skipped(name))
            return;
        SCOPED_TRACE(name);
        // Has to be decided at compile time: for a text or integer field the call of entriesOf
        // below would not compile.
        if constexpr (std::is_same_v<T, std::optional<pst::RawValue>>) {
            // Times ("pft") have the same type as multi-valued strings ("pb"), so only the name
            // tells them apart. Times fall through to the plain comparison.
            if (std::string_view(name).starts_with("pb")) {
                // The built side is always read as UTF-16, whatever the layout of the file.
                EXPECT_EQ(entriesOf(got, decoded_, ansi_), entriesOf(want, built_, false));
                return;
            }
        }
        EXPECT_EQ(got, want);
    }

  private:
    // Takes the exceptions from the writer's own list, so a field that the writer starts to write
    // is compared as soon as it leaves that list.
    static bool skipped(std::string_view name) {
        const auto notWritten = ContactFieldsNotWritten();
        // The item's display name stands for the contact's: checked on the item.
        return name == "pszDisplayName" ||
               std::find(notWritten.begin(), notWritten.end(), name) != notWritten.end();
    }
    const pst::DecodedItem& decoded_;
    const pst::DecodedItem& built_;
    bool ansi_;
};

// Expands the field list into one comparison per FIELD and SPECIAL entry, so a field added to the
// list is checked without a change here. SetEveryField expands the same list, which gives each of
// these fields a value to compare.
void compareContacts(const pst::DecodedItem& decoded, const pst::DecodedItem& built, bool ansi) {
    const FieldCompare compare(decoded, built, ansi);
    const pst::ContactRecord& got = *decoded.pContact;
    const pst::ContactRecord& want = *built.pContact;
// The name serves twice: as text for the trace and the skip list, and as the member read from both
// records. The other arguments are not needed here.
#define FIELD(name, conv, tag, flags) compare(#name, got.name, want.name);
// Expands to nothing, so these entries add no comparison.
#define ALT(...)
#define SPECIAL(name, conv) compare(#name, got.name, want.name);
#include "pst/item/fields/contact_fields.def"
#undef FIELD
#undef ALT
#undef SPECIAL
}

// Each test below runs once per Variant, with its own temporary folder and file.
class ContactWritten : public ::testing::TestWithParam<Variant> {};

TEST_P(ContactWritten, DecodesToTheValuesItWasBuiltWith) {
    const Variant& v = GetParam();
    const bool ansi = v.layout.isAnsi();
    velmarq::test::TempDir dir;
    const pst::DecodedItem built = builtContact(v);
    const ItemFile file{.path = dir.path() / "contact.pst",
                        .format = v.format,
                        .folder = "Contacts",
                        .containerClass = "IPF.Contact"};
    // A part left out is a failure here too: the status has to be Written, and the message shows
    // the first thing left out or, if there is none, the reason.
    const ItemSaveResult written = WriteItemFile(file, built);
    ASSERT_EQ(written.status, ItemSaveStatus::Written)
        << (written.leftOut.empty() ? written.reason : written.leftOut.front());
    // Both scans read the same file, so the expected values do not depend on how the item was
    // found.
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance scan" : "normal scan");
        const std::optional<pst::DecodedItem> decoded =
            ReadFirstOfKind(file.path, v.layout, advance, pst::ITEM_KIND_CONTACT);
        // These three stop the test at once, because the lines after them dereference the item,
        // its contact and its message.
        ASSERT_TRUE(decoded);
        const pst::DecodedItem& item = *decoded;
        ASSERT_TRUE(item.pContact);
        ASSERT_TRUE(item.pMessage);
        EXPECT_EQ(item.pszMessageClass, "IPM.Contact");
        compareContacts(item, built, ansi);
        EXPECT_EQ(item.pszDisplayName, "Ann Lee");
        EXPECT_EQ(SubjectOf(item), "Ann Lee");
        EXPECT_EQ(item.pMessage->pszBody, "Met at the fair");
        EXPECT_EQ(item.pMessage->nImportance, 0);
        EXPECT_EQ(item.pMessage->pszSentRepresentingName, "Owner");
        EXPECT_EQ(item.pMessage->pszConversationTopic, "Ann Lee");
        EXPECT_EQ(item.pftCreationTime, built.pftCreationTime);
        EXPECT_EQ(item.pMessage->pftMessageDeliveryTime, built.pMessage->pftMessageDeliveryTime);
        EXPECT_EQ(entriesOf(item.pMessage->pbCategories, item, ansi),
                  std::vector<std::string>{"Family"});
        // The picture once, as stored, with all its bytes; the other attachment beside it.
        ASSERT_EQ(item.pAttachments.size(), 2u);
        // Gathered as pairs of name and bytes and then sorted, so the order in which the scan
        // lists attachments does not matter. Upper case sorts before lower case, which puts
        // "ContactPicture.jpg" ahead of "card.txt".
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> attachments;
        for (const pst::AttachmentRecord& a : item.pAttachments) {
            ASSERT_TRUE(a.pbData);
            const auto bytes = a.pbData->bytes();
            attachments.emplace_back(a.pszLongFilename.value_or(""),
                                     std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        std::sort(attachments.begin(), attachments.end());
        EXPECT_EQ(attachments[0].first, "ContactPicture.jpg");
        EXPECT_EQ(attachments[0].second, jpegLike());
        EXPECT_EQ(attachments[1].first, "card.txt");
        EXPECT_EQ(attachments[1].second, (std::vector<std::uint8_t>{'h', 'i'}));
    }
}

// The vCard readpst, an independent reader, writes of every contact file.
std::string vcardOf(const std::filesystem::path& folder) {
    // Searches by content, not by file name, so it does not depend on how readpst names its
    // output. The first file with a vCard is returned whole, and an empty string if there is none.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("BEGIN:VCARD") != std::string::npos)
            return text;
    }
    return {};
}

// Checks the file with a reader that shares no code with our decoder, so a mistake made alike by
// our writer and our decoder would still show.
TEST_P(ContactWritten, ReadpstShowsItAsAVCard) {
    const Variant& v = GetParam();
    velmarq::test::TempDir dir;
    const ItemFile file{.path = dir.path() / "contact.pst",
                        .format = v.format,
                        .folder = "Contacts",
                        .containerClass = "IPF.Contact"};
    ASSERT_EQ(WriteItemFile(file, builtContact(v)).status, ItemSaveStatus::Written);
    const velmarq::test::ReadpstExport exported =
        velmarq::test::runReadpst(file.path, dir.path() / "readpst");
    ASSERT_TRUE(exported.succeeded);
    // Each expected text is searched with a line break before it, so it must start a line, but
    // more may follow it. BDAY follows from kBirthday: 150,000,000 seconds before 1970 is 1737
    // days back plus 76,800 seconds, that is 21:20 on 1965-03-31.
    const std::string vcard = vcardOf(exported.root);
    ASSERT_FALSE(vcard.empty());
    // The file-as name, names, e-mail addresses, telephone numbers and the 1965 birthday.
    for (const std::string& line :
         {std::string("FN:pszFileUnder"), "N:" + v.surname + ";pszGivenName;pszMiddleName",
          std::string("EMAIL:pszEmail1Address"), std::string("EMAIL:pszEmail2Address"),
          std::string("EMAIL:pszEmail3Address"),
          std::string("TEL;TYPE=work,voice:pszBusinessTelephoneNumber"),
          std::string("TEL;TYPE=home,voice:pszHomeTelephoneNumber"),
          std::string("TEL;TYPE=cell,voice:pszMobileTelephoneNumber"),
          std::string("BDAY:1965-03-31T21:20:00Z"), std::string("ORG:pszCompanyName")})
        EXPECT_NE(vcard.find("\n" + line), std::string::npos) << line << " not in\n" << vcard;
}

// The Unicode surname mixes Latin and Cyrillic letters, which code page 1252 cannot hold together;
// the 8-bit one keeps an accented letter that it can.
INSTANTIATE_TEST_SUITE_P(Writer, ContactWritten,
                         ::testing::Values(Variant{"Unicode", store::PstFormat::Unicode,
                                                   pst::Layout::unicode(), "Andreúce Монтейро"},
                                           Variant{"Ansi", store::PstFormat::Ansi,
                                                   pst::Layout::ansi(), "Andreúce"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace velmarq::engine::test
