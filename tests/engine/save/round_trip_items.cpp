/*
 * Builds synthetic mailbox items field by field and lists the functions that build them in a
 * table, so that a test can build an item, save it and compare what comes back. Control starts in
 * the table: a caller takes a row, calls its build pointer with an ItemText, and gets a fresh item
 * whose text suits the Unicode or the ANSI layout. The builders share small helpers for times,
 * multi-valued lists and RTF, and set what the mail builder does not take directly on the item's
 * records. Two further lists name the dump paths that a comparison must not expect back unchanged.
 */
#include "tests/engine/save/round_trip_items.h"

#include <variant>

#include "engine/write/contact_writer.h"
#include "pst/item/field_rules.h"
#include "pst/text/code_page.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/rtf_writer.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::UncompressedRtfValue;

// Instants near the daylight-saving changes of the test's zones: each pair is one local wall time
// twice (an overlap), so that a trip through local time turns one into the other.
constexpr std::int64_t kCetOverlapFirst = 1635640207;   // 2021-10-31 00:30:07 UTC
// 3600 seconds after the first. Both read 02:30:07 on a Central European clock, once at +2 and
// once at +1.
constexpr std::int64_t kCetOverlapSecond = 1635643807;  // 2021-10-31 01:30:07 UTC
constexpr std::int64_t kEstOverlapFirst = 1636263009;   // 2021-11-07 05:30:09 UTC
// Both instants of this pair read 01:30:09 on a US Eastern clock, first at -4 and then at -5.
constexpr std::int64_t kEstOverlapSecond = 1636266609;  // 2021-11-07 06:30:09 UTC
// The instant at which the clock jumps from 02:00 to 03:00. It is a valid UTC time, but the wall
// time 02:00 does not exist on that day.
constexpr std::int64_t kEstGap = 1615705200;            // 2021-03-14 07:00:00 UTC, 02:00 EST
constexpr std::int64_t kHowOverlapFirst = 1617461111;   // 2021-04-03 14:45:11 UTC (+11)
// This zone shifts by half an hour: the pair is 1800 seconds apart and both read 01:45:11 on 4
// April local time. Code that assumes a one-hour shift goes wrong here even if it handles the two
// pairs above.
constexpr std::int64_t kHowOverlapSecond = 1617462911;  // 2021-04-03 15:15:11 UTC (+10:30)
constexpr std::int64_t kHowGap = 1633190400;            // 2021-10-02 16:00:00 UTC, 02:00 +10:30
constexpr std::int64_t kCetGap = 1616893200;            // 2021-03-28 01:00:00 UTC, 02:00 CET
// Negative, as it lies 1661 days before the Unix epoch. A conversion through an unsigned number of
// seconds would turn it into a date far in the future.
constexpr std::int64_t kBirthday1965 = -143510400;      // 1965-06-15 00:00:00 UTC
constexpr std::int64_t kDue1969 = -14182940;            // 1969-07-20 20:17:40 UTC
// A valid instant that equals the error value of mktime, so code that takes -1 for a failure would
// drop it.
constexpr std::int64_t kJustBefore1970 = -1;            // 1969-12-31 23:59:59 UTC
// Ticks below the second, which a conversion through seconds loses.
constexpr std::uint64_t kTicks = 1234567;

// The ticks are units of 100 nanoseconds added to the whole second. They must stay below
// 10,000,000 or the result runs into the next second; kTicks adds 0.1234567 s.
std::uint64_t at(std::int64_t unixSeconds, std::uint64_t ticks = 0) {
    return FileTimeAt(unixSeconds) + ticks;
}

// The same instant as at() gives, wrapped as a raw value for the record fields. The mail builder's
// time setters take the plain number from at() instead.
pst::RawValue instant(std::int64_t unixSeconds, std::uint64_t ticks = 0) {
    return StoredFileTime(at(unixSeconds, ticks));
}

// Both layouts go through this one encoding, so only the entries' text differs between them. The
// entries keep the order given here.
pst::RawValue multiValue(const std::vector<std::string>& entries) {
    return pst::RawValue(MultiValueUtf16(entries));
}

