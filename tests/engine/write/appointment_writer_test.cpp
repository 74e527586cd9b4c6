// The appointment writer against the recording fake: each case builds one appointment and checks
// the properties saved (fixed tags, named properties with their types, typed properties) and the
// ItemDone sent.
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "engine/core/listed_row.h"
#include "store/model/guid.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/saved_expect.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

using A = pst::AppointmentRecord;
using store::PropValue;

// Seconds from the start of 1970, so the second value, being negative, tests a time before it.
constexpr std::int64_t kStart = 1'700'000'000;
constexpr std::int64_t k1965 = -150'000'000;  // 1965-03-31

// An appointment with a message record holding a subject; the case adds the rest.
pst::DecodedItem Appointment() {
    // No message class is given, so a class found in the saved message was supplied by the writer.
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .messageClass(std::nullopt)
                                .subject("Meeting")
                                .build();
    // An empty record, so that a case can set single fields through the pointer without creating
    // it first.
    item.pAppointment = std::make_unique<A>();
    return item;
}

// One row of the table: build changes a fresh item, and expected lists what must be saved and what
// must be absent. The name becomes part of the test's name, so it must be unique and hold letters,
// digits or underscores.
struct AppointmentCase {
    std::string name;
    std::function<void(pst::DecodedItem&)> build;
    std::vector<Expect> expected;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const AppointmentCase& c, std::ostream* out) {
    *out << c.name;
}

class AppointmentWriter : public ::testing::TestWithParam<AppointmentCase> {};

// The item and the fixture are made anew for each case, so no case sees another's properties, log
// or counts.
TEST_P(AppointmentWriter, SavesWhatTheCaseExpects) {
    pst::DecodedItem item = Appointment();
    GetParam().build(item);
    WriterFixture f;
    CheckWritten(f, item, pst::ITEM_KIND_APPOINTMENT, GetParam().expected);
}

using store::PT_BINARY;
using store::PT_BOOLEAN;
using store::PT_LONG;
using store::PT_MV_UNICODE;
using store::PT_SYSTIME;
using store::PT_UNICODE;

