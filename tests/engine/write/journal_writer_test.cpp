// The journal writer against the recording fake: one table of cases, then the steps that fail
// together.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/listed_row.h"
#include "store/model/guid.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/put_calls.h"
#include "tests/engine/write/saved_expect.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

using J = pst::JournalRecord;
using store::PT_BOOLEAN;
using store::PT_LONG;
using store::PT_MV_UNICODE;
using store::PT_SYSTIME;
using store::PT_UNICODE;

// Both constants are signed seconds counted from 1970. The second is negative and falls in 1965,
// so the first case also checks that a time before 1970 survives the conversion to a file time.
constexpr std::int64_t kStart = 1'700'000'000;
constexpr std::int64_t k1965 = -150'000'000;

// A journal entry with a subject and an empty journal record; the case adds the rest.
pst::DecodedItem JournalEntry() {
    // The decoded class is that of a mail, so the later check for "IPM.Activity" passes only when
    // the writer sets the class itself instead of copying this one.
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_JOURNAL)
                                .messageClass("IPM.Note")
                                .subject("Call with Ann")
                                .body("Talked")
                                .build();
    // The cases write through this pointer without checking it, so it must be set before their
    // build step runs. NoJournalRecord takes it away again.
    item.pJournal = std::make_unique<J>();
    return item;
}

struct JournalCase {
    std::string name;
    // Changes the entry made by JournalEntry in place, so a case names just what differs from it.
    std::function<void(pst::DecodedItem&)> build;
    // Only the listed properties are checked. One that must stay away needs its own NoNamed row,
    // because an unexpected extra property does not fail the test.
    std::vector<Expect> expected;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of JournalCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const JournalCase& c, std::ostream* out) {
    *out << c.name;
}

// Instantiated under the prefix "Writer", so these cases form the suite Writer/JournalWriter. The
// plain tests named JournalWriter further down are a separate suite and do not use this class.
class JournalWriter : public ::testing::TestWithParam<JournalCase> {};

TEST_P(JournalWriter, SavesWhatTheCaseExpects) {
    pst::DecodedItem item = JournalEntry();
    GetParam().build(item);
    WriterFixture f;
    // On a failure the log of session calls is printed, which shows how far the write came.
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << f.session.log().text();
    // Asserted, not just expected, because the checks that follow read the saved message.
    ASSERT_EQ(f.saved().size(), 1u);
    for (const Expect& e : GetParam().expected)
        Check(f.message(), e);
    // Whatever the decoded class, the item is a journal entry.
    EXPECT_EQ(TextOf(f.message().props, 0x001A), "IPM.Activity");
    ASSERT_EQ(f.sink.items.size(), 1u);
    EXPECT_EQ(f.sink.items[0].kind, pst::ITEM_KIND_JOURNAL);
    EXPECT_EQ(f.sink.items[0].subject, SubjectOf(item));
    EXPECT_EQ(f.counts.writtenByKind[pst::ITEM_KIND_JOURNAL], 1u);
}

