// The round trip's saved files read by the independent readers: pffexport lists every kind with
// its subject and the values it prints; readpst writes appointments and journal entries as
// iCalendar, contacts as vCard and mail as text (it writes no tasks, notes or lists). One time zone
// is enough here: the round trip itself runs under several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/listed_row.h"
#include "tests/engine/preview/pffexport_fields.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/env_scope.h"
#include "tests/engine/save/round_trip_items.h"
#include "tests/support/pffexport.h"
#include "tests/support/reader_items.h"
#include "tests/support/readpst.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using Differences = std::vector<std::string>;

// A stored time is 8 bytes, lowest first; a value of another size counts as no time at all.
std::optional<FileTime> timeOf(const std::optional<pst::RawValue>& stored) {
    if (!stored || stored->size() != 8)
        return std::nullopt;
    FileTime value = 0;
    // Runs from the highest byte down, shifting what it has by 8 bits each turn: the bytes 01 02
    // followed by six zeros give 0x0201.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | stored->bytes()[i];
    return value;
}

// The cast to unsigned gives negative values their 32-bit form: 2 becomes "0x00000002" and -1
// becomes "0xffffffff". Either takes 10 characters and the closing null, which fit the buffer.
std::string hex32(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<std::uint32_t>(value));
    return text;
}

// ---- pffexport ----

// What pffexport printed for one item: its kind file, Message.txt and OutlookHeaders.txt, in that
// order.
struct PffItem {
    // Kept beside the values because some checks read more from it: the recipient rows and the
    // nested attachments.
    fs::path dir;
    std::uint32_t kind = 0;
    ExportedFields values;
};

// The type names the kind's own file, "Contact" giving Contact.txt. The other two files are merged
// into its values, so the checks look up a label in one place whichever file printed it.
PffItem pffItem(const fs::path& dir, std::uint32_t kind, const std::string& type) {
    PffItem item{dir, kind, ReadExportedFields(dir / (type + ".txt"))};
    item.values.merge(ReadExportedFields(dir / "Message.txt"));
    item.values.merge(ReadExportedFields(dir / "OutlookHeaders.txt"));
    return item;
}

// pffexport leaves out the first character of a subject that starts with a non-ASCII one; the
// file holds the whole subject (readpst and our reader show it).
bool sameSubject(const std::string& ours, const std::string& shown) {
    if (ours == shown)
        return true;
    // An empty subject takes the lead byte 0 and so counts as ASCII, where nothing but an exact
    // match will do.
    const auto lead = static_cast<unsigned char>(ours.empty() ? 0 : ours[0]);
    if (lead < 0x80)
        return false;
    // The first byte of a UTF-8 character tells its length: from 0xF0 on 4 bytes, from 0xE0 on 3,
    // else 2. "Über" starts with 0xC3, so 2 bytes are dropped and "ber" is accepted.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return ours.size() >= length && ours.substr(length) == shown;
}

// A label that was not printed reads as "(none)". Callers use this to demand that a label is
// missing, by passing "(none)" as the expected value when the built item has no such field.
void expectValue(const PffItem& item, const std::string& label, const std::string& expected,
                 Differences& out) {
    const auto it = item.values.find(label);
    const std::string shown = it == item.values.end() ? "(none)" : it->second;
    if (shown != expected)
        out.push_back(label + ": expected \"" + expected + "\", pffexport shows \"" + shown + "\"");
}

// Two absent times are equal, so a time that the built item lacks must not be shown by pffexport
// either.
void expectTime(const PffItem& item, const std::string& label,
                const std::optional<pst::RawValue>& stored, Differences& out) {
    const std::optional<FileTime> shown = ExportedTime(item.values, label);
    if (shown != timeOf(stored))
        out.push_back(label + ": pffexport shows " +
                      (shown ? std::to_string(*shown) : std::string("none")) + ", built " +
                      (timeOf(stored) ? std::to_string(*timeOf(stored)) : std::string("none")));
}

// Compares whole paths for equality, so a kind that excludes a parent path does not exclude the
// fields below it here.
bool comesBack(const RoundTripKind& kind, const std::string& path) {
    return std::none_of(kind.notBack.begin(), kind.notBack.end(),
                        [&](const NotBack& n) { return n.path == path; });
}

