// Failures planted in the recording fake while an appointment is written: each failing put skips
// only its own step; a failing creation, class, flags or save leaves it not written.
#include <gtest/gtest.h>

#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/planted_failures.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

constexpr std::int64_t kStart = 1'700'000'000;

// An appointment that reaches every guarded step of its writer.
pst::DecodedItem fullAppointment() {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_APPOINTMENT)
                                .subject("Meeting")
                                .displayTo("Ann")
                                .submitTime(FileTimeAt(kStart))
                                .deliveryTime(FileTimeAt(kStart + 5))
                                .body("plain")
                                .sentRepresentingName("Org")
                                .sentRepresentingAddress("org@x.org")
                                .recipient("Bo", "bo@x.org", "SMTP", 1)
                                .attachment("a.txt", {1, 2, 3})
                                .build();
    item.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Red"}));
    item.pMessage->pbContacts = pst::RawValue(MultiValueUtf16({"Cy"}));
    auto a = std::make_unique<pst::AppointmentRecord>();
    a->pftStart = StoredFileTime(FileTimeAt(kStart));
    a->pftEnd = StoredFileTime(FileTimeAt(kStart + 60));
    a->pftClipStart = StoredFileTime(FileTimeAt(kStart));
    a->pftClipEnd = StoredFileTime(FileTimeAt(kStart + 600));
    a->nRecurring = 1;
    a->nRecurrenceType = 1;
    a->pbAppointmentRecur = pst::RawValue(std::vector<std::uint8_t>(12, 7));
    a->pszLocation = "Room";
    a->nPrivate = 1;
    a->nAppointmentColor = 2;
    a->nBusyStatus = 2;
    a->nAppointmentStateFlags = 1;
    a->nAppointmentSubType = 1;
    a->nReminderDelta = 15;
    a->nReminderSet = 1;
    a->nConferencingCheck = 1;
    a->nConferencingType = 1;
    a->pszOrganizerAlias = "alias";
    a->pszNetShowUrl = "http://show";
    item.pAppointment = std::move(a);
    return item;
}

TEST(AppointmentWriterFailures, AFailingPutOrLookupSkipsOnlyItsStep) {
    FailureRules rules{.kind = pst::ITEM_KIND_APPOINTMENT};
    // The one To row refused, the display To goes in in its place.
    rules.putInstead = [](const Call& failing) -> std::optional<Call> {
        if (failing.operation == "recipients.add")
            return Call{"item.set", {"To", "text \"Ann\""}};
        return std::nullopt;
    };
    // Lookups of the named rows and the keywords, the private puts, recipients, attachments ...
    EXPECT_GT(CheckEachFailingPut(fullAppointment(), rules), 40u);
}

class AppointmentEndingFailures : public ::testing::TestWithParam<EndingFailure> {};

TEST_P(AppointmentEndingFailures, LeaveItNotWrittenAndNothingStaged) {
    CheckEndingFailure(fullAppointment(), GetParam(), pst::ITEM_KIND_APPOINTMENT);
}

INSTANTIATE_TEST_SUITE_P(Writer, AppointmentEndingFailures, ::testing::ValuesIn(EndingFailures()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace velmarq::engine::test