// The cases come in groups that change one input at a time, so an edge shows as the difference
// between neighbours. Busy status 4 is saved as 4, 7 is brought down to 4, and -1 saves nothing.
// An absent field differs from a zero one: a reminder delta of 0 is saved, while an untouched
// record saves none.
std::vector<AppointmentCase> Cases() {
    // The lambda below captures these bytes by value, because it runs after this function has
    // returned.
    const std::vector<std::uint8_t> recur(40, 0x5A);
    return {
        {"Recurring",
         [recur](pst::DecodedItem& i) {
             // Each time has its own offset from the start: an hour later for the end, a day
             // earlier and thirty days later for the clip range. Two times saved under each
             // other's key would therefore fail.
             A& a = *i.pAppointment;
             a.pftStart = StoredFileTime(FileTimeAt(kStart));
             a.pftEnd = StoredFileTime(FileTimeAt(kStart + 3600));
             a.pftClipStart = StoredFileTime(FileTimeAt(kStart - 86400));
             a.pftClipEnd = StoredFileTime(FileTimeAt(kStart + 86400 * 30));
             a.nRecurring = 1;
             a.nRecurrenceType = 1;
             a.pbAppointmentRecur = pst::RawValue(recur);
             a.pbCategories = pst::RawValue(MultiValueUtf16({"Red", "Blue"}));
             a.pszLocation = "Room 4";
         },
         {Named(Appt(0x820D), PT_SYSTIME, Time(kStart)),
          Named(Appt(0x820E), PT_SYSTIME, Time(kStart + 3600)),
          Named(Appt(0x8235), PT_SYSTIME, Time(kStart - 86400)),
          Named(Appt(0x8236), PT_SYSTIME, Time(kStart + 86400 * 30)),
          Named(Appt(0x8231), PT_LONG, 1), Named(Appt(0x8223), PT_BOOLEAN, true),
          Named(Appt(0x8216), PT_BINARY, store::Bytes(recur)),
          Named(Appt(0x8208), PT_UNICODE, std::string("Room 4")),
          Named(Keywords(), PT_MV_UNICODE, Strings({"Red", "Blue"}))}},
        {"SingleWithTypeZero",
         [](pst::DecodedItem&) {},
         {Named(Appt(0x8231), PT_LONG, 0), NoNamed(Appt(0x8223)), NoNamed(Appt(0x8216)),
          NoNamed(Appt(0x820D)), NoNamed(Keywords())}},
        {"SingleWithTypeTwo",
         [](pst::DecodedItem& i) {
             // Without the recurring flag, a type of 2 is left out along with the pattern bytes.
             // The case before shows that the untouched record still saves a type of 0.
             i.pAppointment->nRecurrenceType = 2;
             i.pAppointment->pbAppointmentRecur = pst::RawValue(std::vector<std::uint8_t>(8, 1));
         },
         {NoNamed(Appt(0x8231)), NoNamed(Appt(0x8223)), NoNamed(Appt(0x8216))}},
        {"RecurringWithoutStart",
         [](pst::DecodedItem& i) {
             // The start is left unset. The clip start is then expected to be absent although it
             // is given, while the clip end is still saved. The recurrence type isn't set either,
             // and unlike in the single appointment no 0 is saved for it.
             A& a = *i.pAppointment;
             a.nRecurring = 1;
             a.pftEnd = StoredFileTime(FileTimeAt(kStart));
             a.pftClipStart = StoredFileTime(FileTimeAt(kStart - 100));
             a.pftClipEnd = StoredFileTime(FileTimeAt(kStart + 100));
         },
         {NoNamed(Appt(0x8235)), Named(Appt(0x8236), PT_SYSTIME, Time(kStart + 100)),
          NoNamed(Appt(0x8231))}},
        {"ConferencingNetMeeting",
         [](pst::DecodedItem& i) {
             // Type 0 takes the alias and the directory. The show address is filled in too, to
             // prove that it is left out for this type.
             A& a = *i.pAppointment;
             a.nConferencingType = 0;
             a.pszOrganizerAlias = "alias";
             a.pszDirectory = "ils.example";
             a.pszNetShowUrl = "http://show";
         },
         {Named(Appt(0x8241), PT_LONG, 0), Named(Appt(0x8243), PT_UNICODE, std::string("alias")),
          Named(Appt(0x8242), PT_UNICODE, std::string("ils.example")), NoNamed(Appt(0x8248))}},
        {"ConferencingNetShow",
         [](pst::DecodedItem& i) {
             // The same three texts under type 1: the alias and the show address are saved and the
             // directory is not. The check flag is set here and is saved as a boolean.
             A& a = *i.pAppointment;
             a.nConferencingType = 1;
             a.nConferencingCheck = 1;
             a.pszOrganizerAlias = "alias";
             a.pszDirectory = "ils.example";
             a.pszNetShowUrl = "http://show";
         },
         {Named(Appt(0x8241), PT_LONG, 1), Named(Appt(0x8240), PT_BOOLEAN, true),
          Named(Appt(0x8243), PT_UNICODE, std::string("alias")), NoNamed(Appt(0x8242)),
          Named(Appt(0x8248), PT_UNICODE, std::string("http://show"))}},
        {"ConferencingOtherType",
         [](pst::DecodedItem& i) {
             // For type 2 the number itself is still saved, but none of the three texts goes with
             // it.
             A& a = *i.pAppointment;
             a.nConferencingType = 2;
             a.pszOrganizerAlias = "alias";
             a.pszDirectory = "ils.example";
             a.pszNetShowUrl = "http://show";
         },
         {Named(Appt(0x8241), PT_LONG, 2), NoNamed(Appt(0x8243)), NoNamed(Appt(0x8242)),
          NoNamed(Appt(0x8248)), NoNamed(Appt(0x8240))}},
        {"BusyFree",
         [](pst::DecodedItem& i) { i.pAppointment->nBusyStatus = 0; },
         {Named(Appt(0x8205), PT_LONG, 0)}},
        {"BusyWorkingElsewhere",
         [](pst::DecodedItem& i) { i.pAppointment->nBusyStatus = 4; },
         {Named(Appt(0x8205), PT_LONG, 4)}},
        {"BusyAboveTheLast",
         [](pst::DecodedItem& i) { i.pAppointment->nBusyStatus = 7; },
         {Named(Appt(0x8205), PT_LONG, 4)}},
        {"BusyNegativeIsNoStatus",
         [](pst::DecodedItem& i) { i.pAppointment->nBusyStatus = -1; },
         {NoNamed(Appt(0x8205))}},
        {"ReminderAtTheStart",
         [](pst::DecodedItem& i) { i.pAppointment->nReminderDelta = 0; },
         {Named(Common(0x8501), PT_LONG, 0)}},
        {"ReminderDelta",
         [](pst::DecodedItem& i) {
             // The delta and the flag are separate properties, so both are set and both are
             // expected.
             i.pAppointment->nReminderDelta = 15;
             i.pAppointment->nReminderSet = 1;
         },
         {Named(Common(0x8501), PT_LONG, 15), Named(Common(0x8503), PT_BOOLEAN, true)}},
        {"NoReminderDelta",
         [](pst::DecodedItem&) {},
         {NoNamed(Common(0x8501)), NoNamed(Common(0x8503)), NoNamed(Appt(0x8205)),
          NoNamed(Appt(0x8241)), NoNamed(Appt(0x8243))}},
        {"Private",
         [](pst::DecodedItem& i) { i.pAppointment->nPrivate = 1; },
         {Named(Common(0x8506), PT_BOOLEAN, true), Fixed(0x0002, PT_BOOLEAN, false),
          Fixed(0x002B, PT_BOOLEAN, true), Fixed(0x0036, PT_LONG, 2)}},
        {"NotPrivate",
         [](pst::DecodedItem&) {},
         {NoNamed(Common(0x8506)), NoFixed(0x0002, PT_BOOLEAN), NoFixed(0x0036, PT_LONG)}},
        {"ColourStateAndSubType",
         [](pst::DecodedItem& i) {
             // The first two are saved as numbers, but the sub type of 1 becomes a boolean true.
             A& a = *i.pAppointment;
             a.nAppointmentColor = 3;
             a.nAppointmentStateFlags = 1;
             a.nAppointmentSubType = 1;
         },
         {Named(Appt(0x8214), PT_LONG, 3), Named(Appt(0x8217), PT_LONG, 1),
          Named(Appt(0x8215), PT_BOOLEAN, true)}},
        {"NoAppointmentRecord",
         [](pst::DecodedItem& i) {
             // Without the record the appointment must still be written from its message part. The
             // class is filled in as IPM.Appointment, and the sender's address type as SMTP since
             // none is given. No recurrence type is saved, whereas an empty record would give 0.
             i.pAppointment.reset();
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Work"}));
             i.pMessage->pszBody = "plain";
             i.pMessage->pszSentRepresentingName = "Org";
             i.pMessage->pszSentRepresentingEmailAddress = "org@x.org";
             // The recipient rows come from a second, throwaway item and are moved over, because
             // the case starts from an item that is already built.
             pst::DecodedItem rows =
                 MailItemBuilder().recipient("Ann", "ann@x.org", "SMTP", 1).build();
             i.pRecipients = std::move(rows.pRecipients);
             // The expectations don't list the attachment; CheckWritten compares the reported
             // attachment count with the saved message's.
             i.pAttachments.push_back(AttachmentWith("a.txt", std::nullopt, {1, 2, 3}));
         },
         {Fixed(0x001A, PT_UNICODE, std::string("IPM.Appointment")), Fixed(0x0E07, PT_LONG, 0),
          Fixed(0x0037, PT_UNICODE, std::string("Meeting")),
          Fixed(0x1000, PT_UNICODE, std::string("plain")),
          Fixed(0x0042, PT_UNICODE, std::string("Org")),
          Fixed(0x0065, PT_UNICODE, std::string("org@x.org")),
          Fixed(0x0C1E, PT_UNICODE, std::string("SMTP")),
          Named(Keywords(), PT_MV_UNICODE, Strings({"Work"})), NoNamed(Appt(0x8231))}},
        {"AppointmentCategoriesWin",
         [](pst::DecodedItem& i) {
             // Both parts hold a list, and the appointment's own replaces the message's; the two
             // are not merged.
             i.pAppointment->pbCategories = pst::RawValue(MultiValueUtf16({"Own"}));
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Message"}));
         },
         {Named(Keywords(), PT_MV_UNICODE, Strings({"Own"}))}},
        {"NineteenCategories",
         [](pst::DecodedItem& i) {
             // Nineteen is the longest list still saved, and it is saved whole. The next case adds
             // one more.
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16(Numbered(19)));
         },
         {Named(Keywords(), PT_MV_UNICODE, Strings(Numbered(19)))}},
        {"TwentyCategories",
         [](pst::DecodedItem& i) {
             // At twenty the whole property is left out; the list isn't cut down to the first
             // nineteen.
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16(Numbered(20)));
         },
         {NoNamed(Keywords())}},
        {"EmptyCategoryLeftOutNotPadded",
         [](pst::DecodedItem& i) {
             // The blank entry is dropped and the rest close up, so three entries give two
             // strings.
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"A", "", "B"}));
         },
         {Named(Keywords(), PT_MV_UNICODE, Strings({"A", "B"}))}},
        {"NoCategoryTaken",
         [](pst::DecodedItem& i) {
             // When every entry is blank the property is absent, not saved as an empty list.
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"", ""}));
         },
         {NoNamed(Keywords())}},
        {"LinkedContacts",
         [](pst::DecodedItem& i) {
             // Linked contacts come from the message part and go under their own key, as a list of
             // strings like the categories.
             i.pMessage->pbContacts = pst::RawValue(MultiValueUtf16({"Ann", "Bo"}));
         },
         {Named(Common(0x853A), PT_MV_UNICODE, Strings({"Ann", "Bo"}))}},
        {"HundredContactsNone",
         [](pst::DecodedItem& i) {
             // A list of one hundred is dropped as a whole, as the categories are at twenty.
             i.pMessage->pbContacts = pst::RawValue(MultiValueUtf16(Numbered(100)));
         },
         {NoNamed(Common(0x853A))}},
        {"NoTimesAndA1965Start",
         [](pst::DecodedItem& i) { i.pAppointment->pftStart = StoredFileTime(FileTimeAt(k1965)); },
         {NoFixed(0x0039, PT_SYSTIME), NoFixed(0x0E06, PT_SYSTIME),
          Named(Appt(0x820D), PT_SYSTIME, Time(k1965))}},
        {"SubmitAndDeliveryTimes",
         [](pst::DecodedItem& i) {
             // Seven seconds apart, so that exchanging the two tags would fail the case.
             i.pMessage->pftClientSubmitTime = StoredFileTime(FileTimeAt(kStart));
             i.pMessage->pftMessageDeliveryTime = StoredFileTime(FileTimeAt(kStart + 7));
         },
         {Fixed(0x0039, PT_SYSTIME, Time(kStart)), Fixed(0x0E06, PT_SYSTIME, Time(kStart + 7))}},
        {"ExchangeSenderAndTwoRows",
         [](pst::DecodedItem& i) {
             // Two rows that match the display list, so the recipients agree whichever source is
             // read.
             pst::DecodedItem rows = MailItemBuilder()
                                         .recipient("A", "a@x.org", "SMTP", 1)
                                         .recipient("B", "b@x.org", "SMTP", 1)
                                         .build();
             i.pRecipients = std::move(rows.pRecipients);
             i.pMessage->pszDisplayTo = "A; B";
             i.pMessage->pszSentRepresentingName = "Org";
             i.pMessage->pszSentRepresentingEmailAddress = "/o=Org/ou=Admin/cn=Recipients/cn=org";
             // The given type is expected under both address type tags, in place of the SMTP used
             // when there is none. The representing name also serves as the sender's name under
             // 0x0C1A, as no separate sender is set.
             i.pMessage->pszSentRepresentingAddrType = "EX";
         },
         {Fixed(0x0C1E, PT_UNICODE, std::string("EX")),
          Fixed(0x0064, PT_UNICODE, std::string("EX")),
          Fixed(0x0065, PT_UNICODE, std::string("/o=Org/ou=Admin/cn=Recipients/cn=org")),
          Fixed(0x0C1A, PT_UNICODE, std::string("Org"))}},
    };
}

