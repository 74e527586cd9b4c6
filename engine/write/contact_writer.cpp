/*
 * Copies a decoded contact onto an item of the new store, most of it through contactRows, a table
 * that gives each field's source and the property it goes to. Small builders give a text row its
 * kind of target: a contact class field, a fixed tag, a typed property or a named address
 * property. PutContactProperties runs the table, then adds pieces from the task and appointment
 * records, and putMessageLevel ends with times, sender, recipients, bodies, attachments and
 * subject. WriteContactItem creates the item before this and saves it after.
 */
#include "engine/write/contact_writer.h"

#include <array>

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"
#include "engine/write/message_parts.h"
#include "engine/write/private_block.h"
#include "engine/write/property_rows.h"
#include "pst/item/item_kind.h"

namespace velmarq::engine {
namespace {

using store::PSETID_Address;
using store::PSETID_Common;
using C = pst::ContactRecord;
using Row = PropertyRow<C>;
using TextField = std::optional<std::string> C::*;

constexpr std::string_view kContactClass = "IPM.Contact";
constexpr std::string_view kPictureName = "ContactPicture.jpg";
// Arrays of this many entries or more are damage, not data.
constexpr std::uint32_t kMostChildren = 19;
// By the rule above eight entries still count as data and nine as damage; for the children the
// line runs between 18 and 19.
constexpr std::uint32_t kMostProviderEntries = 9;
// The top of MAPI's importance scale: 0 low, 1 normal, 2 high.
constexpr std::int32_t kImportanceHigh = 2;

// The decoder keeps the number 0x80CF without its property set, so no place for it is known.
constexpr std::array<std::string_view, 1> kNotWritten{{
    "pszLid80CF",
}};

// The default group 0 leaves a row on its own; rows with the same other number form one step. The
// business postal code shows it: 0x60040012 and tag 0x3A2A both carry group 1, so the two places
// go together.
Row field(const char* what, TextField source, std::uint32_t classField, std::uint8_t group = 0) {
    return {what, nullptr, FromText(source), ClassField(store::ItemClassKind::Contact, classField),
            group};
}
// Takes the bare property id and adds the Unicode type: 0x3A00 becomes the MAPI tag 0x3A00001F,
// with the id in the high half and the type in the low one.
Row tag(const char* what, TextField source, std::uint16_t id, std::uint8_t group = 0) {
    return {what, nullptr, FromText(source), FixedTag(store::makeTag(id, store::PT_UNICODE)),
            group};
}
Row typed(const char* what, TextField source, store::ItemProperty property) {
    return {what, nullptr, FromText(source), Typed(property)};
}
// A named property is known by its set and number together, so a number such as 0x8048 counts
// within PSETID_Address and is not a tag id.
Row address(const char* what, TextField source, std::uint32_t lid) {
    return {what, nullptr, FromText(source), NamedLid(PSETID_Address, lid, store::PT_UNICODE)};
}
// A flag the decoder reads as 1 only when it is set: a cleared flag is the store's own default.
Row flag(const char* what, bool (*set)(const C&), std::uint16_t id) {
    // The condition decides whether the flag is put, and the value is then 1. It is a plain
    // function pointer, so a lambda given here cannot capture.
    return {what, set, FromConstant<C>(1), FixedTag(store::makeTag(id, store::PT_BOOLEAN))};
}

// The contact's own display name, else the item's: only files of the 8-bit layout copy it into
// the contact record.
std::optional<store::PropValue> displayNameOf(const ItemWrite& write, const C& c) {
    // Presence decides, not content: an empty but stored contact name still wins over the item's.
    // With neither present there is no value to put.
    const std::optional<std::string>& name =
        c.pszDisplayName ? c.pszDisplayName : write.item.pszDisplayName;
    return name ? std::optional<store::PropValue>(*name) : std::nullopt;
}

// The kinds of address-book entries, a bit mask taken as it is stored.
std::optional<store::PropValue> providerTypesOf(const ItemWrite&, const C& c) {
    // PT_LONG is a signed 32-bit number, so the mask is cast: a set top bit makes it negative, but
    // the bits stay the same. A value comes back even for 0.
    return store::PropValue(static_cast<std::int32_t>(c.nLid8057));
}

// The contact's own map, in the order its properties are written. The business city, postal
// code, state and street also go back to their own tags; the postal code, state and street each
// go to both places as one step.
const std::vector<Row>& contactRows() {
    // Built on the first call and shared after that. The business city sits in two rows without a
    // group, so each is a step of its own, unlike the postal code, state and street. The text
    // members share one type, so the compiler accepts a member paired with another field's number;
    // check both when a row is added or changed.
    static const std::vector<Row> rows{
        tag("account", &C::pszAccount, 0x3A00),
        field("assistant", &C::pszAssistant, 0x60040004),
        field("assistant telephone", &C::pszAssistantTelephoneNumber, 0x60040006),
        typed("billing", &C::pszBilling, store::ItemProperty::BillingInformation),
        field("business address", &C::pszWorkAddress, 0x6004000C),
        field("business city", &C::pszBusinessAddressCity, 0x6004000E),
        tag("business city tag", &C::pszBusinessAddressCity, 0x3A27),
        field("business country", &C::pszBusinessAddressCountry, 0x60040010),
        field("business fax", &C::pszBusinessFaxNumber, 0x6004001A),
        field("primary fax", &C::pszPrimaryFaxNumber, 0x600400B2),
        field("business home page", &C::pszBusinessHomePage, 0x6004001C),
        field("business telephone", &C::pszBusinessTelephoneNumber, 0x6004001E),
        field("second business telephone", &C::pszBusiness2TelephoneNumber, 0x6004000A),
        field("business post office box", &C::pszBusinessAddressPostOfficeBox, 0x60040014),
        field("business postal code", &C::pszBusinessAddressPostalCode, 0x60040012, 1),
        tag("business postal code tag", &C::pszBusinessAddressPostalCode, 0x3A2A, 1),
        field("business state", &C::pszBusinessAddressStateOrProvince, 0x60040016, 2),
        tag("business state tag", &C::pszBusinessAddressStateOrProvince, 0x3A28, 2),
        field("business street", &C::pszBusinessAddressStreet, 0x60040018, 3),
        tag("business street tag", &C::pszBusinessAddressStreet, 0x3A29, 3),
        field("car telephone", &C::pszCarTelephoneNumber, 0x60040022),
        field("company main telephone", &C::pszCompanyMainPhoneNumber, 0x6004002B),
        {"children", nullptr, FromStrings(&C::pbChildrensNames, kMostChildren),
         FixedTag(store::makeTag(0x3A58, store::PT_MV_UNICODE))},
        field("company", &C::pszCompanyName, 0x6004002D),
        field("computer network name", &C::pszComputerNetworkName, 0x6004002F),
        field("customer id", &C::pszCustomerId, 0x60040031),
        field("TTY/TDD telephone", &C::pszTtyTddPhoneNumber, 0x600400CC),
        field("postal address", &C::pszPostalAddress, 0x60040086),
        field("department", &C::pszDepartmentName, 0x60040033),
        field("FTP site", &C::pszFtpSite, 0x6004004F),
        field("file under", &C::pszFileUnder, 0x60040051),
        field("surname", &C::pszSurname, 0x60040083),
        {"display name", nullptr, FromComputed<C>(&displayNameOf),
         ClassField(store::ItemClassKind::Contact, 0x6004004B)},
        {"gender", nullptr, FromInteger(&C::nGender, 1),
         ClassField(store::ItemClassKind::Contact, 0x60040054)},
        field("government id", &C::pszGovernmentIdNumber, 0x60040056),
        field("hobbies", &C::pszHobbies, 0x60040059),
        field("home address", &C::pszHomeAddress, 0x6004005D),
        field("home city", &C::pszHomeAddressCity, 0x6004005F),
        field("home country", &C::pszHomeAddressCountry, 0x60040061),
        field("home fax", &C::pszHomeFaxNumber, 0x6004006B),
        field("home telephone", &C::pszHomeTelephoneNumber, 0x6004006D),
        field("second home telephone", &C::pszHome2TelephoneNumber, 0x6004005B),
        field("home post office box", &C::pszHomeAddressPostOfficeBox, 0x60040065),
        field("home postal code", &C::pszHomeAddressPostalCode, 0x60040063),
        field("home state", &C::pszHomeAddressStateOrProvince, 0x60040067),
        field("home street", &C::pszHomeAddressStreet, 0x60040069),
        field("instant messaging address", &C::pszInstantMessagingAddress, 0x6004006F),
        {"address-book entries", nullptr, FromStrings(&C::pbLid8056, kMostProviderEntries),
         NamedLid(PSETID_Address, 0x8056, store::PT_MV_UNICODE)},
        {"address-book entry types", nullptr, FromComputed<C>(&providerTypesOf),
         NamedLid(PSETID_Address, 0x8057, store::PT_LONG), 0, true},
        field("address 0x80A1", &C::pszLid80A1, 0x600400DA),
        tag("callback telephone", &C::pszCallbackTelephoneNumber, 0x3A02),
        field("initials", &C::pszInitials, 0x60040071),
        field("ISDN number", &C::pszIsdnNumber, 0x60040075),
        field("title", &C::pszTitle, 0x60040077),
        field("language", &C::pszLanguage, 0x6004007B),
        tag("location", &C::pszLocation, 0x3A0D),
        field("manager", &C::pszManagerName, 0x60040094),
        field("middle name", &C::pszMiddleName, 0x60040096),
        typed("mileage", &C::pszMileage, store::ItemProperty::Mileage),
        field("mobile telephone", &C::pszMobileTelephoneNumber, 0x60040098),
        field("nickname", &C::pszNickname, 0x6004009E),
        field("office location", &C::pszOfficeLocation, 0x600400A0),
        field("organizational id", &C::pszOrganizationalIdNumber, 0x600400A2),
        field("other address", &C::pszOtherAddress, 0x600400A4),
        field("other city", &C::pszOtherAddressCity, 0x600400A6),
        field("other country", &C::pszOtherAddressCountry, 0x600400A8),
        field("other telephone", &C::pszOtherTelephoneNumber, 0x600400B4),
        field("other post office box", &C::pszOtherAddressPostOfficeBox, 0x600400AC),
        field("other postal code", &C::pszOtherAddressPostalCode, 0x600400AA),
        field("other state", &C::pszOtherAddressStateOrProvince, 0x600400AE),
        field("other street", &C::pszOtherAddressStreet, 0x600400B0),
        field("pager", &C::pszPagerTelephoneNumber, 0x600400B6),
        field("personal home page", &C::pszPersonalHomePage, 0x600400B8),
        field("primary telephone", &C::pszPrimaryTelephoneNumber, 0x600400BA),
        field("profession", &C::pszProfession, 0x600400BC),
        field("radio telephone", &C::pszRadioTelephoneNumber, 0x600400BE),
        field("preferred name", &C::pszPreferredByName, 0x600400C0),
        {"flag request", nullptr, FromText(&C::pszFlagRequest),
         NamedLid(PSETID_Common, 0x8530, store::PT_UNICODE)},
        field("generation", &C::pszGeneration, 0x600400C6),
        field("spouse", &C::pszSpouseName, 0x600400C4),
        field("telex", &C::pszTelexNumber, 0x600400C8),
        field("free/busy location", &C::pszFreeBusyLocation, 0x60040073),
        field("e-mail 1 address", &C::pszEmail1Address, 0x60040035),
        field("e-mail 1 address type", &C::pszEmail1AddressType, 0x60040037),
        field("e-mail 2 address", &C::pszEmail2Address, 0x6004003B),
        field("e-mail 2 address type", &C::pszEmail2AddressType, 0x6004003D),
        field("e-mail 3 address", &C::pszEmail3Address, 0x60040043),
        field("e-mail 3 address type", &C::pszEmail3AddressType, 0x60040045),
        // Back where they come from, so that readers of the business address find them.
        address("business postal code property", &C::pszWorkAddressPostalCode, 0x8048),
        {"birthday", nullptr, FromInstant(&C::pftBirthday),
         ClassField(store::ItemClassKind::Contact, 0x60040008)},
        {"anniversary", nullptr, FromInstant(&C::pftWeddingAnniversary),
         ClassField(store::ItemClassKind::Contact, 0x60040002)},
        field("e-mail 1 display name", &C::pszEmail1DisplayName, 0x600400E3),
        field("e-mail 2 display name", &C::pszEmail2DisplayName, 0x6004003F),
        field("e-mail 3 display name", &C::pszEmail3DisplayName, 0x60040047),
        field("given name", &C::pszGivenName, 0x6004004D),
        address("business country property", &C::pszWorkAddressCountry, 0x8049),
        field("name prefix", &C::pszDisplayNamePrefix, 0x600400CA),
        field("user field 1", &C::pszUserField1, 0x600400CE),
        field("user field 2", &C::pszUserField2, 0x600400D0),
        field("user field 3", &C::pszUserField3, 0x600400D2),
        field("user field 4", &C::pszUserField4, 0x600400D4),
        tag("keyword", &C::pszKeyword, 0x3A0B),
        flag(
            "mail permission", [](const C& c) { return c.bMailPermission != 0; }, 0x3A0E),
        flag(
            "send rich information", [](const C& c) { return c.bSendRichInfo != 0; }, 0x3A40),
        tag("transmittable display name", &C::pszTransmittableDisplayName, 0x3A20),
        address("e-mail 1 original display name", &C::pszEmail1OriginalDisplayName, 0x8084),
        address("e-mail 2 original display name", &C::pszEmail2OriginalDisplayName, 0x8094),
        address("e-mail 3 original display name", &C::pszEmail3OriginalDisplayName, 0x80A4),
    };
    return rows;
}

// From the appointment record a contact may carry: the reminder offset, 0 (at the time) included.
const std::array<PropertyRow<pst::AppointmentRecord>, 1>& reminderRows() {
    // Kept apart from the contact's table because a row reads from one record type. Of the
    // appointment record's fields this table takes the reminder offset alone.
    static const std::array<PropertyRow<pst::AppointmentRecord>, 1> rows{{
        {"reminder delta", nullptr, FromInteger(&pst::AppointmentRecord::nReminderDelta),
         NamedLid(PSETID_Common, 0x8501, store::PT_LONG)},
    }};
    return rows;
}

// The equal length turns the prefix match into a whole-name match without regard to case:
// "contactpicture.JPG" fits, while "ContactPicture.jpg.txt" has 22 characters against 18 and does
// not.
bool isPictureName(std::string_view name) {
    return name.size() == kPictureName.size() && pst::MatchPrefixNoCase(name, kPictureName);
}

// The first attachment named as the contact's picture becomes the photo, under its stored name,
// and is not added a second time; when the store refuses it, it is added as a plain attachment.
void writeAttachmentsAndPicture(ItemWrite& write) {
    // Shared by reference with the callback, so it lasts over the whole walk through the
    // attachments.
    bool pictureSet = false;
    WriteAttachments(write, [&](const pst::AttachmentRecord& attachment, const std::string& name) {
        // False hands the attachment back to be added in the plain way, which is also what a
        // second picture gets.
        if (pictureSet || !isPictureName(name))
            return false;
        // The result tells whether the store took the picture. After a refusal the flag stays
        // false, so a later attachment of the same name gets its try.
        pictureSet = write.guarded("contact picture " + name, [&] {
            write.target->setContactPicture(ContentOf(attachment), name);
        });
        // The photo is counted here because the callback's true keeps it from being added as a
        // plain attachment.
        if (pictureSet)
            ++write.attachmentsAdded;
        return pictureSet;
    });
}

// The creation time as stored, else the submit time.
std::optional<ItemTime> creationTimeOf(const pst::DecodedItem& item) {
    // A creation time that yields no ItemTime falls through to the submit time; without a message
    // record the result is then empty.
    if (auto created = ItemTimeFromStored(item.pftCreationTime))
        return created;
    return item.pMessage ? ItemTimeFromStored(item.pMessage->pftClientSubmitTime) : std::nullopt;
}

// Puts what belongs to the item as a message rather than to the contact record. The delivery time,
// sender, topic, importance, linked contacts and keywords wait for a message record. The
// recipients, bodies, attachments and subject are tried either way.
void putMessageLevel(ItemWrite& write) {
    // In MAPI's numbering 0x3007 is the creation time, 0x0E06 the delivery time, 0x3008 the last
    // modification time and 0x0070 the conversation topic.
    PutTime(write, 0x3007, creationTimeOf(write.item));
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (m)
        PutTime(write, 0x0E06, ItemTimeFromStored(m->pftMessageDeliveryTime));
    PutTime(write, 0x3008, ItemTimeFromStored(write.item.pftLastModificationTime));
    if (m) {
        PutSender(write, *m);
        PutText(write, 0x0070, m->pszConversationTopic);
        PutImportance(write, kImportanceHigh);
        PutLinkedContacts(write, kMostLinkedContacts);
        PutKeywords(write, m->pbCategories, kMostKeywords);
    }
    // The result is left unused: unlike the appointment writer, this one puts no display list for
    // the recipients.
    AddStoredRecipients(write);
    PutBodies(write, {.rtfOnlyWithoutHtml = false});
    // Goes through the picture check and not straight to WriteAttachments, or the photo would end
    // as a plain attachment.
    writeAttachmentsAndPicture(write);
    PutItemSubject(write);
}

}  // namespace

// The span points at a constant with static storage, so a caller may keep it. A field that gains a
// row in the table has to leave that list.
std::span<const std::string_view> ContactFieldsNotWritten() {
    return kNotWritten;
}

void PutContactProperties(ItemWrite& write) {
    if (const C* contact = write.item.pContact.get()) {
        // A fixed text, not the decoded class, and just for an item with a contact record;
        // otherwise this step leaves the target's class as it is.
        write.guarded("message class", [&] {
            write.target->set(store::ItemProperty::MessageClass, std::string(kContactClass));
        });
        RunPropertyRows<C>(write, *contact, contactRows());
    }
    // Both the record and its sound must be there. The reminder time in the same record is not put
    // by this step.
    if (const pst::TaskRecord* task = write.item.pTask.get(); task && task->pszReminderSoundFile)
        write.guarded("reminder sound", [&] {
            write.target->set(store::ItemProperty::ReminderSoundFile, *task->pszReminderSoundFile);
        });
    PutPrivateBlock(write, PrivateBlockSteps::EachPut);
    // Does not depend on the contact record: an appointment record alone is enough for the
    // reminder offset.
    if (const pst::AppointmentRecord* appointment = write.item.pAppointment.get())
        RunPropertyRows<pst::AppointmentRecord>(write, *appointment, reminderRows());
    putMessageLevel(write);
}

void WriteContactItem(ItemWrite& write, store::IMailFolder& folder) {
    // A failed create ends the work: nothing is put, attached, saved or reported here. After a
    // good one the save comes last, so that it takes in the properties and the staged items.
    if (!CreateKindItem(write, folder))
        return;
    PutContactProperties(write);
    AttachStagedItems(write);
    SaveAndReport(write);
}

}  // namespace velmarq::engine