std::vector<JournalCase> Cases() {
    return {
        {"TimesTypeDurationAndSideEffects",
         [](pst::DecodedItem& i) {
             // The start, 0x8706, lies before 1970 and the end, 0x8708, after it, so the two
             // cannot be swapped unnoticed. Duration and side effects are non-zero because a zero
             // would not be written. The one log type is expected twice, under 0x8700 and again
             // under 0x8712.
             J& j = *i.pJournal;
             j.pftLogStart = StoredFileTime(FileTimeAt(k1965));
             j.pftLogEnd = StoredFileTime(FileTimeAt(kStart));
             j.nLogDuration = 30;
             j.nSideEffects = 0x40;
             j.pszLogType = "Phone call";
         },
         {Named(Log(0x8706), PT_SYSTIME, Time(k1965)), Named(Log(0x8708), PT_SYSTIME, Time(kStart)),
          Named(Log(0x8707), PT_LONG, 30), Named(Common(0x8510), PT_LONG, 0x40),
          Named(Log(0x8700), PT_UNICODE, std::string("Phone call")),
          Named(Log(0x8712), PT_UNICODE, std::string("Phone call")),
          Fixed(0x0037, PT_UNICODE, std::string("Call with Ann")),
          Fixed(0x1000, PT_UNICODE, std::string("Talked"))}},
        {"ZeroDurationAndSideEffectsNotWritten",
         [](pst::DecodedItem& i) {
             // Zero counts as no value here: the property is left out, not written as 0. The log
             // type is never set in this case, so 0x8700 must be missing too.
             i.pJournal->nLogDuration = 0;
             i.pJournal->nSideEffects = 0;
         },
         {NoNamed(Log(0x8707)), NoNamed(Common(0x8510)), NoNamed(Log(0x8700))}},
        {"FortyNineCompanies",
         [](pst::DecodedItem& i) {
             // The largest list that is written: all 49 names arrive, in order.
             i.pJournal->pbCompanies = pst::RawValue(MultiValueUtf16(Numbered(49)));
         },
         {Named(Common(0x8539), PT_MV_UNICODE, Strings(Numbered(49)))}},
        {"FiftyCompaniesNotWritten",
         [](pst::DecodedItem& i) {
             // One more name and the whole property is dropped. The list is not cut down to 49.
             i.pJournal->pbCompanies = pst::RawValue(MultiValueUtf16(Numbered(50)));
         },
         {NoNamed(Common(0x8539))}},
        {"NoJournalRecord",
         [](pst::DecodedItem& i) {
             // Categories and contacts come from the message record, so they and the subject must
             // still be written when the journal record is gone.
             i.pJournal.reset();
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16({"Calls"}));
             i.pMessage->pbContacts = pst::RawValue(MultiValueUtf16({"Ann"}));
         },
         {NoNamed(Log(0x8706)), NoNamed(Log(0x8700)), NoNamed(Common(0x8539)),
          Named(Keywords(), PT_MV_UNICODE, Strings({"Calls"})),
          Named(Common(0x853A), PT_MV_UNICODE, Strings({"Ann"})),
          Fixed(0x0037, PT_UNICODE, std::string("Call with Ann"))}},
        {"PrivateFromTheAppointmentRecord",
         [](pst::DecodedItem& i) {
             // The private mark is read from the appointment record even though the item is a
             // journal entry. The single value 1 becomes four properties: 0x8506 true, 0x0002
             // false, 0x002B true and 0x0036 with 2.
             i.pAppointment = std::make_unique<pst::AppointmentRecord>();
             i.pAppointment->nPrivate = 1;
         },
         {Named(Common(0x8506), PT_BOOLEAN, true), Fixed(0x0002, PT_BOOLEAN, false),
          Fixed(0x002B, PT_BOOLEAN, true), Fixed(0x0036, PT_LONG, 2)}},
    };
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Writer, JournalWriter, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return p.param.name; });

// Fails one put found in a run without failures and returns what was saved.
struct FailedRun {
    ItemSaveResult result;
    // Kept beside the result because the tests hold a reference to the message inside this
    // fixture. It must live as long as they read it.
    std::unique_ptr<WriterFixture> fixture;
};
FailedRun failing(const pst::DecodedItem& item, const std::optional<NthCall>& put) {
    // ASSERT_TRUE cannot be used in a function that returns a value. A missing call is recorded as
    // a failure here, and the write then runs with nothing set to fail.
    EXPECT_TRUE(put.has_value());
    auto f = std::make_unique<WriterFixture>();
    if (put)
        f->session.log().failNth(put->operation, put->nth);
    // The write still needs f, so ownership moves into the result afterwards.
    FailedRun run{f->write(item), nullptr};
    run.fixture = std::move(f);
    return run;
}

// Holds two groups of properties that belong together, the type with its description and the
// private marking, plus a duration that belongs to neither.
pst::DecodedItem typedPrivateEntry() {
    pst::DecodedItem item = JournalEntry();
    item.pJournal->pszLogType = "Meeting";
    item.pJournal->nLogDuration = 5;
    item.pAppointment = std::make_unique<pst::AppointmentRecord>();
    item.pAppointment->nPrivate = 1;
    return item;
}