// The case's name ends the test's name, so a failing row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Writer, AppointmentWriter, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return p.param.name; });

// The display list names the same two people as the rows. If it were used as well, there would be
// a third recipient or a put of the To text.
TEST(AppointmentWriter, RowsGoInAndTheDisplayListDoesNotBecomeARecipient) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .subject("Meeting")
                                .displayTo("A; B")
                                .recipient("A", "a@x.org", "SMTP", 1)
                                .recipient("B", "b@x.org", "SMTP", 1)
                                .build();
    WriterFixture f;
    f.write(item);
    ASSERT_EQ(f.saved().size(), 1u);
    const store::MapiMessage& m = f.message();
    // Must hold before the rows are read by index.
    ASSERT_EQ(m.recipients.size(), 2u);
    EXPECT_EQ(TextOf(m.recipients[0], 0x3001), "A");
    EXPECT_EQ(TextOf(m.recipients[1], 0x3001), "B");
    // The log is checked too, since a put of the display text wouldn't show among the recipient
    // rows.
    EXPECT_TRUE(PutsOf(f.session.log(), "To").empty());
}

// The counterpart of the test above: with no rows, the display text is put once, unsplit, as "A;
// B", and no recipient is made from it.
TEST(AppointmentWriter, WithoutRowsTheDisplayListIsKept) {
    WriterFixture f;
    f.write(MailItemBuilder()
                .kind(pst::ITEM_KIND_APPOINTMENT)
                .subject("Meeting")
                .displayTo("A; B")
                .build());
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_TRUE(f.message().recipients.empty());
    EXPECT_EQ(PutsOf(f.session.log(), "To"), std::vector<std::string>{"text \"A; B\""});
}