// Runs for every kind before the kind's own check, so each built item needs a message record.
// Fields the item does not set are not asked for.
void pffMessageValues(const RoundTripKind& kind, const pst::DecodedItem& built, const PffItem& item,
                      Differences& out) {
    const pst::MessagePropertyRecord& m = *built.pMessage;
    if (m.pftClientSubmitTime && comesBack(kind, "pMessage.pftClientSubmitTime"))
        expectTime(item, "Client submit time", m.pftClientSubmitTime, out);
    if (m.pszSentRepresentingName)
        expectValue(item, "Sent representing name", *m.pszSentRepresentingName, out);
    if (m.pszSentRepresentingEmailAddress)
        expectValue(item, "Sent representing email address", *m.pszSentRepresentingEmailAddress,
                    out);
    if (built.pAppointment && built.pAppointment->nPrivate) {
        expectValue(item, "Sensitivity", "Private", out);
        expectValue(item, "Is private", "yes", out);
    }
}

// Recipients.txt: one "Display name:" line per recipient row.
std::vector<std::string> pffRecipientNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::ifstream in(dir / "Recipients.txt");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("Display name:"))
            names.push_back(line.substr(line.find_first_not_of('\t', 13)));
    return names;
}

void pffAppointment(const pst::DecodedItem& built, const PffItem& item, Differences& out) {
    const pst::AppointmentRecord& a = *built.pAppointment;
    expectTime(item, "Start time", a.pftStart, out);
    expectTime(item, "End time", a.pftEnd, out);
    expectValue(item, "Location", a.pszLocation.value_or("(none)"), out);
    if (a.nBusyStatus)
        expectValue(item, "Busy status", hex32(*a.nBusyStatus), out);
    if (a.nRecurring) {
        expectTime(item, "First effective time", a.pftClipStart, out);
        expectTime(item, "Last effective time", a.pftClipEnd, out);
    }
    if (a.nReminderSet)
        expectValue(item, "Is a reminder", "yes", out);
    // The names are compared as a list, so a missing row, an extra one or another order is a
    // difference. A recipient without a display name takes part as an empty name.
    std::vector<std::string> names;
    for (const pst::RecipientRecord& r : built.pRecipients)
        names.push_back(r.pszDisplayName.value_or(""));
    if (pffRecipientNames(item.dir) != names)
        out.push_back("the recipient rows differ in Recipients.txt");
}

// Needs a task record with its percentage set. The importance is expected as a fixed text and not
// taken from the built item, so a change of the built task's importance needs a change here.
void pffTask(const pst::DecodedItem& built, const PffItem& item, Differences& out) {
    const pst::TaskRecord& t = *built.pTask;
    expectTime(item, "Start date", t.pftTaskStartDate, out);
    expectTime(item, "Due date", t.pftTaskDueDate, out);
    expectTime(item, "Reminder time", t.pftReminderTime, out);
    expectValue(item, "Status", hex32(t.nTaskStatus), out);
    expectValue(item, "Actual effort", std::to_string(t.nActualEffort) + " minutes", out);
    expectValue(item, "Total effort", std::to_string(t.nEstimatedEffort) + " minutes", out);
    expectValue(item, "Importance", "Low", out);
    const auto percent = item.values.find("Percentage complete");
    double builtPercent = 0;
    // The value is stored as the 8 raw bytes of a double and copied out as such. The comparison
    // with the printed number is exact, so the built percentage has to be one that survives being
    // printed and parsed again.
    std::memcpy(&builtPercent, t.pdPercentComplete->data(), sizeof builtPercent);
    if (percent == item.values.end() || std::stod(percent->second) != builtPercent)
        out.push_back("Percentage complete differs");
}

void pffNote(const pst::DecodedItem& built, const PffItem& item, Differences& out) {
    expectTime(item, "Modification time", built.pftLastModificationTime, out);
}

// The name of a list is printed under two labels, and both have to show the subject.
void pffDistList(const pst::DecodedItem& built, const PffItem& item, Differences& out) {
    expectValue(item, "Name", SubjectOf(built).value_or(""), out);
    expectValue(item, "Display name", SubjectOf(built).value_or(""), out);
}