// Copies the characters without a terminating zero, so an attachment is exactly as long as its
// text.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// The words go into the RTF unescaped, so they must be plain ASCII without braces or backslashes,
// which RTF reads as syntax. This is why the callers pass English text and not a pick() of two
// languages.
std::vector<std::uint8_t> rtfOf(const std::string& words) {
    return UncompressedRtfValue("{\\rtf1\\ansi\\deff0 " + words + " and more words\\par}");
}

// Takes and returns the builder by non-const reference, so a caller needs a named builder: a
// temporary does not bind to it.
MailItemBuilder& withSender(MailItemBuilder& b, const ItemText& t) {
    return b.sentRepresentingName(t.pick("Анна Организатор", "Anne Organisatrice"))
        .sentRepresentingAddress("anne@example.org")
        .sentRepresentingAddrType("SMTP");
}

// Creates the record on the first call and returns the same one afterwards, so that a later call
// keeps the fields already set. Items of other kinds use it too, because some of their values,
// such as the private flag, live in the appointment record.
pst::AppointmentRecord& appointmentOf(pst::DecodedItem& item) {
    if (!item.pAppointment)
        item.pAppointment = std::make_unique<pst::AppointmentRecord>();
    return *item.pAppointment;
}

// Start and end are an hour apart in UTC but show the same wall time in Central Europe. If a save
// goes through local time, the two instants can no longer be told apart and the appointment loses
// its length.
pst::DecodedItem singleAppointment(const ItemText& t) {
    MailItemBuilder b;
    b.kind(pst::ITEM_KIND_APPOINTMENT)
        .messageClass("IPM.Appointment")
        .subject(t.pick("Планёрка в понедельник", "Réunion du lundi"))
        .body(t.pick("Повестка дня", "Ordre du jour"))
        .compressedRtf(rtfOf("Agenda of the Monday meeting"))
        .submitTime(at(kCetGap, kTicks))
        .deliveryTime(at(kCetGap + 1))
        .recipient("Bo Invitee", "bo@example.org", "SMTP", 1)
        .attachment("agenda.txt", bytesOf("first point, second point"));
    // The lines below use pMessage without a check, so they depend on build() having made the
    // message record.
    pst::DecodedItem item = withSender(b, t).build();
    // One entry follows the layout's language and one is plain ASCII, so a single list mixes both.
    item.pMessage->pbCategories = multiValue({t.pick("Красный", "Rouge"), "Blue"});
    item.pMessage->pbContacts = multiValue({"Linked One", "Linked Two"});
    pst::AppointmentRecord& a = appointmentOf(item);
    a.pftStart = instant(kCetOverlapFirst, kTicks);
    a.pftEnd = instant(kCetOverlapSecond);
    a.pszLocation = t.pick("Переговорная 4", "Salle 4 à l'étage");
    a.nBusyStatus = 2;
    a.nAppointmentColor = 3;
    a.nAppointmentSubType = 1;
    a.nReminderDelta = 15;
    a.nReminderSet = 1;
    a.nConferencingCheck = 1;
    // Zero here and 1 in the recurring appointment, so the two items together carry both values.
    a.nConferencingType = 0;
    a.pszOrganizerAlias = "anne";
    a.pszDirectory = "ils.example.org";
    a.nPrivate = 1;
    a.pszTimeZoneDescription = t.pick("(UTC+01:00) Берлин", "(UTC+01:00) Paris");
    // 900 seconds before the start, which agrees with the reminder delta of 15 minutes above.
    // Change the two together.
    a.pftReminderSignalTime = instant(kCetOverlapFirst - 900);
    return item;
}

// A changed occurrence of the recurring appointment, as the appointment holds it: an embedded
// message of the exception class, which the decoder files as mail.
pst::DecodedItem exception(const ItemText& t) {
    // No kind is set, so the item keeps the builder's default, and the appointment record is added
    // by hand afterwards. The result is a mail item that still has a start, an end and a location.
    pst::DecodedItem item =
        MailItemBuilder()
            .messageClass("IPM.OLE.CLASS.{00061055-0000-0000-C000-000000000046}")
            .subject(t.pick("Еженедельный обзор, перенесён", "Revue déplacée"))
            .build();
    pst::AppointmentRecord& a = appointmentOf(item);
    a.pftStart = instant(kCetGap);
    // Half an hour after the start, plus ticks. Here the end carries the part below the second; in
    // the single appointment the start does.
    a.pftEnd = instant(kCetGap + 1800, kTicks);
    a.pszLocation = "Room 14";
    a.nBusyStatus = 1;
    return item;
}

