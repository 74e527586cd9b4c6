// Failures planted in the recording fake while an appointment is written: each failing put skips
// only its own step; a failing creation, class, flags or save leaves it not written.
#include <gtest/gtest.h>

#include <map>

#include "tests/engine/calendar_items.h"
#include "tests/engine/mail_item_builder.h"
#include "tests/engine/put_calls.h"
#include "tests/engine/writer_fixture.h"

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

// The puts made, named properties shown by their type only: their ids are handed out in the
// order first asked, so a failed lookup shifts the ids after it.
std::vector<Call> putsOf(const store::fake::CallLog& log) {
    std::vector<Call> puts = PutCalls(log);
    for (Call& put : puts)
        if (put.operation == "item.setField" && put.args.at(0).size() == 10 &&
            std::stoul(put.args[0].substr(2, 4), nullptr, 16) >= 0x8000)
            put.args[0] = "named " + put.args[0].substr(6);
    return puts;
}

// The calls of the log in order, each with its count among calls of its operation.
struct Numbered {
    Call call;
    std::size_t nth;
};
std::vector<Numbered> numbered(const store::fake::CallLog& log) {
    std::map<std::string, std::size_t> seen;
    std::vector<Numbered> out;
    for (const auto& call : log.calls())
        out.push_back({{call.operation, call.args}, ++seen[call.operation]});
    return out;
}

TEST(AppointmentWriterFailures, AFailingPutOrLookupSkipsOnlyItsStep) {
    const pst::DecodedItem item = fullAppointment();
    WriterFixture baseline;
    ASSERT_EQ(baseline.write(item).status, ItemSaveStatus::Written)
        << baseline.session.log().text();
    const std::vector<Numbered> calls = numbered(baseline.session.log());
    const std::vector<Call> all = putsOf(baseline.session.log());
    std::size_t tried = 0;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const Call& failing = calls[at].call;
        const bool lookup = failing.operation == "item.namedPropertyTag";
        if (!IsPut(failing.operation) && !lookup)
            continue;
        SCOPED_TRACE(failing.operation + " #" + std::to_string(calls[at].nth));
        ++tried;
        WriterFixture f;
        f.session.log().failNth(failing.operation, calls[at].nth);
        const ItemSaveResult result = f.write(item);
        if (EndsTheWriter(failing)) {
            EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
            EXPECT_TRUE(f.saved().empty());
            continue;
        }
        EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
        EXPECT_EQ(result.leftOut.size(), 1u);
        ASSERT_EQ(f.saved().size(), 1u);
        // Every other put was made, in the same order; a failed lookup takes its put with it.
        std::size_t putsBefore = 0;
        for (std::size_t i = 0; i < at; ++i)
            putsBefore += IsPut(calls[i].call.operation) ? 1 : 0;
        ASSERT_LT(putsBefore, all.size());
        std::vector<Call> expected = all;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(putsBefore));
        // The one To row refused, the display To goes in in its place.
        if (failing.operation == "recipients.add")
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(putsBefore),
                            Call{"item.set", {"To", "text \"Ann\""}});
        EXPECT_EQ(putsOf(f.session.log()), expected);
        ASSERT_EQ(f.sink.items.size(), 1u);
        EXPECT_EQ(f.sink.items[0].save->status, ItemSaveStatus::WrittenInPart);
        EXPECT_EQ(f.counts.writtenInPart, 1u);
    }
    // Lookups of the named rows and the keywords, the private puts, recipients, attachments ...
    EXPECT_GT(tried, 40u);
}

struct EndingFailure {
    std::string name;
    std::string operation;
    std::size_t nth;
    bool withMessageRecord = true;
};

class AppointmentEndingFailures : public ::testing::TestWithParam<EndingFailure> {};

TEST_P(AppointmentEndingFailures, LeaveItNotWrittenAndNothingStaged) {
    pst::DecodedItem item = fullAppointment();
    pst::DecodedItem holder = MailItemBuilder().embeddedMessage("Inner").build();
    item.pAttachments = std::move(holder.pAttachments);
    if (!GetParam().withMessageRecord)
        item.pMessage.reset();
    WriterFixture f;
    f.session.log().failNth(GetParam().operation, GetParam().nth);
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
    EXPECT_TRUE(f.saved().empty());
    EXPECT_EQ(f.deletedCount(), 0u) << f.session.log().text();
    EXPECT_EQ(f.staging.pendingTotal(), 0u);
    EXPECT_EQ(f.counts.notWritten, 1u);
    EXPECT_EQ(f.counts.writtenByKind[pst::ITEM_KIND_APPOINTMENT], 0u);
    ASSERT_FALSE(f.sink.items.empty());
    const ItemDoneRecord& done = f.sink.items.back();
    ASSERT_TRUE(done.save);
    EXPECT_EQ(done.save->status, ItemSaveStatus::NotWritten);
}

// The embedded mail is written first: its addItem, class, flags and save come first.
INSTANTIATE_TEST_SUITE_P(Writer, AppointmentEndingFailures,
                         ::testing::Values(EndingFailure{"AddItem", "folder.addItem", 2},
                                           // The embedded mail puts its class and subject, then the
                                           // appointment its class.
                                           EndingFailure{"Class", "item.set", 3},
                                           EndingFailure{"Flags", "item.setField", 2},
                                           EndingFailure{"ReadFlagWithoutMessageRecord",
                                                         "item.setField", 2, false},
                                           EndingFailure{"Save", "item.save", 2}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace velmarq::engine::test
