/*
 * Copies a decoded appointment onto an item of the new store. Two static tables carry most fields,
 * each row pairing a source field with the property it goes to and, where needed, a condition;
 * RunPropertyRows takes them with the appointment and the task record. PutAppointmentProperties
 * then adds what comes from the message record or the item as a whole, and leaves the item
 * unsaved. WriteAppointmentItem wraps it: create, fill, attach the staged items, save and report.
 */
#include "engine/write/appointment_writer.h"

#include <array>

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"
#include "engine/write/message_parts.h"
#include "engine/write/property_rows.h"

namespace velmarq::engine {
namespace {

using store::PSETID_Appointment;
using store::PSETID_Common;
using A = pst::AppointmentRecord;
using Row = PropertyRow<A>;

// Free, tentative, busy, out of office, working elsewhere; higher values are written as the last.
constexpr std::int32_t kBusyHighest = 4;

// The conferencing type as stored: a field that cannot say so reads a stored 0 as absent.
std::optional<std::int32_t> conferencingType(const A& a) {
    // An absent type stays an empty optional, which equals neither 0 nor 1, so the alias,
    // directory and URL rows are left out; a plain integer would turn it into type 0, NetMeeting.
    return StoredInt(a.nConferencingType);
}

// Parts the map in two: the clip times, the pattern and the stored recurrence type go with a
// recurring appointment, the constant type 0 with a single one.
bool recurring(const A& a) {
    return a.nRecurring != 0;
}

// The appointment's own map, in the order its properties are written.
const std::array<Row, 27>& appointmentRows() {
    // Two rows write 0x8231, but their conditions exclude each other: a recurring appointment
    // offers its stored type, a single one of type 0 writes 0, and a single one of another type
    // writes none. The clip rows test the start or end, yet take the value from the clip field. A
    // nonzero nPrivate brings four properties together: private 1, 0x0002 as 0, 0x002B as 1, and
    // sensitivity 2, which is MAPI's value for private. A busy status of 7 ends as 4.
    static const std::array<Row, 27> rows{{
        {"start", nullptr, FromInstant(&A::pftStart),
         NamedLid(PSETID_Appointment, 0x820D, store::PT_SYSTIME)},
        {"end", nullptr, FromInstant(&A::pftEnd),
         NamedLid(PSETID_Appointment, 0x820E, store::PT_SYSTIME)},
        {"recurrence type of a single appointment",
         [](const A& a) { return !recurring(a) && a.nRecurrenceType == 0; }, FromConstant<A>(0),
         NamedLid(PSETID_Appointment, 0x8231, store::PT_LONG)},
        {"clip start", [](const A& a) { return recurring(a) && a.pftStart.has_value(); },
         FromInstant(&A::pftClipStart), NamedLid(PSETID_Appointment, 0x8235, store::PT_SYSTIME)},
        {"clip end", [](const A& a) { return recurring(a) && a.pftEnd.has_value(); },
         FromInstant(&A::pftClipEnd), NamedLid(PSETID_Appointment, 0x8236, store::PT_SYSTIME)},
        {"recurrence type", recurring, FromInteger(&A::nRecurrenceType, 1),
         NamedLid(PSETID_Appointment, 0x8231, store::PT_LONG)},
        {"recurring", [](const A& a) { return a.nRecurring > 0; }, FromConstant<A>(1),
         NamedLid(PSETID_Appointment, 0x8223, store::PT_BOOLEAN)},
        {"recurrence pattern", recurring, FromBytes(&A::pbAppointmentRecur),
         NamedLid(PSETID_Appointment, 0x8216, store::PT_BINARY)},
        {"recurrence description", nullptr, FromText(&A::pszRecurrencePattern),
         NamedLid(PSETID_Appointment, 0x8232, store::PT_UNICODE)},
        {"location", nullptr, FromText(&A::pszLocation),
         NamedLid(PSETID_Appointment, 0x8208, store::PT_UNICODE)},
        {"time zone description", nullptr, FromText(&A::pszTimeZoneDescription),
         NamedLid(PSETID_Appointment, 0x8234, store::PT_UNICODE)},
        // A private appointment: marked private, and the message's own privacy properties.
        {"private", [](const A& a) { return a.nPrivate != 0; }, FromConstant<A>(1),
         NamedLid(PSETID_Common, 0x8506, store::PT_BOOLEAN)},
        {"alternate recipient allowed", [](const A& a) { return a.nPrivate != 0; },
         FromConstant<A>(0), FixedTag(store::makeTag(0x0002, store::PT_BOOLEAN))},
        {"recipient reassignment prohibited", [](const A& a) { return a.nPrivate != 0; },
         FromConstant<A>(1), FixedTag(store::makeTag(0x002B, store::PT_BOOLEAN))},
        {"sensitivity", [](const A& a) { return a.nPrivate != 0; }, FromConstant<A>(2),
         FixedTag(store::makeTag(0x0036, store::PT_LONG))},
        {"colour", nullptr, FromInteger(&A::nAppointmentColor, 1),
         NamedLid(PSETID_Appointment, 0x8214, store::PT_LONG)},
        {"busy status", nullptr, FromClamp(&A::nBusyStatus, 0, kBusyHighest),
         NamedLid(PSETID_Appointment, 0x8205, store::PT_LONG)},
        {"state flags", nullptr, FromInteger(&A::nAppointmentStateFlags, 1),
         NamedLid(PSETID_Appointment, 0x8217, store::PT_LONG)},
        {"sub-type", [](const A& a) { return a.nAppointmentSubType > 0; }, FromConstant<A>(1),
         NamedLid(PSETID_Appointment, 0x8215, store::PT_BOOLEAN)},
        {"reminder delta", nullptr, FromInteger(&A::nReminderDelta),
         NamedLid(PSETID_Common, 0x8501, store::PT_LONG)},
        {"reminder set", [](const A& a) { return a.nReminderSet != 0; }, FromConstant<A>(1),
         Typed(store::ItemProperty::ReminderSet)},
        {"reminder signal time", nullptr, FromInstant(&A::pftReminderSignalTime),
         NamedLid(PSETID_Common, 0x8560, store::PT_SYSTIME)},
        {"conferencing check", [](const A& a) { return a.nConferencingCheck != 0; },
         FromConstant<A>(1), NamedLid(PSETID_Appointment, 0x8240, store::PT_BOOLEAN)},
        // Any stored type, as the type it is; the alias and directory go with NetMeeting (0),
        // the alias and URL with NetShow (1).
        {"conferencing type", nullptr, FromInteger(&A::nConferencingType),
         NamedLid(PSETID_Appointment, 0x8241, store::PT_LONG)},
        {"organizer alias",
         [](const A& a) { return conferencingType(a) == 0 || conferencingType(a) == 1; },
         FromText(&A::pszOrganizerAlias), NamedLid(PSETID_Appointment, 0x8243, store::PT_UNICODE)},
        {"directory", [](const A& a) { return conferencingType(a) == 0; },
         FromText(&A::pszDirectory), NamedLid(PSETID_Appointment, 0x8242, store::PT_UNICODE)},
        {"NetShow URL", [](const A& a) { return conferencingType(a) == 1; },
         FromText(&A::pszNetShowUrl), NamedLid(PSETID_Appointment, 0x8248, store::PT_UNICODE)},
    }};
    return rows;
}

// The reminder's time and sound, which the decoder files in the task record of any item.
const std::array<PropertyRow<pst::TaskRecord>, 2>& reminderRows() {
    using T = pst::TaskRecord;
    // Built on the first call and shared after that, so the reference returned stays valid.
    static const std::array<PropertyRow<T>, 2> rows{{
        {"reminder time", nullptr, FromInstant(&T::pftReminderTime),
         Typed(store::ItemProperty::ReminderTime)},
        {"reminder sound", nullptr, FromText(&T::pszReminderSoundFile),
         Typed(store::ItemProperty::ReminderSoundFile)},
    }};
    return rows;
}

// The appointment's categories, else the message record's, with or without an appointment
// record.
const std::optional<pst::RawValue>& categoriesOf(const pst::DecodedItem& item) {
    // The function returns a reference, so the empty case needs an object that outlives the call.
    // kNone has the field's own type, which keeps the conditional below from making a temporary.
    static const std::optional<pst::RawValue> kNone;
    if (item.pAppointment && item.pAppointment->pbCategories)
        return item.pAppointment->pbCategories;
    return item.pMessage ? item.pMessage->pbCategories : kNone;
}

void putRecipients(ItemWrite& write) {
    // The recipients go first because PutDisplayList is given what was added. Without a message
    // record there is no display text to offer, so the step ends with the recipients.
    const RecipientsAdded added = AddStoredRecipients(write);
    if (write.item.pMessage)
        PutDisplayList(write, added, store::RecipientType::To, DisplayToOf(*write.item.pMessage));
}

}  // namespace

void PutAppointmentProperties(ItemWrite& write) {
    // The two records are independent: an item with a task record alone still gets its reminder
    // time and sound.
    if (write.item.pAppointment)
        RunPropertyRows<A>(write, *write.item.pAppointment, appointmentRows());
    if (write.item.pTask)
        RunPropertyRows<pst::TaskRecord>(write, *write.item.pTask, reminderRows());
    PutKeywords(write, categoriesOf(write.item), kMostKeywords);
    // Null when the item has no message record; the times and the sender are then left out, while
    // subject, bodies and attachments are still tried.
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    PutLinkedContacts(write, kMostLinkedContacts);
    putRecipients(write);
    PutItemSubject(write);
    if (m)
        PutMessageTimes(write, TimesOf(*m));
    PutBodies(write, {.rtfOnlyWithoutHtml = false});
    WriteAttachments(write);
    if (m)
        PutSender(write, *m);
}

void WriteAppointmentItem(ItemWrite& write, store::IMailFolder& folder) {
    // When the item cannot be created, nothing is put, saved or reported here.
    if (!CreateKindItem(write, folder))
        return;
    PutAppointmentProperties(write);
    // Staged items are attached before the save, so that the saved item includes them.
    AttachStagedItems(write);
    SaveAndReport(write);
}

}  // namespace velmarq::engine
