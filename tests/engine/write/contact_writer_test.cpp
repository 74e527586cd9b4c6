// The contact writer against the recording fake: each case builds one contact and checks the
// properties saved (contact fields by their targets, fixed tags, named properties with their
// types) and the ItemDone sent; one test proves every field of the contact record is written or
// named as not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/core/listed_row.h"
#include "engine/write/contact_writer.h"
#include "store/model/guid.h"
#include "store/model/prop_tags.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/env_scope.h"
#include "tests/engine/write/every_contact_field.h"
#include "tests/engine/write/saved_expect.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/rtf_writer.h"

namespace velmarq::engine::test {
namespace {

using C = pst::ContactRecord;
using store::PropValue;
using store::PT_BINARY;
using store::PT_BOOLEAN;
using store::PT_I2;
using store::PT_LONG;
using store::PT_MV_UNICODE;
using store::PT_SYSTIME;
using store::PT_UNICODE;

// Base instant in Unix seconds. Cases shift it by a few seconds to make times that differ from
// each other, so a time saved under the wrong property is noticed.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t k1965 = -150'000'000;  // 1965-03-31

// Key of a property named by number within the address set. Such a key is no fixed tag: the store
// maps it to an id, so checks go by set and number.
store::NamedPropKey Address(std::uint32_t lid) {
    return store::NamedPropKey::lid(store::PSETID_Address, lid);
}
// Key of a property named by text in the public strings set, used here to check that nothing is
// saved under such a name.
store::NamedPropKey PublicName(const char* name) {
    return store::NamedPropKey::string(store::PS_PUBLIC_STRINGS, name);
}
// Builds the string explicitly so that the variant takes its text alternative; a bare char pointer
// could also convert to bool.
PropValue Text(const char* text) {
    return std::string(text);
}

// A contact with a message record holding a subject and an empty contact record.
pst::DecodedItem Contact() {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_CONTACT)
                                .messageClass("IPM.Contact")
                                .subject("Ann Lee")
                                .build();
    // Empty but present, because the cases set fields through this pointer without checking it.
    item.pContact = std::make_unique<C>();
    return item;
}

// One row of the table: build changes the base contact, and expected lists the properties that
// must, or must not, be saved afterwards. What a case doesn't list goes unchecked, so an absence
// that matters needs its own NoFixed or NoNamed entry.
struct ContactCase {
    std::string name;
    std::function<void(pst::DecodedItem&)> build;
    std::vector<Expect> expected;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure, where it would
// otherwise dump the struct's raw bytes.
void PrintTo(const ContactCase& c, std::ostream* out) {
    *out << c.name;
}

class ContactWriter : public ::testing::TestWithParam<ContactCase> {};

// Builds a fresh contact for each case, so changes made by one never reach another.
TEST_P(ContactWriter, SavesWhatTheCaseExpects) {
    pst::DecodedItem item = Contact();
    GetParam().build(item);
    WriterFixture f;
    CheckWritten(f, item, pst::ITEM_KIND_CONTACT, GetParam().expected);
    // Checked for each case, so the class must be saved even where the case has removed the
    // contact record or the message record.
    EXPECT_EQ(TextOf(f.message().props, 0x001A), "IPM.Contact");
}

// To add a case, give it a unique name of letters and digits, since the name becomes part of the
// test's name.
std::vector<ContactCase> Cases() {
    return {
        {"NamesNumbersAndAddresses",
         [](pst::DecodedItem& i) {
             C& c = *i.pContact;
             c.pszAccount = "alee";
             c.pszAssistant = "Bo";
             c.pszBilling = "B-7";
             c.pszMileage = "12 km";
             // Each part of the business address is expected twice, as a named property and under
             // a fixed tag: the city "Lyon" goes to 0x8046 and to 0x3A27. The home country further
             // down has only its fixed tag, 0x3A5A.
             c.pszBusinessAddressCity = "Lyon";
             c.pszBusinessAddressCountry = "France";
             c.pszBusinessAddressPostalCode = "69001";
             c.pszBusinessAddressStateOrProvince = "Rhone";
             c.pszBusinessAddressStreet = "1 Rue";
             c.pszCallbackTelephoneNumber = "555-1";
             c.pszLocation = "Bldg 2";
             c.pszFlagRequest = "Call";
             // Address, type and display name of the e-mail entry are three separate properties,
             // 0x8083, 0x8082 and 0x8080, so each gets its own text to catch a mix-up.
             c.pszEmail1Address = "ann@x.org";
             c.pszEmail1AddressType = "SMTP";
             c.pszEmail1DisplayName = "Ann (ann@x.org)";
             c.pszHomeAddressCountry = "Spain";
             c.pszSurname = "Lee";
             c.pszGivenName = "Ann";
         },
         {Fixed(0x3A00, PT_UNICODE, Text("alee")),
          Fixed(0x3A30, PT_UNICODE, Text("Bo")),
          Named(Common(0x8535), PT_UNICODE, Text("B-7")),
          Named(Common(0x8534), PT_UNICODE, Text("12 km")),
          Named(Address(0x8046), PT_UNICODE, Text("Lyon")),
          Fixed(0x3A27, PT_UNICODE, Text("Lyon")),
          Named(Address(0x8049), PT_UNICODE, Text("France")),
          Fixed(0x3A26, PT_UNICODE, Text("France")),
          Named(Address(0x8048), PT_UNICODE, Text("69001")),
          Fixed(0x3A2A, PT_UNICODE, Text("69001")),
          Named(Address(0x8047), PT_UNICODE, Text("Rhone")),
          Fixed(0x3A28, PT_UNICODE, Text("Rhone")),
          Named(Address(0x8045), PT_UNICODE, Text("1 Rue")),
          Fixed(0x3A29, PT_UNICODE, Text("1 Rue")),
          Fixed(0x3A02, PT_UNICODE, Text("555-1")),
          Fixed(0x3A0D, PT_UNICODE, Text("Bldg 2")),
          Named(Common(0x8530), PT_UNICODE, Text("Call")),
          Named(Address(0x8083), PT_UNICODE, Text("ann@x.org")),
          Named(Address(0x8082), PT_UNICODE, Text("SMTP")),
          Named(Address(0x8080), PT_UNICODE, Text("Ann (ann@x.org)")),
          Fixed(0x3A5A, PT_UNICODE, Text("Spain")),
          Fixed(0x3A11, PT_UNICODE, Text("Lee")),
          Fixed(0x3A06, PT_UNICODE, Text("Ann"))}},
        // The work-address postal code and country go back to the properties they come from.
        {"WorkAddressPropertiesWhereTheyCameFrom",
         [](pst::DecodedItem& i) {
             // These two fields share the targets 0x8048 and 0x8049 with the business address,
             // whose fields stay empty here so that the values found can only be the work
             // address's.
             i.pContact->pszWorkAddressPostalCode = "10115";
             i.pContact->pszWorkAddressCountry = "Germany";
         },
         {Named(Address(0x8048), PT_UNICODE, Text("10115")),
          Named(Address(0x8049), PT_UNICODE, Text("Germany")), NoNamed(PublicName("DAV:abstract")),
          NoNamed(PublicName("Company"))}},
        {"NineteenChildren",
         [](pst::DecodedItem& i) {
             // Nineteen is the longest list of children still written; the next case goes one
             // over.
             i.pContact->pbChildrensNames = pst::RawValue(MultiValueUtf16(Numbered(19)));
         },
         {Fixed(0x3A58, PT_MV_UNICODE, Numbered(19))}},
        {"TwentyChildrenNone",
         [](pst::DecodedItem& i) {
             // At twenty the whole property is left out; the list is not cut down to nineteen.
             i.pContact->pbChildrensNames = pst::RawValue(MultiValueUtf16(Numbered(20)));
         },
         {NoFixed(0x3A58, PT_MV_UNICODE)}},
        {"NineAddressBookEntriesAndTheirTypes",
         [](pst::DecodedItem& i) {
             // This list has a lower limit than the children: nine entries are still written, ten
             // are not. The types value is saved along with them.
             i.pContact->pbLid8056 = pst::RawValue(MultiValueUtf16(Numbered(9)));
             i.pContact->nLid8057 = 3;
         },
         {Named(Address(0x8056), PT_MV_UNICODE, Numbered(9)), Named(Address(0x8057), PT_LONG, 3)}},
        {"TenAddressBookEntriesNeither",
         [](pst::DecodedItem& i) {
             // The types describe the entries, so when ten entries are too many the types must go
             // too, although their own value of 3 is fine.
             i.pContact->pbLid8056 = pst::RawValue(MultiValueUtf16(Numbered(10)));
             i.pContact->nLid8057 = 3;
         },
         {NoNamed(Address(0x8056)), NoNamed(Address(0x8057))}},
        {"TypesWithoutEntriesNot",
         [](pst::DecodedItem& i) { i.pContact->nLid8057 = 3; },
         {NoNamed(Address(0x8057))}},
        {"GenderZeroNotWritten",
         [](pst::DecodedItem& i) { i.pContact->nGender = 0; },
         {NoFixed(0x3A4D, PT_I2)}},
        {"GenderTwo",
         [](pst::DecodedItem& i) { i.pContact->nGender = 2; },
         {Fixed(0x3A4D, PT_I2, std::int16_t{2})}},
        {"Birthday1965AnniversaryAtTheEpoch",
         [](pst::DecodedItem& i) {
             // The anniversary at Unix second 0 is a real date: file times count from 1601, so its
             // stored value is 116,444,736,000,000,000, not zero. A writer that took 0 seconds for
             // "no date" would lose it.
             i.pContact->pftBirthday = StoredFileTime(FileTimeAt(k1965));
             i.pContact->pftWeddingAnniversary = StoredFileTime(FileTimeAt(0));
         },
         {Fixed(0x3A42, PT_SYSTIME, Time(k1965)), Fixed(0x3A41, PT_SYSTIME, Time(0))}},
        {"ImportanceLow",
         [](pst::DecodedItem& i) { i.pMessage->nImportance = 0; },
         {Fixed(0x0017, PT_LONG, 0)}},
        {"ImportanceAboveHighIsHigh",
         [](pst::DecodedItem& i) { i.pMessage->nImportance = 5; },
         {Fixed(0x0017, PT_LONG, 2)}},
        {"NoImportance", [](pst::DecodedItem&) {}, {NoFixed(0x0017, PT_LONG)}},
        {"DisplayNameOnlyOnTheItem",
         [](pst::DecodedItem& i) { i.pszDisplayName = "Ann Lee"; },
         {Fixed(0x3001, PT_UNICODE, Text("Ann Lee"))}},
        {"ContactDisplayNameWins",
         [](pst::DecodedItem& i) {
             // Both names are set to different texts to show the order of choice: the contact's
             // own name first, the item's name only when the contact has none, as in the case
             // above.
             i.pszDisplayName = "Item name";
             i.pContact->pszDisplayName = "Contact name";
         },
         {Fixed(0x3001, PT_UNICODE, Text("Contact name"))}},
        {"ShortRtfKeepsThePlainBody",
         [](pst::DecodedItem& i) {
             // The RTF is only 15 characters long and counts as too short to use, so the plain
             // text is saved and no compressed RTF property appears beside it.
             i.pMessage->pszBody = "plain";
             i.pMessage->pbRtfCompressed =
                 pst::RawValue(velmarq::test::UncompressedRtfValue("{\\rtf1 abcdefg}"));
         },
         {Fixed(0x1000, PT_UNICODE, Text("plain")), NoFixed(0x1009, PT_BINARY)}},
        {"NoContactRecord",
         [](pst::DecodedItem& i) {
             // The item is still written as a contact from its message record alone; only the
             // contact fields, such as 0x3A00, are missing.
             i.pContact.reset();
             i.pMessage->pszBody = "plain";
             i.pMessage->pszSentRepresentingName = "Owner";
         },
         {Fixed(0x0E07, PT_LONG, 0), Fixed(0x0037, PT_UNICODE, Text("Ann Lee")),
          Fixed(0x1000, PT_UNICODE, Text("plain")), Fixed(0x0042, PT_UNICODE, Text("Owner")),
          NoFixed(0x3A00, PT_UNICODE)}},
        {"NoMessageRecord",
         [](pst::DecodedItem& i) {
             // The subject lives in the message record and goes with it, while the contact fields
             // are still saved. The message flags (0x0E07) are then 1, which is read, where the
             // case above with a message record has 0.
             i.pMessage.reset();
             i.pContact->pszSurname = "Lee";
         },
         {Fixed(0x0E07, PT_LONG, 1), NoFixed(0x0037, PT_UNICODE),
          Fixed(0x3A11, PT_UNICODE, Text("Lee"))}},
        {"StoredCreationAndModificationTimes",
         [](pst::DecodedItem& i) {
             // With a creation time stored, the submit time 60 seconds earlier must not replace
             // it. The delivery time has its own property, 0x0E06.
             i.pftCreationTime = StoredFileTime(FileTimeAt(kNow));
             i.pftLastModificationTime = StoredFileTime(FileTimeAt(kNow + 60));
             i.pMessage->pftClientSubmitTime = StoredFileTime(FileTimeAt(kNow - 60));
             i.pMessage->pftMessageDeliveryTime = StoredFileTime(FileTimeAt(kNow + 5));
         },
         {Fixed(0x3007, PT_SYSTIME, Time(kNow)), Fixed(0x3008, PT_SYSTIME, Time(kNow + 60)),
          Fixed(0x0E06, PT_SYSTIME, Time(kNow + 5))}},
        {"CreationFromTheSubmitTime",
         [](pst::DecodedItem& i) {
             i.pMessage->pftClientSubmitTime = StoredFileTime(FileTimeAt(kNow - 60));
         },
         {Fixed(0x3007, PT_SYSTIME, Time(kNow - 60)), NoFixed(0x0E06, PT_SYSTIME),
          NoFixed(0x3008, PT_SYSTIME)}},
        {"SentRepresentingNameAndTopic",
         [](pst::DecodedItem& i) {
             // The one stored name is saved twice, as sender name (0x0C1A) and as represented
             // sender name (0x0042).
             i.pMessage->pszSentRepresentingName = "Owner";
             i.pMessage->pszConversationTopic = "Ann Lee";
         },
         {Fixed(0x0C1A, PT_UNICODE, Text("Owner")), Fixed(0x0042, PT_UNICODE, Text("Owner")),
          Fixed(0x0070, PT_UNICODE, Text("Ann Lee"))}},
        {"PrivateAndReminderAtTheTime",
         [](pst::DecodedItem& i) {
             i.pAppointment = std::make_unique<pst::AppointmentRecord>();
             // The single private flag sets four properties: the named flag 0x8506, sensitivity 2
             // (private), and the two that forbid an alternate recipient and reassignment.
             i.pAppointment->nPrivate = 1;
             // A delta of 0 means a reminder at the very time, not the lack of one, so 0x8501 must
             // be saved with 0.
             i.pAppointment->nReminderDelta = 0;
         },
         {Named(Common(0x8506), PT_BOOLEAN, true), Fixed(0x0002, PT_BOOLEAN, false),
          Fixed(0x002B, PT_BOOLEAN, true), Fixed(0x0036, PT_LONG, 2),
          Named(Common(0x8501), PT_LONG, 0)}},
        {"ReminderSoundFromTheTaskRecord",
         [](pst::DecodedItem& i) {
             // The sound file is read from the task record even though the item is a contact, so a
             // contact may carry a task record for this alone.
             i.pTask = std::make_unique<pst::TaskRecord>();
             i.pTask->pszReminderSoundFile = "ding.wav";
         },
         {Named(Common(0x851F), PT_UNICODE, Text("ding.wav"))}},
        {"CategoriesAndLinkedContacts",
         [](pst::DecodedItem& i) {
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Family"}));
             i.pMessage->pbContacts = pst::RawValue(MultiValueUtf16({"Bo"}));
         },
         {Named(Keywords(), PT_MV_UNICODE, std::vector<std::string>{"Family"}),
          Named(Common(0x853A), PT_MV_UNICODE, std::vector<std::string>{"Bo"})}},
        {"TwentyCategoriesNone",
         [](pst::DecodedItem& i) {
             // Categories follow the rule for the children's names: twenty entries drop the whole
             // property.
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16(Numbered(20)));
         },
         {NoNamed(Keywords())}},
    };
}

// The instantiated cases run as the suite Writer/ContactWriter, apart from the plain tests below
// that use the bare name ContactWriter.
INSTANTIATE_TEST_SUITE_P(Writer, ContactWriter, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return p.param.name; });