// Stands in for kinds with no further values to check. The pffexport check is called without a
// test for null, so such a kind still needs a function.
void pffNothingMore(const pst::DecodedItem&, const PffItem&, Differences&) {}

// The contact values pffexport prints, by its labels.
struct ContactLabel {
    const char* label;
    std::optional<std::string> pst::ContactRecord::*field;
};

// A row is all it takes to have one more contact field checked, both in a contact of its own and
// in the one nested inside the appointment.
const ContactLabel kContactLabels[] = {
    {"File under", &pst::ContactRecord::pszFileUnder},
    {"Given name", &pst::ContactRecord::pszGivenName},
    {"Initials", &pst::ContactRecord::pszInitials},
    {"Surname", &pst::ContactRecord::pszSurname},
    {"Generational abbreviation", &pst::ContactRecord::pszGeneration},
    {"Title", &pst::ContactRecord::pszDisplayNamePrefix},
    {"Callback phone number", &pst::ContactRecord::pszCallbackTelephoneNumber},
    {"Primary phone number", &pst::ContactRecord::pszPrimaryTelephoneNumber},
    {"Home phone number", &pst::ContactRecord::pszHomeTelephoneNumber},
    {"Mobile phone number", &pst::ContactRecord::pszMobileTelephoneNumber},
    {"Company name", &pst::ContactRecord::pszCompanyName},
    {"Job title", &pst::ContactRecord::pszTitle},
    {"Office location", &pst::ContactRecord::pszOfficeLocation},
    {"Department name", &pst::ContactRecord::pszDepartmentName},
    {"Postal address", &pst::ContactRecord::pszPostalAddress},
    {"Country", &pst::ContactRecord::pszBusinessAddressCountry},
    {"Locality", &pst::ContactRecord::pszBusinessAddressCity},
    {"Business phone number 1", &pst::ContactRecord::pszBusinessTelephoneNumber},
    {"Business phone number 2", &pst::ContactRecord::pszBusiness2TelephoneNumber},
    {"Business fax number", &pst::ContactRecord::pszBusinessFaxNumber},
    {"Email address 1", &pst::ContactRecord::pszEmail1Address},
    {"Email address 2", &pst::ContactRecord::pszEmail2Address},
    {"Email address 3", &pst::ContactRecord::pszEmail3Address},
};

void pffContact(const pst::DecodedItem& built, const PffItem& item, Differences& out) {
    // Fields the built contact leaves empty are passed over; the display name after the loop is
    // demanded either way, as "(none)" when the item has none.
    for (const ContactLabel& l : kContactLabels)
        if (const auto& value = (*built.pContact).*l.field)
            expectValue(item, l.label, *value, out);
    expectValue(item, "Display name", built.pszDisplayName.value_or("(none)"), out);
}

// The appointment inside the mail, and the contact inside it, are exported nested.
void pffNested(const pst::DecodedItem& built, const PffItem& item, Differences& out) {
    // The folder names count from 1, so Attachment00001 is the built item's pAttachments[0]. The
    // built mail has to hold an appointment there, and that appointment a contact in its own first
    // attachment.
    const fs::path appointment = item.dir / "Attachments" / "Attachment00001" / "Appointment00001";
    // Without the folder, one clear difference is reported and the rest is left, as every value
    // inside it would only be reported missing as well.
    if (!fs::is_directory(appointment)) {
        out.push_back("no appointment inside the mail");
        return;
    }
    pffAppointment(*built.pAttachments[0].pEmbeddedMessage,
                   pffItem(appointment, pst::ITEM_KIND_APPOINTMENT, "Appointment"), out);
    const fs::path contact = appointment / "Attachments" / "Attachment00001" / "Contact00001";
    if (!fs::is_regular_file(contact / "Contact.txt")) {
        out.push_back("no contact inside the appointment");
        return;
    }
    const pst::DecodedItem& inner = *built.pAttachments[0].pEmbeddedMessage;
    // The inner contact is compared by the labelled fields alone, without the display name that
    // pffContact also asks for.
    for (const ContactLabel& l : kContactLabels)
        if (const auto& value = (*inner.pAttachments[0].pEmbeddedMessage->pContact).*l.field)
            expectValue(pffItem(contact, pst::ITEM_KIND_CONTACT, "Contact"), l.label, *value, out);
}

