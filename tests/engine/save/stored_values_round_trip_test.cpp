// The values every kind keeps, as one table of (value, kind) cases: each value is put on an item
// of each kind, the items are saved into a real PST through the save's own entry, and the saved
// file is read back by our reader through both scans and, where it prints the value, by
// pffexport. Beside them, the values of one kind's own record that its writer keeps. A recipient
// stored with an Exchange address and an SMTP one keeps both, each in its place.
#include <gtest/gtest.h>

#include <functional>

#include "pst/item/item_dump.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/preview/pffexport_fields.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kSeconds = 1'650'000'000;  // 2022-04-15
// A FILETIME counts steps of 100 ns, so this adds 0.1234567 s to a whole second.
constexpr std::uint64_t kTicks = 1234567;         // below the second

// The offset is in seconds from kSeconds, so instant(60) lies one minute later. The table gives
// every time its own offset; a time saved under another time's property would therefore read back
// as a different instant.
pst::RawValue instant(std::int64_t offset) {
    return StoredFileTime(FileTimeAt(kSeconds + offset) + kTicks);
}

// One row of the table. The path does double duty: it finds the value's line in the dump, and its
// spelling decides how pffexport's output is compared.
struct ValueCase {
    const char* path;  // the value's path in the item's dump
    // Runs on an item that is already built, so it overrides what the builder set for the same
    // field.
    std::function<void(pst::DecodedItem&)> put;
    const char* pffexportName = nullptr;  // its line in pffexport's item file, when it prints it
    std::uint32_t onlyKind = pst::ITEM_KIND_NONE;  // a value of one kind's own record
};

// Creates nothing, unlike the two helpers below: it relies on the builder having given the item a
// message record, whatever its kind.
pst::MessagePropertyRecord& message(pst::DecodedItem& item) {
    return *item.pMessage;
}
// Makes the record on first use only, so several rows can add to the same appointment. Making a
// new one each time would lose the values put by earlier rows.
pst::AppointmentRecord& appointment(pst::DecodedItem& item) {
    if (!item.pAppointment)
        item.pAppointment = std::make_unique<pst::AppointmentRecord>();
    return *item.pAppointment;
}
pst::ContactRecord& contact(pst::DecodedItem& item) {
    if (!item.pContact)
        item.pContact = std::make_unique<pst::ContactRecord>();
    return *item.pContact;
}

// ITEM_KIND_NONE in onlyKind stands for every kind, so a row that leaves it out is put on all the
// items and checked on all of them.
bool holds(std::uint32_t kind, const ValueCase& value) {
    return value.onlyKind == pst::ITEM_KIND_NONE || value.onlyKind == kind;
}