// Holds a changed occurrence as an embedded item, so a save has to carry an appointment record
// inside another appointment.
pst::DecodedItem recurringAppointment(const ItemText& t) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .messageClass("IPM.Appointment")
                                .subject(t.pick("Еженедельный обзор", "Revue hebdomadaire"))
                                .body("Every week")
                                .embeddedItem(exception(t))
                                .build();
    item.pMessage->pbCategories = multiValue({"Green", t.pick("Жёлтый", "Jaune")});
    pst::AppointmentRecord& a = appointmentOf(item);
    a.pftStart = instant(kEstOverlapFirst);
    a.pftEnd = instant(kEstOverlapSecond, kTicks);
    // The clip range uses the half-hour pair while start and end use the one-hour pair, so one
    // item meets both sizes of clock change.
    a.pftClipStart = instant(kHowOverlapFirst);
    a.pftClipEnd = instant(kHowOverlapSecond);
    a.nRecurring = 1;
    a.nRecurrenceType = 1;
    // A counting pattern and not a real recurrence structure, so it survives only if it is carried
    // as plain bytes. The cast wraps at 256: index 29 gives 251 and index 30 gives 258, stored as
    // 2. As 7 is odd, the 40 values all differ, and a lost or moved byte shows.
    std::vector<std::uint8_t> recurrence(40);
    for (std::size_t i = 0; i < recurrence.size(); ++i)
        recurrence[i] = static_cast<std::uint8_t>(0x30 + 7 * i);
    a.pbAppointmentRecur = pst::RawValue(recurrence);
    a.pszLocation = "Room 12";
    a.nBusyStatus = 4;  // working elsewhere
    // A delta of zero, with neither the reminder flag nor a signal time set beside it, unlike in
    // the single appointment.
    a.nReminderDelta = 0;
    a.nConferencingCheck = 1;
    a.nConferencingType = 1;
    a.pszOrganizerAlias = "weekly";
    a.pszNetShowUrl = "http://show.example.org/weekly";
    a.pszRecurrencePattern = t.pick("каждую неделю", "toutes les semaines");
    return item;
}

// Sets its own sender in place of withSender, because the organizer has an Exchange address of
// type EX and not an SMTP one. The names in displayTo repeat those of the two recipients and
// should change with them.
pst::DecodedItem meeting(const ItemText& t) {
    MailItemBuilder b;
    b.kind(pst::ITEM_KIND_APPOINTMENT)
        .messageClass("IPM.Appointment")
        .subject(t.pick("Встреча с командой", "Rencontre avec l'équipe"))
        .body("Bring the figures")
        .displayTo(t.pick("Ирина; Bo Attendee", "Irène; Bo Attendee"))
        .recipient(t.pick("Ирина", "Irène"), "irina@example.org", "SMTP", 1)
        .recipient("Bo Attendee", "bo@example.org", "SMTP", 1)
        .sentRepresentingName("Exchange Organizer")
        .sentRepresentingAddress("/O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ORGANIZER")
        .sentRepresentingAddrType("EX")
        .submitTime(at(kEstGap));
    pst::DecodedItem item = b.build();
    pst::AppointmentRecord& a = appointmentOf(item);
    // Starts at the very instant the clock jumps, so local time shows 03:00 and an hour later
    // 04:00. Taking it for 02:00 would name a time that does not exist.
    a.pftStart = instant(kEstGap);
    a.pftEnd = instant(kEstGap + 3600);
    a.pszLocation = "Hall";
    a.nBusyStatus = 1;
    // Two flag bits together, 1 and 2.
    a.nAppointmentStateFlags = 3;  // a meeting, received
    a.nReminderDelta = 5;
    a.nReminderSet = 1;
    return item;
}