TEST(ContactWriter, ThePictureBecomesThePhotoOnceAndOtherAttachmentsStay) {
    pst::DecodedItem item = Contact();
    // The bytes are no real image: the writer recognises the picture by its file name, here in a
    // different letter case from the usual "ContactPicture.jpg".
    const std::vector<std::uint8_t> picture(2048, 0xD8);
    item.pAttachments.push_back(AttachmentWith("contactpicture.JPG", std::nullopt, picture));
    item.pAttachments.push_back(AttachmentWith("card.txt", std::nullopt, {1, 2, 3}));
    WriterFixture f;
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << f.session.log().text();
    ASSERT_EQ(f.saved().size(), 1u);
    // The log shows the path taken: one picture call with the length and the name as stored, and
    // one addBytes call, for card.txt. A second addBytes would mean that the picture was saved
    // twice.
    const auto pictures = f.session.log().callsOf("item.setContactPicture");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].args, (std::vector<std::string>{"2048", "contactpicture.JPG"}));
    EXPECT_EQ(f.session.log().callsOf("attachments.addBytes").size(), 1u);
    const store::MapiMessage& m = f.message();
    ASSERT_EQ(m.attachments.size(), 2u);
    std::size_t photos = 0;
    // The property must be present and true to count: get gives null for an attachment without it,
    // which is tested before the value is read.
    for (const store::Attachment& a : m.attachments)
        if (const PropValue* photo = a.props.get(store::PR_ATTACHMENT_CONTACTPHOTO);
            photo && std::get<bool>(*photo)) {
            ++photos;
            EXPECT_EQ(store::readAttachmentBytes(a), store::Bytes(picture));
        }
    EXPECT_EQ(photos, 1u);
    // The count reported to the sink includes the photo, as it is saved as an attachment too.
    EXPECT_EQ(f.sink.items.back().attachmentCount, 2u);
}