// Built once and then shared by building and checking, so what is put on an item and what is
// looked for afterwards cannot drift apart. A new value needs only a new row here.
const std::vector<ValueCase>& valueCases() {
    static const std::vector<ValueCase> cases = {
        {"pMessage.pszSenderName", [](auto& i) { message(i).pszSenderName = "Sam Sender"; },
         "Sender name"},
        {"pMessage.pszSenderAddrType", [](auto& i) { message(i).pszSenderAddrType = "EX"; }},
        {"pMessage.pszSenderEmailAddress",
         [](auto& i) { message(i).pszSenderEmailAddress = "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=SAM"; },
         "Sender email address"},
        {"pMessage.pszSenderSmtpAddress",
         [](auto& i) { message(i).pszSenderSmtpAddress = "sam@example.org"; }},
        {"pMessage.pszSentRepresentingSmtpAddress",
         [](auto& i) { message(i).pszSentRepresentingSmtpAddress = "rita.smtp@example.org"; }},
        {"pMessage.pszSentRepresentingName",
         [](auto& i) { message(i).pszSentRepresentingName = "Rita Represented"; },
         "Sent representing name"},
        {"pMessage.pszSentRepresentingAddrType",
         [](auto& i) { message(i).pszSentRepresentingAddrType = "SMTP"; }},
        {"pMessage.pszSentRepresentingEmailAddress",
         [](auto& i) { message(i).pszSentRepresentingEmailAddress = "rita@example.org"; },
         "Sent representing email address"},
        {"pMessage.pszReceivedByName", [](auto& i) { message(i).pszReceivedByName = "Rob"; }},
        {"pMessage.pszReceivedByAddrType",
         [](auto& i) { message(i).pszReceivedByAddrType = "SMTP"; }},
        {"pMessage.pszReceivedByEmailAddress",
         [](auto& i) { message(i).pszReceivedByEmailAddress = "rob@example.org"; }},
        {"pMessage.pszRcvdRepresentingName",
         [](auto& i) { message(i).pszRcvdRepresentingName = "Ria"; }},
        {"pMessage.pszRcvdRepresentingAddrType",
         [](auto& i) { message(i).pszRcvdRepresentingAddrType = "SMTP"; }},
        {"pMessage.pszRcvdRepresentingEmailAddress",
         [](auto& i) { message(i).pszRcvdRepresentingEmailAddress = "ria@example.org"; }},
        {"pMessage.pszReplyRecipientNames",
         [](auto& i) { message(i).pszReplyRecipientNames = "Reply Person"; }},
        {"pMessage.pszInternetMessageId",
         [](auto& i) { message(i).pszInternetMessageId = "<id.1@example.org>"; }},
        {"pMessage.pszInReplyToId",
         [](auto& i) { message(i).pszInReplyToId = "<id.0@example.org>"; }},
        {"pMessage.pszOriginalMessageId",
         [](auto& i) { message(i).pszOriginalMessageId = "<orig@example.org>"; }},
        {"pMessage.pszTransportMessageHeaders",
         [](auto& i) {
             message(i).pszTransportMessageHeaders =
                 "Received: from mx.example.org\r\nFrom: Sam <sam@example.org>\r\n";
         }},
        {"pMessage.pszConversationTopic",
         [](auto& i) { message(i).pszConversationTopic = "The topic"; }, "Conversation topic"},
        {"pMessage.pbConversationIndex",
         [](auto& i) {
             // Gives 22 different bytes, 0x01, 0x0C, 0x17 and so on up to 0xE8 (1 + 11 * 21 =
             // 232). None wraps past 255, so a byte that is lost, moved or repeated changes the
             // value.
             std::vector<std::uint8_t> index(22);
             for (std::size_t k = 0; k < index.size(); ++k)
                 index[k] = static_cast<std::uint8_t>(0x01 + 11 * k);
             message(i).pbConversationIndex = pst::RawValue(index);
         }},
        {"pMessage.pftClientSubmitTime",
         [](auto& i) { message(i).pftClientSubmitTime = instant(0); }, "Client submit time"},
        {"pMessage.pftMessageDeliveryTime",
         [](auto& i) { message(i).pftMessageDeliveryTime = instant(60); }, "Delivery time"},
        {"pMessage.pftReportTime", [](auto& i) { message(i).pftReportTime = instant(120); }},
        {"pMessage.pftOriginalSubmitTime",
         [](auto& i) { message(i).pftOriginalSubmitTime = instant(-60); }},
        {"pMessage.pftStartDate", [](auto& i) { message(i).pftStartDate = instant(7200); }},
        {"pMessage.pftEndDate", [](auto& i) { message(i).pftEndDate = instant(9000); }},
        {"pMessage.pszOriginalSubject",
         [](auto& i) { message(i).pszOriginalSubject = "Original subject"; }},
        {"pMessage.pszOriginalDisplayBcc",
         [](auto& i) { message(i).pszOriginalDisplayBcc = "Old Bcc"; }},
        {"pMessage.pszOriginalDisplayCc",
         [](auto& i) { message(i).pszOriginalDisplayCc = "Old Cc"; }},
        {"pMessage.pszOriginalDisplayTo",
         [](auto& i) { message(i).pszOriginalDisplayTo = "Old To"; }},
        {"pMessage.nImportance", [](auto& i) { message(i).nImportance = 2; }},
        {"pMessage.nSensitivity", [](auto& i) { message(i).nSensitivity = 3; }},
        {"pMessage.nPriority", [](auto& i) { message(i).nPriority = 1; }},
        {"pMessage.nMessageFlags", [](auto& i) { message(i).nMessageFlags = 0x21; }, "Flags"},
        {"pftCreationTime", [](auto& i) { i.pftCreationTime = instant(-3600); }, "Creation time"},
        {"pftLastModificationTime", [](auto& i) { i.pftLastModificationTime = instant(3600); },
         "Modification time"},
        {"pAppointment.pszTimeZoneDescription",
         [](auto& i) { appointment(i).pszTimeZoneDescription = "(UTC+01:00) Amsterdam, Berlin"; },
         nullptr, pst::ITEM_KIND_APPOINTMENT},
        {"pAppointment.pftReminderSignalTime",
         [](auto& i) { appointment(i).pftReminderSignalTime = instant(-900); }, nullptr,
         pst::ITEM_KIND_APPOINTMENT},
        {"pTask.pftReminderTime",
         [](auto& i) {
             // This reminder sits in the task record but is put on the appointment item, as the
             // kind below says. The row replaces the whole record; another pTask row for the same
             // kind would need a helper that creates it on demand, as appointment() does.
             i.pTask = std::make_unique<pst::TaskRecord>();
             i.pTask->pftReminderTime = instant(-600);
         },
         nullptr, pst::ITEM_KIND_APPOINTMENT},
        {"pAppointment.pszRecurrencePattern",
         [](auto& i) { appointment(i).pszRecurrencePattern = "every Monday from 9:00 to 10:00"; },
         nullptr, pst::ITEM_KIND_APPOINTMENT},
        {"pContact.pszKeyword", [](auto& i) { contact(i).pszKeyword = "key word"; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pContact.bMailPermission", [](auto& i) { contact(i).bMailPermission = 1; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pContact.bSendRichInfo", [](auto& i) { contact(i).bSendRichInfo = 1; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pContact.pszTransmittableDisplayName",
         [](auto& i) { contact(i).pszTransmittableDisplayName = "Carl Contact"; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pContact.pszEmail1OriginalDisplayName",
         [](auto& i) { contact(i).pszEmail1OriginalDisplayName = "carl@example.org"; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pContact.pszEmail2OriginalDisplayName",
         [](auto& i) { contact(i).pszEmail2OriginalDisplayName = "carl@home.example"; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pContact.pszEmail3OriginalDisplayName",
         [](auto& i) { contact(i).pszEmail3OriginalDisplayName = "Carl (work)"; }, nullptr,
         pst::ITEM_KIND_CONTACT},
        {"pMessage.pbContacts",
         [](auto& i) {
             // Two strings, so the value is a real list and not a single entry. It applies to
             // distribution lists only, so just the normal scan's pass checks it.
             message(i).pbContacts = pst::RawValue(MultiValueUtf16({"Linked One", "Linked Two"}));
         },
         nullptr, pst::ITEM_KIND_DIST_LIST},
    };
    return cases;
}

// The kind and message class shape the built item, the folder and its class say where it is saved,
// and the last field names the file that pffexport's copy is looked for in.
struct KindCase {
    const char* name;
    std::uint32_t kind;
    const char* messageClass;
    const char* folder;
    const char* folderClass;
    const char* pffexportFile;  // pffexport's item file
};

// The row order matters: the built items, the items to save and the save results are all matched
// to these rows by index.
const std::vector<KindCase>& kindCases() {
    static const std::vector<KindCase> kinds = {
        {"mail", pst::ITEM_KIND_MAIL, "IPM.Note", "Inbox", "IPF.Note", "OutlookHeaders.txt"},
        {"appointment", pst::ITEM_KIND_APPOINTMENT, "IPM.Appointment", "Calendar",
         "IPF.Appointment", "Appointment.txt"},
        {"contact", pst::ITEM_KIND_CONTACT, "IPM.Contact", "Contacts", "IPF.Contact",
         "Contact.txt"},
        {"task", pst::ITEM_KIND_TASK, "IPM.Task", "Tasks", "IPF.Task", "Task.txt"},
        {"note", pst::ITEM_KIND_STICKY_NOTE, "IPM.StickyNote", "Notes", "IPF.StickyNote",
         "Note.txt"},
        {"journal entry", pst::ITEM_KIND_JOURNAL, "IPM.Activity", "Journal", "IPF.Journal",
         "Activity.txt"},
        {"distribution list", pst::ITEM_KIND_DIST_LIST, "IPM.DistList", "Lists", "IPF.Contact",
         "DistributionList.txt"},
    };
    return kinds;
}

// The subject is how an item is recognised in both readings, for example "Kept values of a task".
// The names in the table must therefore stay different from each other.
std::string subjectOf(const KindCase& kind) {
    return std::string("Kept values of a ") + kind.name;
}

// Puts every value that applies on a single item, so one save covers them all and each value has
// to survive beside the others.
pst::DecodedItem itemOf(const KindCase& kind) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(kind.kind)
                                .messageClass(kind.messageClass)
                                .subject(subjectOf(kind))
                                .body("body")
                                .build();
    for (const ValueCase& value : valueCases())
        if (holds(kind.kind, value))
            value.put(item);
    return item;
}

// The dump line of a path: "path: value", or "" when the item holds nothing there.
std::string dumpLine(const pst::DecodedItem& item, const std::string& path) {
    // The line break put in front lets the first line match like any other. Searching from a line
    // break to the colon matches whole paths only: "pftCreationTime" is not found inside a longer
    // path that ends the same way.
    const std::string dump = "\n" + pst::DumpDecodedItem(item);
    const auto at = dump.find("\n" + path + ": ");
    // For the dump "a: 1", "b: 2" and the path "b", the search hits the line break at 5, the next
    // one is at 10, and 10 - 5 - 1 = 4 characters from position 6 give "b: 2". On a last line
    // without a line break the length is huge and substr stops at the end.
    return at == std::string::npos ? "" : dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
}

// Returns the first item that agrees in both kind and subject, or null when none does. The pointer
// leads into the reading and must not outlive it.
const ItemReadBack* findBack(const SavedFileReading& reading, const KindCase& kind) {
    for (const ItemReadBack& back : reading.items)
        if (back.kind == kind.kind && back.subject == subjectOf(kind))
            return &back;
    return nullptr;
}

TEST(StoredValuesRoundTrip, EveryValueOfEveryKindIsReadBackFromTheSavedFile) {
    velmarq::test::TempDir dir;
    std::vector<pst::DecodedItem> items;
    for (const KindCase& kind : kindCases())
        items.push_back(itemOf(kind));
    // Filled in a second loop on purpose: toSave keeps pointers into items, and a push_back to
    // items after that could move its elements and leave the pointers dangling.
    std::vector<ItemToSave> toSave;
    for (std::size_t k = 0; k < items.size(); ++k)
        toSave.push_back({&items[k], kindCases()[k].folder, kindCases()[k].folderClass});
    const fs::path pst = dir.path() / "values.pst";
    const BuiltItemsSaved saved = SaveBuiltItems(pst, true, toSave);
    // The results are taken in the order of toSave. A status other than Written is reported with
    // its reason, and the test goes on to show what else is affected.
    for (std::size_t k = 0; k < saved.results.size(); ++k)
        EXPECT_EQ(saved.results[k].status, ItemSaveStatus::Written)
            << kindCases()[k].name << ": " << saved.results[k].reason;

    // Both scans read the same saved file, so a value that only one of them brings back is
    // reported under that scan's name.
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "read by the Advance Scan" : "read by the normal scan");
        const SavedFileReading reading = ReadSavedFile(pst, pst::Layout::unicode(), advance);
        ASSERT_TRUE(reading.scanned);
        for (std::size_t k = 0; k < kindCases().size(); ++k) {
            const KindCase& kind = kindCases()[k];
            // The "Advance Scan" lists no distribution lists.
            if (advance && kind.kind == pst::ITEM_KIND_DIST_LIST)
                continue;
            // An item that is not found fails for its kind alone; the remaining kinds are still
            // checked.
            const ItemReadBack* back = findBack(reading, kind);
            if (!back) {
                ADD_FAILURE() << kind.name << ": not listed from the saved file";
                continue;
            }
            for (const ValueCase& value : valueCases()) {
                if (holds(kind.kind, value)) {
                    // Compares the dump lines of the item read back and of the item in memory that
                    // was saved. One comparison thus serves strings, numbers, times and binary
                    // values alike.
                    EXPECT_EQ(dumpLine(back->item, value.path), dumpLine(items[k], value.path))
                        << kind.name << ", " << value.path;
                }
            }
        }
    }

    // pffexport prints some of them, for every kind, in the item's own file.
    const auto exported = velmarq::test::runPffexport(pst, dir.path() / "pff");
    ASSERT_TRUE(exported.succeeded);
    // A second reader, independent of ours, now looks at the same file. This catches a value that
    // our writer and our reader would misplace in the same way.
    for (const KindCase& kind : kindCases()) {
        // Keeps a copy of the matching fields, since they are used after the loop over the
        // exported items has ended. Should several match, the last one counts.
        std::optional<ExportedFields> fields;
        for (const ExportedFields& f : ExportedItems(exported.root, kind.pffexportFile))
            if (f.contains("Subject") && f.at("Subject") == subjectOf(kind))
                fields = f;
        if (!fields) {
            ADD_FAILURE() << kind.name << ": not exported by pffexport";
            continue;
        }
        // There is no call to holds() here because every row with a pffexport name applies to all
        // kinds. A row that had both a name and an onlyKind would need that check, or it would be
        // looked for on items that never got the value.
        for (const ValueCase& value : valueCases()) {
            if (!value.pffexportName)
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + value.pffexportName);
            // The row is a reference into the table's own vector, so subtracting the start of the
            // vector gives its index: 1 for the appointment, which is also the place of its item.
            const std::string line = dumpLine(items[&kind - kindCases().data()], value.path);
            const auto printed = fields->find(value.pffexportName);
            // Must be an ASSERT, because the lines below dereference the iterator. The first value
            // that is not printed therefore ends the whole test.
            ASSERT_NE(printed, fields->end()) << "not printed";
            // The comparison depends on the value. The flags 0x21 are printed as eight hex digits,
            // and only the start of the text is compared. A time, known by "pft" at the start of
            // the path or after its dot, only has to yield some time through ExportedTime. Any
            // other value must appear in the dump line between quotes, so a text that is cut short
            // does not pass as part of a longer one.
            if (value.path == std::string("pMessage.nMessageFlags"))
                EXPECT_TRUE(printed->second.starts_with("0x00000021")) << printed->second;
            else if (std::string(value.path).find(".pft") != std::string::npos ||
                     std::string(value.path).starts_with("pft"))
                EXPECT_TRUE(ExportedTime(*fields, value.pffexportName).has_value())
                    << printed->second;
            else
                EXPECT_NE(line.find("\"" + printed->second + "\""), std::string::npos)
                    << printed->second << " against " << line;
        }
    }
}

// A recipient stored with an Exchange address and type and an SMTP address beside them: saved as
// stored, the SMTP address in its own property, never as an "EX" recipient of an SMTP address.
TEST(StoredValuesRoundTrip, AnExchangeRecipientKeepsItsAddressAndItsSmtpAddress) {
    velmarq::test::TempDir dir;
    pst::DecodedItem item = MailItemBuilder()
                                .subject("Exchange recipient")
                                .recipient("Ann Ex", "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=ANN", "EX", 1)
                                .recipient("Bo Smtp", "bo@example.org", "SMTP", 2)
                                .build();
    // Set on the record after building, since the builder's recipient call above takes one address
    // only. The second recipient gets no separate SMTP address.
    item.pRecipients[0].pszSmtpAddress = "ann@example.org";
    const fs::path pst = dir.path() / "recipients.pst";
    const BuiltItemsSaved saved = SaveBuiltItems(pst, true, {{&item, "Inbox", "IPF.Note"}});
    // The size is asserted before the first element is used, here and for the items and rows
    // below; a missing entry ends the test instead of reading past the end.
    ASSERT_EQ(saved.results.size(), 1u);
    EXPECT_EQ(saved.results[0].status, ItemSaveStatus::Written);
    const SavedFileReading reading = ReadSavedFile(pst, pst::Layout::unicode(), false);
    ASSERT_EQ(reading.items.size(), 1u);
    const std::vector<pst::RecipientRecord>& rows = reading.items[0].item.pRecipients;
    // The rows are expected back in the order the recipients were added, so row 0 is the Exchange
    // recipient and row 1 the SMTP one.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].pszAddressType, "EX");
    EXPECT_EQ(rows[0].pszEmailAddress, "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=ANN");
    EXPECT_EQ(rows[0].pszSmtpAddress, "ann@example.org");
    EXPECT_EQ(rows[1].pszAddressType, "SMTP");
    EXPECT_EQ(rows[1].pszEmailAddress, "bo@example.org");
    // This one was never set on the item: a recipient of type "SMTP" is expected to read back with
    // its stored address as its SMTP address too.
    EXPECT_EQ(rows[1].pszSmtpAddress, "bo@example.org");
    // States the rule for each row whatever its position: type "EX" never goes with an address
    // that contains '@'. A row without an address passes.
    for (const pst::RecipientRecord& row : rows)
        EXPECT_FALSE(row.pszAddressType == "EX" &&
                     row.pszEmailAddress.value_or("").find('@') != std::string::npos);
}

}  // namespace
}  // namespace velmarq::engine::test