// Spreads its values over three records: the message, the journal record and an appointment record
// that exists just for the private flag.
pst::DecodedItem journalEntry(const ItemText& t) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_JOURNAL)
                                .messageClass("IPM.Activity")
                                .subject(t.pick("Звонок Ирине", "Appel à Irène"))
                                .body(t.pick("Обсудили предложение", "Offre discutée"))
                                .compressedRtf(rtfOf("Talked about the offer at length"))
                                .recipient("Irina", "irina@example.org", "SMTP", 1)
                                .attachment("minutes.txt", bytesOf("what was said"))
                                .build();
    item.pMessage->pbCategories = multiValue({"Calls"});
    item.pMessage->pbContacts = multiValue({t.pick("Ирина", "Irène")});
    item.pJournal = std::make_unique<pst::JournalRecord>();
    pst::JournalRecord& j = *item.pJournal;
    j.pftLogStart = instant(kCetOverlapSecond, kTicks);
    j.pftLogEnd = instant(kHowGap);
    j.pszLogType = t.pick("Телефонный звонок", "Appel téléphonique");
    // Not worked out from the two instants above; each of these fields is a value to carry by
    // itself.
    j.nLogDuration = 90;
    j.nSideEffects = 1;
    j.pbCompanies = multiValue({t.pick("Рога и копыта", "Société Générale"), "Globex"});
    appointmentOf(item).nPrivate = 1;
    return item;
}

// Every contact field holds a value of its own: text named after the field, the times, the
// multi-valued lists and the numbers as a contact would hold them.
void fillContact(pst::ContactRecord& c, const ItemText& t) {
    // Walks the decoder's own table of contact fields, so a string field added there gets a value
    // here without a change to this code. Rules flagged kAltTag are passed over and set nothing.
    for (const auto& rule : pst::kContactRules) {
        if (rule.flags & pst::kAltTag)
            continue;
        // Each rule holds a pointer to a member, of one type or another, in a variant. The generic
        // lambda is compiled once for each of these types.
        std::visit(
            [&](auto member) {
                using V = std::remove_reference_t<decltype(c.*member)>;
                // Has to be if constexpr: for a member of another type the string assignment would
                // not compile, so it must be discarded and not just skipped at run time. Adding 3
                // to the name drops its prefix, so pszMileage gives "Mileage value"; a name must
                // have at least three characters.
                if constexpr (std::is_same_v<V, std::optional<std::string>>)
                    c.*member = std::string(rule.name + 3) + " value";
            },
            rule.field);
    }
    // These come after the loop because they replace its generated text. Run first, they would be
    // overwritten, and an address type would read "Email1AddressType value" in place of "SMTP".
    c.pszGivenName = t.pick("Андрей", "Andrés");
    c.pszSurname = t.pick("Монтейро", "Monteiro");
    c.pszFileUnder = t.pick("Монтейро, Андрей", "Monteiro, Andrés");
    // The same text for both layouts, as code page 1252 holds all of its accented letters.
    c.pszCompanyName = "Condomínio da imaginação";
    c.pszEmail1Address = "andre@example.org";
    c.pszEmail1AddressType = "SMTP";
    c.pszEmail2Address = "andre.home@example.org";
    c.pszEmail2AddressType = "SMTP";
    c.pszEmail3Address = "andre.other@example.org";
    c.pszEmail3AddressType = "SMTP";
    c.pszBusinessTelephoneNumber = "+55 11 5555-0101";
    c.pszHomeTelephoneNumber = "+55 11 5555-0202";
    c.pszMobileTelephoneNumber = "+55 11 95555-0303";
    c.pszBusinessFaxNumber = "+55 11 5555-0404";
    // From here on most fields are not strings, so the loop leaves them alone. A new time, list or
    // number field needs a line of its own here, or it goes through the round trip unset and
    // proves nothing.
    c.pftBirthday = instant(kBirthday1965);
    c.pftWeddingAnniversary = instant(kJustBefore1970);
    c.pbChildrensNames = multiValue({t.pick("Маша", "Zoé"), "Leo"});
    c.pbLid8056 = multiValue({"first", "second"});
    c.nLid8057 = 2;
    c.nGender = 2;
    c.bMailPermission = 1;
    c.bSendRichInfo = 1;
}