// ---- readpst ----

// "20211031T003007Z": readpst writes instants in UTC, to the second.
std::string calendarTime(const std::optional<pst::RawValue>& stored) {
    const std::optional<FileTime> time = timeOf(stored);
    if (!time)
        return "";
    // A file time counts steps of 100 nanoseconds from 1601. Division by 10,000,000 gives whole
    // seconds and drops the fraction; 11644473600 is the number of seconds from 1601 to 1970. So
    // 116444736000000000 becomes 0, written "19700101T000000Z".
    const std::time_t seconds =
        static_cast<std::time_t>(static_cast<std::int64_t>(*time / 10'000'000) - 11644473600);
    std::tm utc{};
    // Converts in UTC whatever TZ is set to, so the expected text does not depend on the zone the
    // test runs in.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

void expectCalendar(const std::string& text, const std::string& name, const std::string& expected,
                    Differences& out) {
    const std::string shown = velmarq::test::CalendarValue(text, name);
    if (shown != expected)
        out.push_back(name + ": expected \"" + expected + "\", readpst writes \"" + shown + "\"");
}

void readpstAppointment(const pst::DecodedItem& built, const std::string& text, Differences& out) {
    const pst::AppointmentRecord& a = *built.pAppointment;
    expectCalendar(text, "DTSTART", calendarTime(a.pftStart), out);
    expectCalendar(text, "DTEND", calendarTime(a.pftEnd), out);
    expectCalendar(text, "LOCATION", a.pszLocation.value_or(""), out);
}

// The body belongs to the message record, not the journal record, so the built entry needs both.
void readpstJournal(const pst::DecodedItem& built, const std::string& text, Differences& out) {
    expectCalendar(text, "DTSTART", calendarTime(built.pJournal->pftLogStart), out);
    expectCalendar(text, "DESCRIPTION", built.pMessage->pszBody.value_or(""), out);
}

// Mail has no calendar values to compare, but the function has to exist: with null in its place
// the test would take the kind as one readpst does not write, and its count of expected items
// would be one short.
void readpstMail(const pst::DecodedItem&, const std::string&, Differences&) {}

// Every value of the lines called name, with or without parameters, in order.
std::vector<std::string> calendarValues(const std::string& text, const std::string& name) {
    std::vector<std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline stops at the line feed and leaves the carriage return of a CRLF line end, which
        // would otherwise become part of the value.
        if (line.ends_with('\r'))
            line.pop_back();
        // The name has to be followed by ":" or ";", so a longer property name does not match. It
        // may include parameters: for "TEL;TYPE=home,voice" the line "TEL;TYPE=home,voice:123"
        // gives "123".
        if (line.starts_with(name + ":") || line.starts_with(name + ";"))
            values.push_back(line.substr(line.find(':') + 1));
    }
    return values;
}

// Asks that the number is among the lines of its type. Further numbers of that type are no
// difference, and a number the contact lacks is not looked for.
void expectTelephone(const std::string& text, const std::string& type,
                     const std::optional<std::string>& number, Differences& out) {
    const auto values = calendarValues(text, "TEL;TYPE=" + type);
    if (number && std::find(values.begin(), values.end(), *number) == values.end())
        out.push_back("TEL;TYPE=" + type + ": readpst writes no \"" + *number + "\"");
}