TEST(JournalWriter, TypeAndItsDescriptionFailAsOne) {
    const pst::DecodedItem item = typedPrivateEntry();
    WriterFixture baseline;
    baseline.write(item);
    // The first run shows which call puts 0x8700, and the second run fails the call with the same
    // number. This works because both write the same item through the same steps.
    const FailedRun run = failing(item, NamedPutOf(baseline.session.log(), Log(0x8700).text()));
    EXPECT_EQ(run.result.status, ItemSaveStatus::WrittenInPart);
    // The type and its description are lost together but reported as a single entry.
    EXPECT_EQ(run.result.leftOut.size(), 1u);
    const store::MapiMessage& m = run.fixture->message();
    EXPECT_EQ(NamedOf(m, Log(0x8712)), nullptr);
    // The rows around the group are still written.
    EXPECT_NE(NamedOf(m, Log(0x8707)), nullptr);
    EXPECT_EQ(IntOf(m.props, 0x0036), 2);
}

TEST(JournalWriter, ThePrivateMarkingFailsAsOne) {
    const pst::DecodedItem item = typedPrivateEntry();
    WriterFixture baseline;
    baseline.write(item);
    // Fails the put of 0x0002. The other fixed properties of the marking, 0x0036 and 0x002B, must
    // then be missing as well, while the type description stays.
    const FailedRun run = failing(item, CallOf(baseline.session.log(), "item.setField",
                                               store::tagText(store::makeTag(0x0002, PT_BOOLEAN))));
    EXPECT_EQ(run.result.status, ItemSaveStatus::WrittenInPart);
    const store::MapiMessage& m = run.fixture->message();
    EXPECT_EQ(IntOf(m.props, 0x0036), std::nullopt);
    EXPECT_EQ(PropOf(m.props, 0x002B, PT_BOOLEAN), nullptr);
    EXPECT_NE(NamedOf(m, Log(0x8712)), nullptr);
}

TEST(JournalWriter, EmbeddedItemsAndAttachmentsAreCounted) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_JOURNAL)
                                .subject("Visit")
                                .attachment("notes.txt", {1, 2, 3})
                                .embeddedMessage("Agenda")
                                .build();
    WriterFixture f;
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written);
    ASSERT_EQ(f.saved().size(), 1u);
    EXPECT_EQ(EmbeddedSubjects(f.message()), std::vector<std::string>{"Agenda"});
    EXPECT_EQ(f.deletedCount(), 0u);
    // The count of two is the file plus the embedded message. The embedded mail reports itself
    // first, so the entry is the last one in the sink.
    EXPECT_EQ(f.sink.items.back().attachmentCount, 2u);
}

// Without a message record the flags put is the read flag; its failure, like a failing save,
// leaves the entry not written and nothing staged for it in "Deleted Items".
TEST(JournalWriter, ReadFlagOrSaveFailingLeavesItNotWritten) {
    for (const char* operation : {"item.setField", "item.save"}) {
        SCOPED_TRACE(operation);
        pst::DecodedItem item = MailItemBuilder()
                                    .kind(pst::ITEM_KIND_JOURNAL)
                                    .withoutMessageRecord()
                                    .embeddedMessage("Inner")
                                    .build();
        // A new fixture for each operation, so neither the planned failure nor the counts carry
        // over to the next round.
        WriterFixture f;
        // The embedded mail is written first, with its own flags and save.
        f.session.log().failNth(operation, 2);
        EXPECT_EQ(f.write(item).status, ItemSaveStatus::NotWritten);
        EXPECT_TRUE(f.saved().empty());
        EXPECT_EQ(f.deletedCount(), 0u);
        EXPECT_EQ(f.staging.pendingTotal(), 0u);
        EXPECT_EQ(f.counts.notWritten, 1u);
    }
}

}  // namespace
}  // namespace velmarq::engine::test