// Carries two attachments, the contact picture and an ordinary text file, so both must come back
// beside the contact's own fields.
pst::DecodedItem contact(const ItemText& t) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_CONTACT)
                                .messageClass("IPM.Contact")
                                .subject(t.pick("Андрей Монтейро", "Andrés Monteiro"))
                                .body("Met at the fair")
                                .importance(0)
                                .submitTime(at(kEstOverlapFirst))
                                .deliveryTime(at(kEstOverlapSecond, kTicks))
                                .conversationTopic(t.pick("Андрей Монтейро", "Andrés Monteiro"))
                                .sentRepresentingName("Owner Name")
                                .attachment("ContactPicture.jpg", ContactPictureBytes())
                                .attachment("card notes.txt", bytesOf("met in 2019"))
                                .build();
    // The creation time and the display name belong to the item itself and not to its message or
    // contact record.
    item.pftCreationTime = instant(kHowOverlapFirst, kTicks);
    item.pszDisplayName = t.pick("Андрей Монтейро", "Andrés Monteiro");
    item.pMessage->pbCategories = multiValue({"Clients"});
    item.pMessage->pbContacts = multiValue({"Linked"});
    item.pContact = std::make_unique<pst::ContactRecord>();
    // Must run before the display name is copied below: its loop writes generated text into string
    // fields and would replace the copy if a rule names that field.
    fillContact(*item.pContact, t);
    // The decoder's copy of the display name, as it makes one for ANSI files.
    item.pContact->pszDisplayName = item.pszDisplayName;
    return item;
}

// The subject repeats the first line of the body in both languages, and the body has a CRLF inside
// it that must survive.
pst::DecodedItem stickyNote(const ItemText& t) {
    pst::DecodedItem item =
        MailItemBuilder()
            .kind(pst::ITEM_KIND_STICKY_NOTE)
            .messageClass("IPM.StickyNote")
            .subject(t.pick("Купить молоко", "Acheter du pain"))
            .body(t.pick("Купить молоко\r\nи хлеб", "Acheter du pain\r\net du lait"))
            .iconIndex(0x300)
            .attachment("list.txt", bytesOf("milk, bread"))
            .embeddedMessage("The list, as mailed")
            .build();
    item.pMessage->pbCategories = multiValue({"Errands"});
    item.pMessage->pbContacts = multiValue({"Linked"});
    item.pftLastModificationTime = instant(kHowOverlapSecond, kTicks);
    item.pNote = std::make_unique<pst::StickyNoteRecord>();
    pst::StickyNoteRecord& n = *item.pNote;
    // Zero is a real colour here, so a writer that takes zero for "not set" would lose it.
    n.nColor = 0;  // blue
    // The position and size are four different numbers, so two that get swapped on the way do not
    // compare equal.
    n.nLeft = 40;
    n.nTop = 50;
    n.nHeight = 200;
    n.nWidth = 300;
    return item;
}

// Uses more records than the other builders, since a task's values are spread out: companies sit
// in the journal record, mileage and billing in the contact record, the private and reminder flags
// in the appointment record.
pst::DecodedItem task(const ItemText& t) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_TASK)
                                .messageClass("IPM.Task")
                                .subject(t.pick("Сдать отчёт", "Rendre le rapport"))
                                .body(t.pick("Квартальный отчёт", "Rapport trimestriel"))
                                .compressedRtf(rtfOf("The quarterly report, every figure"))
                                .importance(0)
                                .attachment("figures.csv", bytesOf("1;2;3"))
                                .build();
    item.pMessage->pbCategories = multiValue({"Work", t.pick("Срочно", "Urgent")});
    item.pMessage->pbContacts = multiValue({"Boss"});
    item.pTask = std::make_unique<pst::TaskRecord>();
    pst::TaskRecord& k = *item.pTask;
    k.nTaskStatus = 1;
    k.nActualEffort = 60;
    k.nEstimatedEffort = 120;
    k.pszTaskOwner = t.pick("Ирина", "Irène");
    // The due date lies before 1970, so this item also takes a negative Unix time through the
    // save.
    k.pftTaskDueDate = instant(kDue1969);
    k.pftTaskStartDate = instant(kHowOverlapFirst, kTicks);
    k.pftTaskDateCompleted = instant(kHowGap);
    k.nTeamTask = 1;
    k.pftReminderTime = instant(kEstOverlapSecond);
    k.pszReminderSoundFile = "reminder.wav";
    k.nReminderPlaySound = 1;
    // 0.37 has no exact binary form, so it comes back equal only if the full double is kept. A
    // step through a float would change it.
    k.pdPercentComplete = StoredDouble(0.37);
    item.pJournal = std::make_unique<pst::JournalRecord>();
    item.pJournal->pbCompanies = multiValue({"Initech"});
    item.pContact = std::make_unique<pst::ContactRecord>();
    item.pContact->pszMileage = "42 km";
    item.pContact->pszBilling = "Client 7";
    appointmentOf(item).nPrivate = 1;
    // Uses the pointer directly, which works because appointmentOf on the line above has just
    // created the record.
    item.pAppointment->nReminderSet = 1;
    return item;
}