// readpst names the contact by its file-as name; the birthday is an instant in UTC.
void readpstContact(const pst::DecodedItem& built, const std::string& text, Differences& out) {
    const pst::ContactRecord& c = *built.pContact;
    // The addresses are compared as a list, so their order and count matter; the ones the contact
    // leaves empty are skipped, as no line is expected for them.
    std::vector<std::string> emails;
    for (const auto* address : {&c.pszEmail1Address, &c.pszEmail2Address, &c.pszEmail3Address})
        if (*address)
            emails.push_back(**address);
    if (calendarValues(text, "EMAIL") != emails)
        out.push_back("EMAIL: readpst writes other addresses");
    expectTelephone(text, "work,voice", c.pszBusinessTelephoneNumber, out);
    expectTelephone(text, "home,voice", c.pszHomeTelephoneNumber, out);
    expectTelephone(text, "cell,voice", c.pszMobileTelephoneNumber, out);
    expectTelephone(text, "work,fax", c.pszBusinessFaxNumber, out);
    std::string birthday = calendarTime(c.pftBirthday);
    // The pieces are "1965", "06", "15T00", "00" and "00Z", joined by dashes and colons. A contact
    // without a birthday has an empty string here, which stays as it is.
    if (birthday.size() == 16)  // "19650615T000000Z" as "1965-06-15T00:00:00Z"
        birthday = birthday.substr(0, 4) + "-" + birthday.substr(4, 2) + "-" +
                   birthday.substr(6, 5) + ":" + birthday.substr(11, 2) + ":" + birthday.substr(13);
    expectCalendar(text, "BDAY", birthday, out);
}

// ---- the kinds ----

using PffCheck = void (*)(const pst::DecodedItem&, const PffItem&, Differences&);
using ReadpstCheck = void (*)(const pst::DecodedItem&, const std::string&, Differences&);

// Ties a kind to its checks by name. A name that does not match its RoundTripKind exactly leaves
// that kind without checks, which forEachKind reports as a failure.
struct KindReaders {
    std::string name;      // as RoundTripKinds() names the kind
    PffCheck pffexport;    // the values pffexport prints beyond the message's
    ReadpstCheck readpst;  // null: readpst writes no item of the kind
};

const std::vector<KindReaders> kReaders = {
    {"appointment", &pffAppointment, &readpstAppointment},
    {"recurring appointment", &pffAppointment, &readpstAppointment},
    {"meeting", &pffAppointment, &readpstAppointment},
    {"journal entry", &pffNothingMore, &readpstJournal},
    {"contact", &pffContact, &readpstContact},
    {"sticky note", &pffNote, nullptr},
    {"task", &pffTask, nullptr},
    {"distribution list", &pffDistList, nullptr},
    {"mail holding an appointment holding a contact", &pffNested, &readpstMail},
};

// The result points into kReaders, which is constant and lasts as long as the program; null means
// the kind has no row.
const KindReaders* readersOf(const RoundTripKind& kind) {
    for (const KindReaders& r : kReaders)
        if (r.name == kind.name)
            return &r;
    return nullptr;
}

// Holds the built items next to the file made from them. The items are matched to RoundTripKinds()
// by position, so neither list may be reordered or filtered on its own.
struct Saved {
    velmarq::test::TempDir dir;
    std::vector<pst::DecodedItem> items;  // by row of RoundTripKinds()
    fs::path pst;
};

void save(bool unicode, Saved& out) {
    std::vector<ItemToSave> toSave;
    // Building all items comes first, in a loop of its own: the next loop takes their addresses,
    // and a vector that still grows could move them and leave those pointers dangling.
    for (const RoundTripKind& kind : RoundTripKinds())
        out.items.push_back(kind.build(ItemText{unicode}));
    for (std::size_t i = 0; i < out.items.size(); ++i)
        toSave.push_back(
            {&out.items[i], RoundTripKinds()[i].folder, RoundTripKinds()[i].folderClass});
    out.pst = out.dir.path() / "kinds.pst";
    SaveBuiltItems(out.pst, unicode, toSave);
}

// Runs `check` for each kind with its readers' checks and the item it was built from; the
// differences it returns are failures.
void forEachKind(const Saved& saved,
                 const std::function<Differences(const RoundTripKind&, const KindReaders&,
                                                 const pst::DecodedItem&)>& check) {
    // A kind without checks, or one with differences, is recorded as a failure without ending the
    // loop, so a single run shows the state of the remaining kinds too. The trace puts the kind's
    // name beside each failure.
    for (std::size_t i = 0; i < RoundTripKinds().size(); ++i) {
        const RoundTripKind& kind = RoundTripKinds()[i];
        SCOPED_TRACE(kind.name);
        const KindReaders* readers = readersOf(kind);
        if (!readers) {
            ADD_FAILURE() << "a kind without its readers' checks";
            continue;
        }
        for (const std::string& d : check(kind, *readers, saved.items[i]))
            ADD_FAILURE() << d;
    }
}

