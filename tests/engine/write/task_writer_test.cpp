// The task writer against the recording fake: one table of cases, then the private marking and
// a percent complete that is no fraction.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/core/listed_row.h"
#include "store/model/guid.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/put_calls.h"
#include "tests/engine/write/saved_expect.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

using T = pst::TaskRecord;
using store::PT_BOOLEAN;
using store::PT_DOUBLE;
using store::PT_LONG;
using store::PT_MV_UNICODE;
using store::PT_SYSTIME;
using store::PT_UNICODE;

// Seconds from the start of 1970. The second value is negative, about 231 days earlier and so in
// May 1969, which checks that dates before 1970 survive the writer. As file times, which count
// from 1601, both are still positive.
constexpr std::int64_t kDue = 1'700'000'000;
constexpr std::int64_t k1969 = -20'000'000;

// Lays the double's bit pattern out lowest byte first by shifting, so the result doesn't depend on
// the byte order of the machine. 1.0 has the bits 0x3FF0000000000000 and becomes six zero bytes,
// then F0 and 3F. Bits are carried over unchanged, so NaN and infinity can be stored as well.
pst::RawValue StoredDouble(double value) {
    std::vector<std::uint8_t> bytes(sizeof value);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return pst::RawValue(std::move(bytes));
}

// Gives a task with an empty task record already attached, so a case can set fields through pTask
// without creating it. Subject and body are the same for every case, and a case that expects them
// names these texts.
pst::DecodedItem TaskItem(std::optional<std::string> messageClass = std::nullopt) {
    pst::DecodedItem item = MailItemBuilder()
                                .kind(pst::ITEM_KIND_TASK)
                                .messageClass(std::move(messageClass))
                                .subject("Report")
                                .body("Write it")
                                .build();
    item.pTask = std::make_unique<T>();
    return item;
}

// One row of the table. The build function changes the prepared item before it is written, and the
// expectations are then checked against the saved message. The message class comes last with an
// empty default, so a case that doesn't need one can leave it out.
struct TaskCase {
    std::string name;
    std::function<void(pst::DecodedItem&)> build;
    std::vector<Expect> expected;
    std::optional<std::string> messageClass{};
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TaskCase& c, std::ostream* out) {
    *out << c.name;
}

class TaskWriter : public ::testing::TestWithParam<TaskCase> {};

TEST_P(TaskWriter, SavesWhatTheCaseExpects) {
    // Each case must end fully Written, including those with values out of range, so clamping or
    // skipping such a value does not count as leaving something out.
    const TaskCase& c = GetParam();
    pst::DecodedItem item = TaskItem(c.messageClass);
    c.build(item);
    WriterFixture f;
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::Written) << f.session.log().text();
    // Stops the case here when nothing was saved, since message() would otherwise throw from at().
    ASSERT_EQ(f.saved().size(), 1u);
    for (const Expect& e : c.expected)
        Check(f.message(), e);
    ASSERT_EQ(f.sink.items.size(), 1u);
    EXPECT_EQ(f.sink.items[0].kind, pst::ITEM_KIND_TASK);
    EXPECT_EQ(f.sink.items[0].subject, "Report");
}