// Whatever the local zone, a date is the stored instant to the tick: before 1970, and at a local
// time that a change to or from summer time skips or repeats.
TEST(ContactWriter, DatesAreTheStoredInstantsInEveryZone) {
    // A tick is 100 nanoseconds, so this adds 0.1234567 seconds. A date that passes through whole
    // seconds on its way would lose it and fail.
    constexpr std::uint64_t kTicks = 1'234'567;
    // k1965 falls on a whole minute, so the extra 37 seconds also reveal a rounding to minutes.
    const std::uint64_t birthday = FileTimeAt(k1965 + 37) + kTicks;
    // The clock times in these two comments are UTC. In the second zone below, 02:30 taken as
    // local time does not exist, because clocks jump from 02:00 to 03:00 that day; 01:30 UTC in
    // October is 02:30 there, in the hour that occurs twice.
    const std::uint64_t inTheGap = FileTimeAt(1'616'898'600) + kTicks;      // 2021-03-28 02:30
    const std::uint64_t inTheOverlap = FileTimeAt(1'635'643'800) + kTicks;  // 2021-10-31 01:30
    // POSIX zone strings count offsets westwards, so "IST-5:30" lies east of UTC. The list covers
    // no offset, both sides of UTC, half-hour offsets, and a last zone whose summer time shifts by
    // only 30 minutes.
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                             "IST-5:30", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
        SCOPED_TRACE(zone);
        // Set before the item is built and written, so that any local time conversion on the way
        // would use this zone.
        EnvScope tz("TZ", zone);
        for (const std::uint64_t anniversary : {inTheGap, inTheOverlap}) {
            pst::DecodedItem item = Contact();
            item.pContact->pftBirthday = StoredFileTime(birthday);
            item.pContact->pftWeddingAnniversary = StoredFileTime(anniversary);
            WriterFixture f;
            f.write(item);
            // message() needs a saved message, so this stops the test before the two reads if
            // nothing was saved.
            ASSERT_EQ(f.saved().size(), 1u);
            EXPECT_EQ(TimeOf(f.message().props, 0x3A42), birthday);
            EXPECT_EQ(TimeOf(f.message().props, 0x3A41), anniversary);
        }
    }
}

TEST(ContactWriter, EveryFieldIsWrittenOrNamedAsNotWritten) {
    pst::DecodedItem item = Contact();
    // Each returned entry pairs a field's name with the text its value leaves in the call log. The
    // texts must differ from each other, or one field's put would vouch for another that is never
    // written.
    const std::vector<FieldSet> fields = SetEveryField(*item.pContact);
    WriterFixture f;
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << f.session.log().text();
    std::set<std::string> seen;
    // Failed calls are skipped because their arguments never reached the saved contact.
    for (const auto& call : f.session.log().calls())
        if (!call.failed)
            seen.insert(call.args.begin(), call.args.end());
    const auto notWritten = ContactFieldsNotWritten();
    // Catches a stale entry: a name on the list that matches no field of the record would
    // otherwise go unnoticed.
    for (const std::string_view name : notWritten)
        EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                                [&](const FieldSet& set) { return set.name == name; }))
            << name << " is no field of the contact record";
    for (const FieldSet& field : fields) {
        const bool listed =
            std::find(notWritten.begin(), notWritten.end(), field.name) != notWritten.end();
        // Works both ways: a field must be either seen in the log or on the list, never both and
        // never neither. A new field therefore fails here until the writer puts it or the list
        // names it, provided SetEveryField sets it.
        EXPECT_EQ(seen.contains(field.seen), !listed)
            << field.name
            << (listed ? " is written though named as not written"
                       : " is neither written nor named as not written");
    }
}

}  // namespace
}  // namespace velmarq::engine::test