// The address type is fixed to SMTP, so the two arguments are the name and the address, in that
// order.
pst::OneOffMember member(std::string name, std::string address) {
    return {std::move(name), "SMTP", std::move(address)};
}

pst::DecodedItem distList(const ItemText& t) {
    const pst::CodePageConverter converter;
    // The page is used three times below and must agree: in the charset the HTML declares, in the
    // conversion of its bytes and in the item's code page. With Unicode text all three say 1251,
    // which holds the Cyrillic words; with Latin text they say 1252.
    const std::uint32_t page = t.unicode ? 1251 : 1252;
    const std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=windows-" +
        std::to_string(page) + "\"></head><body><p>" +
        t.pick("Список для рассылки отдела", "Liste de l'équipe") + "</p></body></html>";
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_DIST_LIST)
                                .messageClass("IPM.DistList")
                                .subject(t.pick("Отдел продаж", "Équipe des ventes"))
                                .body(t.pick("Список для рассылки отдела", "Liste de l'équipe"))
                                .html(converter.fromUtf8(html, page))
                                .internetCodePage(static_cast<std::int32_t>(page))
                                .build();
    item.pMessage->pbCategories = multiValue({"Teams"});
    item.pMessage->pbContacts = multiValue({"Team lead"});
    item.pOneOffMembers = std::make_unique<pst::OneOffMemberList>();
    item.pOneOffMembers->wideMembers = {member(t.pick("Ирина", "Irène"), "irina@example.org"),
                                        member(t.pick("Борис", "Boris"), "boris@example.org"),
                                        member("Cid", "cid@example.org")};
    // Two members against three in the wide list, and other people, so mixing up the lists shows.
    // Both choices of the second name are Western text that code page 1252 holds, even when the
    // wide list is Cyrillic.
    item.pOneOffMembers->ansiMembers = {member("Dee", "dee@example.org"),
                                        member(t.pick("Éva", "Ève"), "eva@example.org")};
    appointmentOf(item).nPrivate = 1;
    return item;
}

// A small contact with a handful of fields set by hand. It is the innermost item of the nested
// mail, where the point is the depth and not the full set of fields.
pst::DecodedItem embeddedContact(const ItemText& t) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_CONTACT)
                                .messageClass("IPM.Contact")
                                .subject(t.pick("Вложенный контакт", "Contact joint"))
                                .build();
    item.pContact = std::make_unique<pst::ContactRecord>();
    item.pContact->pszGivenName = "Nested";
    item.pContact->pszSurname = t.pick("Контактов", "Contacté");
    item.pContact->pszEmail1Address = "nested@example.org";
    item.pContact->pszEmail1AddressType = "SMTP";
    item.pContact->pftBirthday = instant(kBirthday1965);
    return item;
}

// Built from the inside out: the contact goes into the appointment, and the appointment into the
// mail. Both inner items have records of their own, which must survive at their level.
pst::DecodedItem mailWithNestedItems(const ItemText& t) {
    pst::DecodedItem inner = MailItemBuilder()
                                 .kind(pst::ITEM_KIND_APPOINTMENT)
                                 .messageClass("IPM.Appointment")
                                 .subject(t.pick("Вложенная встреча", "Rendez-vous joint"))
                                 .body("See the card")
                                 .embeddedItem(embeddedContact(t))
                                 .build();
    // The inner appointment is filled completely here, before it is moved into the mail below.
    pst::AppointmentRecord& a = appointmentOf(inner);
    a.pftStart = instant(kCetOverlapFirst);
    a.pftEnd = instant(kCetOverlapSecond);
    a.pszLocation = "Lobby";
    a.nBusyStatus = 2;
    MailItemBuilder b;
    b.subject(t.pick("Приглашение внутри", "Invitation ci-jointe"))
        .body("The appointment is attached")
        .submitTime(at(kHowGap, kTicks))
        .recipient("Bo", "bo@example.org", "SMTP", 1)
        .embeddedItem(std::move(inner));
    return withSender(b, t).build();
}

}  // namespace