// A case checks only the properties it lists, and absence has to be asked for with NoNamed. Status
// shows the rule for ranges: 1 and 2 are kept, 7 becomes 4, and -1 saves no status property.
// Importance 5 likewise becomes 2, while 0 is a real value and is kept.
std::vector<TaskCase> Cases() {
    return {
        {"EveryTaskField",
         [](pst::DecodedItem& i) {
             // The completion flag is the one left unset here, which is why the case expects no
             // 0x811C although a completion date is stored. The percent 0.37 is saved as it
             // stands.
             T& t = *i.pTask;
             t.pftTaskDueDate = StoredFileTime(FileTimeAt(k1969));
             t.pftTaskStartDate = StoredFileTime(FileTimeAt(k1969 - 86400));
             t.pftTaskDateCompleted = StoredFileTime(FileTimeAt(kDue));
             t.pftReminderTime = StoredFileTime(FileTimeAt(kDue - 60));
             t.pszTaskOwner = "Ann";
             t.pszReminderSoundFile = "ding.wav";
             t.nReminderPlaySound = 1;
             t.nTaskStatus = 1;
             t.nTeamTask = 1;
             t.nEstimatedEffort = 120;
             t.nActualEffort = 90;
             t.pdPercentComplete = StoredDouble(0.37);
         },
         {Named(Task(0x8105), PT_SYSTIME, Time(k1969)),
          Named(Task(0x8104), PT_SYSTIME, Time(k1969 - 86400)),
          Named(Task(0x810F), PT_SYSTIME, Time(kDue)),
          Named(Common(0x8502), PT_SYSTIME, Time(kDue - 60)),
          Named(Task(0x811F), PT_UNICODE, std::string("Ann")),
          Named(Common(0x851F), PT_UNICODE, std::string("ding.wav")),
          Named(Common(0x851E), PT_BOOLEAN, true), Named(Task(0x8101), PT_LONG, 1),
          Named(Task(0x8103), PT_BOOLEAN, true), Named(Task(0x8111), PT_LONG, 120),
          Named(Task(0x8110), PT_LONG, 90), Named(Task(0x8102), PT_DOUBLE, 0.37),
          NoNamed(Task(0x811C)), Fixed(0x001A, PT_UNICODE, std::string("IPM.Task")),
          Fixed(0x0037, PT_UNICODE, std::string("Report")),
          Fixed(0x1000, PT_UNICODE, std::string("Write it"))}},
        {"TaskRequestKeepsItsClass",
         [](pst::DecodedItem& i) { i.pTask->nTaskStatus = 2; },
         {Fixed(0x001A, PT_UNICODE, std::string("IPM.TaskRequest")),
          Named(Task(0x8101), PT_LONG, 2)},
         "IPM.TaskRequest"},
        {"StatusAboveTheLast",
         [](pst::DecodedItem& i) { i.pTask->nTaskStatus = 7; },
         {Named(Task(0x8101), PT_LONG, 4)}},
        {"StatusZeroOrNegativeNotWritten",
         [](pst::DecodedItem& i) { i.pTask->nTaskStatus = -1; },
         {NoNamed(Task(0x8101)), NoNamed(Task(0x8102)), NoNamed(Task(0x8105))}},
        {"CompletedIsAllDone",
         [](pst::DecodedItem& i) {
             // The completion flag outranks the stored percent: 0.5 is stored, yet 1.0 is
             // expected. The next case leaves the percent out and expects the same 1.0, so the
             // value comes from the flag alone.
             i.pTask->nTaskComplete = 1;
             i.pTask->pdPercentComplete = StoredDouble(0.5);
         },
         {Named(Task(0x8102), PT_DOUBLE, 1.0), Named(Task(0x811C), PT_BOOLEAN, true)}},
        {"CompletedWithoutAStoredValue",
         [](pst::DecodedItem& i) { i.pTask->nTaskComplete = 1; },
         {Named(Task(0x8102), PT_DOUBLE, 1.0)}},
        {"NothingDoneYet",
         [](pst::DecodedItem& i) { i.pTask->pdPercentComplete = StoredDouble(0.0); },
         {Named(Task(0x8102), PT_DOUBLE, 0.0)}},
        {"CompaniesMileageAndBillingFromTheOtherRecords",
         [](pst::DecodedItem& i) {
             // The item stays a task but also carries a journal and a contact record. Companies
             // are taken from the first, mileage and billing from the second, so the task writer
             // must look beyond its own record.
             i.pJournal = std::make_unique<pst::JournalRecord>();
             i.pJournal->pbCompanies = pst::RawValue(MultiValueUtf16({"Acme", "Globex"}));
             i.pContact = std::make_unique<pst::ContactRecord>();
             i.pContact->pszMileage = "42 km";
             i.pContact->pszBilling = "Client A";
         },
         {Named(Common(0x8539), PT_MV_UNICODE, Strings({"Acme", "Globex"})),
          Named(Common(0x8534), PT_UNICODE, std::string("42 km")),
          Named(Common(0x8535), PT_UNICODE, std::string("Client A"))}},
        {"PrivateThenReminderSet",
         [](pst::DecodedItem& i) {
             // Both flags live in the appointment record, even for a task. Private must give the
             // named flag 0x8506 and also sensitivity 2 in 0x0036, and the reminder flag is saved
             // beside them.
             i.pAppointment = std::make_unique<pst::AppointmentRecord>();
             i.pAppointment->nPrivate = 1;
             i.pAppointment->nReminderSet = 1;
         },
         {Named(Common(0x8506), PT_BOOLEAN, true), Fixed(0x0036, PT_LONG, 2),
          Named(Common(0x8503), PT_BOOLEAN, true)}},
        {"LowImportanceKept",
         [](pst::DecodedItem& i) { i.pMessage->nImportance = 0; },
         {Fixed(0x0017, PT_LONG, 0)}},
        {"ImportanceAboveHighIsHigh",
         [](pst::DecodedItem& i) { i.pMessage->nImportance = 5; },
         {Fixed(0x0017, PT_LONG, 2)}},
        {"CategoriesAndContacts",
         [](pst::DecodedItem& i) {
             // All 19 categories must come back in order. The 100 contacts must leave no 0x853A
             // property, and the item still counts as fully written.
             i.pMessage->pbCategories = pst::RawValue(MultiValueUtf16(Numbered(19)));
             i.pMessage->pbContacts = pst::RawValue(MultiValueUtf16(Numbered(100)));
         },
         {Named(Keywords(), PT_MV_UNICODE, Strings(Numbered(19))), NoNamed(Common(0x853A))}},
        {"NoTaskRecord",
         [](pst::DecodedItem& i) { i.pTask.reset(); },
         {NoNamed(Task(0x8102)), Fixed(0x0037, PT_UNICODE, std::string("Report")),
          Fixed(0x1000, PT_UNICODE, std::string("Write it"))}},
    };
}