// The parameter is the layout of the saved file: true for Unicode, false for ANSI. Both tests run
// once for each.
class KindsReaders : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Layouts, KindsReaders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& layout) {
                             return layout.param ? "Unicode" : "Ansi";
                         });

TEST_P(KindsReaders, PffexportShowsEveryKindWithItsValues) {
    // Declared first, so the zone is in force for the save and for the reader started afterwards,
    // and the old value comes back when the test ends.
    EnvScope zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    Saved saved;
    save(GetParam(), saved);
    const velmarq::test::PffExport exported =
        velmarq::test::runPffexport(saved.pst, saved.dir.path() / "pff");
    ASSERT_TRUE(exported.succeeded);
    std::vector<PffItem> shown;
    velmarq::test::WalkPffexport(
        exported.root, [&](const fs::path& dir, std::uint32_t kind, const std::string& type) {
            shown.push_back(pffItem(dir, kind, type));
        });
    // Items are counted per kind, so a mail with an appointment inside it counts as one; pffNested
    // looks at what it holds. The count also catches items shown beyond the built ones, which the
    // lookup below would not notice.
    EXPECT_EQ(shown.size(), RoundTripKinds().size());
    forEachKind(saved, [&](const RoundTripKind& kind, const KindReaders& readers,
                           const pst::DecodedItem& built) {
        // Kind and subject together pick the item. The exported items are not tied to the built
        // ones by position, and a subject alone might not tell kinds apart.
        const auto match = std::find_if(shown.begin(), shown.end(), [&](const PffItem& item) {
            const auto subject = item.values.find("Subject");
            return item.kind == kind.kind && subject != item.values.end() &&
                   sameSubject(SubjectOf(built).value_or(""), subject->second);
        });
        if (match == shown.end())
            return Differences{"pffexport does not show it"};
        // The values every message shares come first, then those of the kind; both add to one
        // list, so an item with several wrong values reports them together.
        Differences differences;
        pffMessageValues(kind, built, *match, differences);
        readers.pffexport(built, *match, differences);
        return differences;
    });
}

TEST_P(KindsReaders, ReadpstWritesTheKindsItWrites) {
    EnvScope zone("TZ", "EST5EDT,M3.2.0,M11.1.0");
    Saved saved;
    save(GetParam(), saved);
    const velmarq::test::ReadpstExport exported =
        velmarq::test::runReadpst(saved.pst, saved.dir.path() / "readpst");
    ASSERT_TRUE(exported.succeeded);
    std::vector<std::pair<velmarq::test::KindAndSubject, std::string>> written;
    velmarq::test::WalkReadpst(exported.root, [&](const fs::path& file, const auto& item) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The whole text is kept, since the lookup needs just kind and name while the kind's check
        // later searches the text for its values.
        written.push_back({item, text.str()});
    });
    std::size_t expected = 0;
    forEachKind(saved, [&](const RoundTripKind& kind, const KindReaders& readers,
                           const pst::DecodedItem& built) {
        // A kind that readpst does not write passes without a check and is left out of the
        // expected count.
        if (!readers.readpst)
            return Differences{};
        // Counted before the lookup, so an item that was not written fails twice: as a difference
        // of its kind and in the total at the end.
        ++expected;
        // A contact is looked up by its file-as name, the name readpst gives it; the other kinds
        // by their subject.
        const std::string name = kind.kind == pst::ITEM_KIND_CONTACT
                                     ? built.pContact->pszFileUnder.value_or("")
                                     : SubjectOf(built).value_or("");
        const velmarq::test::KindAndSubject wanted{kind.kind, name};
        const auto match = std::find_if(written.begin(), written.end(),
                                        [&](const auto& w) { return w.first == wanted; });
        if (match == written.end())
            return Differences{"readpst does not write it"};
        Differences differences;
        readers.readpst(built, match->second, differences);
        return differences;
    });
    // The lookups find missing items; this total also finds extra ones, such as an item written
    // twice or one of a kind that should not appear.
    EXPECT_EQ(written.size(), expected);
}

}  // namespace
}  // namespace velmarq::engine::test