// The result is exactly 2048 bytes: 11 at the start, 2035 of filler and 2 at the end. The content
// is the same on every call, so a test can call this again to get the expected bytes.
std::vector<std::uint8_t> ContactPictureBytes() {
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    // The filler runs 7, 138, 18 and so on. The remainder is at most 250, so 0xFF does not occur
    // in it and nothing in the middle looks like a JPEG marker.
    for (std::size_t i = 0; bytes.size() < 2046; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 131 + 7) % 251));
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

// What a contact does not get back: the fields its writer names as not written and the decoder's
// copy of the display name.
std::vector<NotBack> contactNotBack() {
    std::vector<NotBack> out = {
        {"pContact.pszDisplayName", "the decoder copies the display name here for ANSI files only"},
    };
    // The names come from the writer itself, so this list follows when the writer gains or loses a
    // field. The prefix turns a bare field name into its path in the dump.
    for (const std::string_view field : ContactFieldsNotWritten())
        out.push_back({"pContact." + std::string(field), "the contact writer does not write it"});
    return out;
}

const std::vector<RoundTripKind>& RoundTripKinds() {
    // Made on the first call and kept until the program ends, so references to the rows stay
    // valid. The rows hold function pointers and not items: each call of build gives a new item
    // that a test may change or move. The values of a row follow the order of the members in
    // RoundTripKind.
    static const std::vector<RoundTripKind> kinds = {
        {"appointment",
         pst::ITEM_KIND_APPOINTMENT,
         "Calendar",
         "IPF.Appointment",
         &singleAppointment,
         {}},
        {"recurring appointment",
         pst::ITEM_KIND_APPOINTMENT,
         "Calendar",
         "IPF.Appointment",
         &recurringAppointment,
         {}},
        {"meeting", pst::ITEM_KIND_APPOINTMENT, "Calendar", "IPF.Appointment", &meeting, {}},
        {"journal entry", pst::ITEM_KIND_JOURNAL, "Journal", "IPF.Journal", &journalEntry, {}},
        {"contact", pst::ITEM_KIND_CONTACT, "Contacts", "IPF.Contact", &contact, contactNotBack()},
        {"sticky note", pst::ITEM_KIND_STICKY_NOTE, "Notes", "IPF.StickyNote", &stickyNote, {}},
        {"task", pst::ITEM_KIND_TASK, "Tasks", "IPF.Task", &task, {}},
        {"distribution list", pst::ITEM_KIND_DIST_LIST, "Contacts", "IPF.Contact", &distList, {}},
        {"mail holding an appointment holding a contact",
         pst::ITEM_KIND_MAIL,
         "Inbox",
         "IPF.Note",
         &mailWithNestedItems,
         {}},
    };
    return kinds;
}

const std::vector<NotBack>& NotBackOfAnyKind() {
    // Most paths here are bare field names, so they apply wherever the field occurs, nested items
    // included. An entry that says "compared as" excuses the raw value alone; the content still
    // has to be checked in the form its reason names.
    static const std::vector<NotBack> notBack = {
        {"cchBody", "a count the decoder makes: characters in Unicode files, bytes in ANSI ones"},
        {"nRowId", "the store numbers attachment rows"},
        {"nAttachSize", "the store computes the attachment size"},
        {"pbRtfCompressed", "compared as the RTF text: the store compresses it its own way"},
        {"cbRtfCompressed", "compared as the RTF text: the store compresses it its own way"},
        {"pszHtml", "compared as the HTML text in its code page"},
        {"nInternetCodepage", "the store keeps non-ASCII HTML as UTF-8 (65001), declared so"},
        {"pbCategories", "compared as the list of entries"},
        {"pbContacts", "compared as the list of entries"},
        {"pbCompanies", "compared as the list of entries"},
        {"pbChildrensNames", "compared as the list of entries"},
        {"pbLid8056", "compared as the list of entries"},
        {"pOneOffMembers", "compared as the members of both lists, in order"},
    };
    return notBack;
}

}  // namespace velmarq::engine::test