// The case name becomes part of the test name, as in
// Writer/TaskWriter.SavesWhatTheCaseExpects/NoTaskRecord, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Writer, TaskWriter, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return p.param.name; });

// A stored percent that is no fraction of 0 to 1 is not guessed at: it is left out and the task
// is written in part.
TEST(TaskWriter, APercentThatIsNoFractionIsLeftOut) {
    // NaN is listed because it compares false with both bounds, so a test for "below 0 or above 1"
    // would let it through. The last two have the wrong length; the nine zero bytes would pass as
    // 0.0 if only the first eight were read.
    const std::vector<pst::RawValue> values = {
        StoredDouble(1.5),
        StoredDouble(-0.1),
        StoredDouble(std::numeric_limits<double>::quiet_NaN()),
        StoredDouble(std::numeric_limits<double>::infinity()),
        pst::RawValue(std::vector<std::uint8_t>{0x50, 0x02, 0, 0}),  // 4 bytes: an old integer
        pst::RawValue(std::vector<std::uint8_t>(9, 0)),
    };
    for (const pst::RawValue& value : values) {
        pst::DecodedItem item = TaskItem();
        item.pTask->pdPercentComplete = value;
        WriterFixture f;
        const ItemSaveResult result = f.write(item);
        EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
        ASSERT_EQ(f.saved().size(), 1u);
        // The property must be absent, not 0.0, because a stored 0.0 is itself a valid percent and
        // is saved as such.
        EXPECT_EQ(NamedOf(f.message(), Task(0x8102)), nullptr);
    }
}

TEST(TaskWriter, ThePrivateMarkingFailsAsOneAndTheReminderFlagFollows) {
    pst::DecodedItem item = TaskItem();
    item.pAppointment = std::make_unique<pst::AppointmentRecord>();
    item.pAppointment->nPrivate = 1;
    item.pAppointment->nReminderSet = 1;
    // A first run without failures finds which call to break. The second run writes the same item,
    // so the same ordinal meets the same put.
    WriterFixture baseline;
    baseline.write(item);
    const auto put = CallOf(baseline.session.log(), "item.setField",
                            store::tagText(store::makeTag(0x002B, PT_BOOLEAN)));
    ASSERT_TRUE(put);
    WriterFixture f;
    // The failure must be planted before the write, since the log applies it while the calls are
    // being made.
    f.session.log().failNth(put->operation, put->nth);
    EXPECT_EQ(f.write(item).status, ItemSaveStatus::WrittenInPart);
    const store::MapiMessage& m = f.message();
    // The put that fails is 0x002B, yet the sensitivity must be missing too: the private marking
    // is saved whole or not at all. The reminder flag is a separate step and must still arrive.
    EXPECT_EQ(IntOf(m.props, 0x0036), std::nullopt);
    ASSERT_NE(NamedOf(m, Common(0x8503)), nullptr);
}

}  // namespace
}  // namespace velmarq::engine::test