// A decoded class, here a meeting request, is kept and not replaced by the default
// IPM.Appointment.
TEST(AppointmentWriter, DecodedClassKeptAndEmbeddedItemsAttached) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .messageClass("IPM.Schedule.Meeting.Request")
                                .subject("Meeting")
                                .attachment("a.txt", {1, 2, 3})
                                .embeddedMessage("Agenda")
                                .build();
    WriterFixture f;
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written);
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(TextOf(f.message().props, 0x001A), "IPM.Schedule.Meeting.Request");
    // The embedded message is read back through its subject, which shows that it was attached as a
    // message with its content.
    EXPECT_EQ(EmbeddedSubjects(f.message()), std::vector<std::string>{"Agenda"});
    EXPECT_EQ(f.deletedCount(), 0u);
    // Takes the last report, the one expected to belong to the outer appointment and not to the
    // message embedded in it.
    const ItemDoneRecord& done = f.sink.items.back();
    EXPECT_EQ(done.kind, pst::ITEM_KIND_APPOINTMENT);
    // The plain file and the embedded message both count: 1 + 1 = 2.
    EXPECT_EQ(done.attachmentCount, 2u);
    EXPECT_EQ(done.subject, "Meeting");
}

}  // namespace
}  // namespace velmarq::engine::test
