// Failures planted in the recording fake while a contact is written: each failing put skips only
// its own step, the business postal code, state and street each fail as one step with their own
// tag, the address-book entry types go only with their entries, and a failing creation, class,
// flags or save leaves the contact not written.
#include <gtest/gtest.h>

#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/planted_failures.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

constexpr std::int64_t kNow = 1'700'000'000;

// A contact that reaches every guarded step of its writer.
pst::DecodedItem fullContact() {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_CONTACT)
                                .messageClass("IPM.Contact")
                                .subject("Ann Lee")
                                .importance(2)
                                .deliveryTime(FileTimeAt(kNow))
                                .body("plain")
                                .sentRepresentingName("Owner")
                                .conversationTopic("Ann Lee")
                                .recipient("Bo", "bo@x.org", "SMTP", 1)
                                .attachment("ContactPicture.jpg", {0xFF, 0xD8, 0xFF})
                                .attachment("card.txt", {1, 2, 3})
                                .build();
    item.pftCreationTime = StoredFileTime(FileTimeAt(kNow - 60));
    item.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Family"}));
    item.pMessage->pbContacts = pst::RawValue(MultiValueUtf16({"Cy"}));
    auto c = std::make_unique<pst::ContactRecord>();
    c->pszAccount = "alee";
    c->pszBusinessAddressCity = "Lyon";
    c->pszBusinessAddressPostalCode = "69001";
    c->pszBusinessAddressStateOrProvince = "Rhone";
    c->pszBusinessAddressStreet = "1 Rue";
    c->pbChildrensNames = pst::RawValue(MultiValueUtf16({"Di"}));
    c->pbLid8056 = pst::RawValue(MultiValueUtf16({"e0"}));
    c->nLid8057 = 1;
    c->nGender = 1;
    c->pszFlagRequest = "Call";
    c->pszWorkAddressCountry = "France";
    c->pftBirthday = StoredFileTime(FileTimeAt(-150'000'000));
    c->pszGivenName = "Ann";
    item.pContact = std::move(c);
    item.pTask = std::make_unique<pst::TaskRecord>();
    item.pTask->pszReminderSoundFile = "ding.wav";
    item.pAppointment = std::make_unique<pst::AppointmentRecord>();
    item.pAppointment->nPrivate = 1;
    item.pAppointment->nReminderDelta = 0;
    return item;
}

bool isClassField(const Call& call, const char* field) {
    return call.operation == "item.setClassField" && call.args.at(0) == field;
}

// The puts that go with a failing one: a business address part takes its own tag with it, the
// address-book entries take their types.
std::size_t putsTakenWith(const Call& failing) {
    for (const char* grouped : {"0x60040012", "0x60040016", "0x60040018"})
        if (isClassField(failing, grouped))
            return 1;
    const bool entries =
        (failing.operation == "item.namedPropertyTag" && failing.args.at(0).ends_with("/0x8056")) ||
        (failing.operation == "item.setField" && failing.args.at(1).starts_with("mv-text [\"e0\""));
    return entries ? 1 : 0;
}

TEST(ContactWriterFailures, AFailingPutOrLookupSkipsOnlyItsStep) {
    FailureRules rules{.kind = pst::ITEM_KIND_CONTACT};
    // The class is put again with the contact's map: only the first put ends the writer.
    rules.endsTheWriter = [](const NumberedCall& failing) {
        const bool secondClass = failing.call.operation == "item.set" &&
                                 failing.call.args.at(0) == "MessageClass" && failing.nth > 1;
        return EndsTheWriter(failing.call) && !secondClass;
    };
    rules.putsTakenWith = putsTakenWith;
    // A picture the store refuses is kept as a plain attachment.
    rules.putInstead = [](const Call& failing) -> std::optional<Call> {
        if (failing.operation == "item.setContactPicture")
            return Call{"attachments.addBytes", {"3", "ContactPicture.jpg"}};
        return std::nullopt;
    };
    EXPECT_GT(CheckEachFailingPut(fullContact(), rules), 40u);
}

// One case each: which puts fail with the planted one.
struct GroupCase {
    std::string name;
    std::string field;                // the failing contact field
    std::optional<std::string> kept;  // the tag put that still goes in, if any
    std::string lost;                 // the tag put that goes with it, if any
};

void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.name;
}

class ContactWriterGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(ContactWriterGroups, TheAddressPartAndItsTag) {
    const GroupCase& c = GetParam();
    const pst::DecodedItem item = fullContact();
    WriterFixture f;
    std::size_t nth = 0;
    {
        WriterFixture probe;
        probe.write(item);
        for (const auto& call : NumberedCalls(probe.session.log()))
            if (isClassField(call.call, c.field.c_str()))
                nth = call.nth;
    }
    ASSERT_GT(nth, 0u);
    f.session.log().failNth("item.setClassField", nth);
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.leftOut.size(), 1u);
    ASSERT_EQ(f.saved().size(), 1u);
    const std::vector<Call> puts = PutCalls(f.session.log());
    const auto putUnder = [&](const std::string& tag) {
        return std::any_of(puts.begin(), puts.end(), [&](const Call& p) {
            return p.operation == "item.setField" && p.args.at(0) == tag;
        });
    };
    if (c.kept) {
        EXPECT_TRUE(putUnder(*c.kept));
    }
    if (!c.lost.empty()) {
        EXPECT_FALSE(putUnder(c.lost));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writer, ContactWriterGroups,
    ::testing::Values(GroupCase{"CityIsTwoSteps", "0x6004000E", "0x3A27001F", ""},
                      GroupCase{"PostalCodeFailsAsOne", "0x60040012", std::nullopt, "0x3A2A001F"},
                      GroupCase{"StateFailsAsOne", "0x60040016", std::nullopt, "0x3A28001F"},
                      GroupCase{"StreetFailsAsOne", "0x60040018", std::nullopt, "0x3A29001F"}),
    [](const auto& p) { return p.param.name; });

class ContactEndingFailures : public ::testing::TestWithParam<EndingFailure> {};

TEST_P(ContactEndingFailures, LeaveItNotWrittenAndNothingStaged) {
    CheckEndingFailure(fullContact(), GetParam(), pst::ITEM_KIND_CONTACT);
}

INSTANTIATE_TEST_SUITE_P(Writer, ContactEndingFailures, ::testing::ValuesIn(EndingFailures()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace velmarq::engine::test
