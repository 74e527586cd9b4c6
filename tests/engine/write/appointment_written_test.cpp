// An appointment written by our writer into a new file by our PST writer, found by the scan and
// decoded again: every value the writer puts comes back as it was built.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/listed_row.h"
#include "engine/core/multi_value_strings.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/writer_fixture.h"
#include "tests/engine/write/written_item.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// Seconds since 1970, which FileTimeAt turns into file times. A fixed instant, not the clock,
// gives the same file content on each run.
constexpr std::int64_t kStart = 1'700'000'000;
// Negative, so before 1970: 150,000,000 seconds are about 1,736 days, which leads back to
// 1965-03-31. As the start time it shows up a conversion that drops the sign or stops at zero.
constexpr std::int64_t k1965 = -150'000'000;

// Leaves the message class unset on purpose, so the class the test later reads back must have been
// supplied on the way into the file.
pst::DecodedItem builtAppointment() {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .messageClass(std::nullopt)
                                .subject("Planning")
                                .body("Agenda follows")
                                .recipient("Ann", "ann@x.org", "SMTP", 1)
                                .recipient("Bo", "bo@x.org", "SMTP", 2)
                                .build();
    // Categories are set in their packed multi-value form, the form in which the decoder hands
    // them back, so the test unpacks them with entriesOf.
    item.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Red", "Blue"}));
    auto a = std::make_unique<pst::AppointmentRecord>();
    a->pftStart = StoredFileTime(FileTimeAt(k1965));
    a->pftEnd = StoredFileTime(FileTimeAt(kStart));
    // The clip times lie 60 seconds outside start and end, so all four times differ and two
    // swapped properties cannot pass.
    a->pftClipStart = StoredFileTime(FileTimeAt(k1965 - 60));
    a->pftClipEnd = StoredFileTime(FileTimeAt(kStart + 60));
    a->nRecurring = 1;
    a->nRecurrenceType = 1;
    // Forty equal bytes stand for the recurrence; the test compares them only as a block, so they
    // need not form a real pattern.
    a->pbAppointmentRecur = pst::RawValue(std::vector<std::uint8_t>(40, 0x5A));
    a->pszLocation = "Room 4";
    // Zero is a value to keep here, not a sign that nothing is stored: the test expects this zero
    // and the next one back.
    a->nBusyStatus = 0;
    a->nReminderDelta = 0;
    a->nReminderSet = 1;
    a->nConferencingType = 1;
    a->pszOrganizerAlias = "alias";
    a->pszNetShowUrl = "http://show";
    a->nAppointmentColor = 3;
    item.pAppointment = std::move(a);
    return item;
}

// Unpacks a multi-value into its texts in stored order. An absent value gives an empty list, so
// the test fails with a plain mismatch instead of reading through an empty optional.
std::vector<std::string> entriesOf(const std::optional<pst::RawValue>& value,
                                   const pst::DecodedItem& item) {
    std::vector<std::string> entries;
    if (value)
        for (const MultiValueString& entry : ParseMultiValueStrings(value->bytes()))
            entries.push_back(MultiValueText(entry.bytes, item, nullptr));
    return entries;
}

TEST(AppointmentWritten, DecodesToTheValuesItWasBuiltWith) {
    velmarq::test::TempDir dir;
    const pst::DecodedItem built = builtAppointment();
    const ItemFile file{.path = dir.path() / "calendar.pst",
                        .folder = "Calendar",
                        .containerClass = "IPF.Appointment"};
    // Written, not WrittenInPart, is required: a value left out should stop the test here, before
    // the reads.
    ASSERT_EQ(WriteItemFile(file, built).status, ItemSaveStatus::Written);
    // The same file is read in both scan modes. A failing ASSERT leaves the whole test, so the
    // advance scan runs only once the normal scan has found the item and its records.
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance scan" : "normal scan");
        const std::optional<pst::DecodedItem> decoded =
            ReadFirstOfKind(file.path, pst::Layout::unicode(), advance, pst::ITEM_KIND_APPOINTMENT);
        ASSERT_TRUE(decoded);
        const pst::DecodedItem& item = *decoded;
        ASSERT_TRUE(item.pAppointment);
        ASSERT_TRUE(item.pMessage);
        const pst::AppointmentRecord& a = *item.pAppointment;
        const pst::AppointmentRecord& b = *built.pAppointment;
        // Compared with a literal because the built item holds no class to compare with.
        EXPECT_EQ(item.pszMessageClass, "IPM.Appointment");
        EXPECT_EQ(a.pftStart, b.pftStart);
        EXPECT_EQ(a.pftEnd, b.pftEnd);
        EXPECT_EQ(a.pftClipStart, b.pftClipStart);
        EXPECT_EQ(a.pftClipEnd, b.pftClipEnd);
        EXPECT_EQ(a.nRecurring, 1);
        EXPECT_EQ(a.nRecurrenceType, 1);
        EXPECT_EQ(a.pbAppointmentRecur, b.pbAppointmentRecur);
        EXPECT_EQ(a.pszLocation, "Room 4");
        EXPECT_EQ(a.nBusyStatus, 0);
        EXPECT_EQ(a.nReminderDelta, 0);
        EXPECT_EQ(a.nReminderSet, 1);
        EXPECT_EQ(a.nConferencingType, 1);
        EXPECT_EQ(a.pszOrganizerAlias, "alias");
        EXPECT_EQ(a.pszNetShowUrl, "http://show");
        EXPECT_EQ(a.nAppointmentColor, 3);
        EXPECT_EQ(entriesOf(item.pMessage->pbCategories, item),
                  (std::vector<std::string>{"Red", "Blue"}));
        EXPECT_EQ(SubjectOf(item), "Planning");
        EXPECT_EQ(item.pMessage->pszBody, "Agenda follows");
        // The count is asserted first because the next two lines index the list; the order
        // expected is the one in which the recipients were added.
        ASSERT_EQ(item.pRecipients.size(), 2u);
        EXPECT_EQ(item.pRecipients[0].pszDisplayName, "Ann");
        EXPECT_EQ(item.pRecipients[1].nRecipientType, 2);
    }
}

}  // namespace
}  // namespace velmarq::engine::test
