// Failures planted in the recording fake: a failing put skips only its own step, a failure of the
// item's creation, class, flags or save leaves it not written and nothing staged for it behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/write/put_calls.h"
#include "tests/engine/write/writer_fixture.h"

namespace velmarq::engine::test {
namespace {

constexpr std::int64_t kSeconds = 1'700'000'000;

// A mail that reaches every guarded step of the writer.
pst::DecodedItem fullMail() {
    return MailItemBuilder()
        .messageClass("REPORT.IPM.Note.NDR")
        .subject("All of it")
        .displayTo("Ann")
        .displayCc("Cy")
        .importance(2)
        .flagStatus(2)
        .iconIndex(0x105)
        .submitTime(FileTimeAt(kSeconds))
        .deliveryTime(FileTimeAt(kSeconds + 5))
        .body("plain")
        .html("<meta charset=utf-8><p>html</p>")
        .reportTime(FileTimeAt(kSeconds - 5))
        .originalSubject("orig")
        .transportHeaders("Received: x")
        .sentRepresentingName("Sender")
        .sentRepresentingAddress("s@x.org")
        .recipient("Bo", "bo@x.org", "SMTP", 1)
        .attachment("a.txt", {1, 2, 3})
        .build();
}

TEST(WriterFailures, AFailingPutSkipsOnlyItsStep) {
    const pst::DecodedItem item = fullMail();
    WriterFixture baseline;
    ASSERT_EQ(baseline.write(item).status, ItemSaveStatus::Written)
        << baseline.session.log().text();
    const std::vector<Call> all = PutCalls(baseline.session.log());
    for (const char* operation :
         {"item.set", "item.setField", "recipients.add", "attachments.addBytes"}) {
        const std::size_t n = baseline.session.log().countOf(operation);
        for (std::size_t i = 1; i <= n; ++i) {
            SCOPED_TRACE(std::string(operation) + " #" + std::to_string(i));
            WriterFixture f;
            f.session.log().failNth(operation, i);
            const ItemSaveResult result = f.write(item);
            // Find the failed call in the baseline.
            std::size_t seen = 0, at = 0;
            for (; at < all.size(); ++at)
                if (all[at].operation == operation && ++seen == i)
                    break;
            ASSERT_LT(at, all.size());
            if (EndsTheWriter(all[at])) {
                EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
                EXPECT_TRUE(f.saved().empty());
                continue;
            }
            EXPECT_EQ(result.status, ItemSaveStatus::WrittenInPart);
            EXPECT_EQ(result.leftOut.size(), 1u);
            ASSERT_EQ(f.saved().size(), 1u);
            // Every other put was still made, in the same order; the HTML body's code page goes
            // with the body.
            std::vector<Call> expected = all;
            const bool html = all[at].args.at(0) == "HTMLBody";
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at),
                           expected.begin() + static_cast<std::ptrdiff_t>(at + (html ? 2 : 1)));
            // A To row that could not be added gives way to the display To.
            if (all[at].operation == "recipients.add") {
                const auto cc = std::find_if(expected.begin(), expected.end(), [](const Call& c) {
                    return c.operation == "item.set" && c.args.at(0) == "CC";
                });
                expected.insert(cc, Call{"item.set", {"To", "text \"Ann\""}});
                EXPECT_EQ(TextOf(f.message().props, 0x0E04), "Ann");
            }
            EXPECT_EQ(PutCalls(f.session.log()), expected);
            EXPECT_EQ(f.counts.writtenInPart, 1u);
            ASSERT_EQ(f.reports.size(), 1u);
            EXPECT_EQ(f.reports[0].result.status, ItemSaveStatus::WrittenInPart);
            ASSERT_EQ(f.sink.rows.size(), 1u);
            EXPECT_EQ(f.sink.rows[0].save->status, ItemSaveStatus::WrittenInPart);
            // Later fixed-tag puts are in the saved message.
            for (std::size_t later = at + (html ? 2 : 1); later < all.size(); ++later)
                if (all[later].operation == "item.setField") {
                    const auto tag =
                        static_cast<store::PropTag>(std::stoul(all[later].args[0], nullptr, 16));
                    EXPECT_TRUE(f.message().props.has(store::storedTag(tag)) ||
                                tag == store::makeTag(0x0E07, store::PT_LONG))
                        << all[later].args[0];
                }
        }
    }
}

struct EndingFailure {
    std::string name;
    std::string operation;
    std::size_t nth;  // of the operation, counted over the whole write (embedded items first)
};

class EndingFailures : public ::testing::TestWithParam<EndingFailure> {};

// The parent of one embedded mail: its own addItem, class, flags put and save come second.
TEST_P(EndingFailures, LeaveTheItemNotWrittenAndNothingStaged) {
    const pst::DecodedItem item = MailItemBuilder()
                                      .subject("Parent")
                                      .embeddedMessage("Inner")
                                      .attachment("a.txt", {1})
                                      .build();
    WriterFixture f;
    f.session.log().failNth(GetParam().operation, GetParam().nth);
    const ItemSaveResult result = f.write(item);
    EXPECT_EQ(result.status, ItemSaveStatus::NotWritten);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(f.saved().empty());
    EXPECT_EQ(f.deletedCount(), 0u) << f.session.log().text();
    EXPECT_EQ(f.staging.pendingTotal(), 0u);
    EXPECT_EQ(f.counts.notWritten, 1u);
    EXPECT_EQ(f.counts.writtenByKind[pst::ITEM_KIND_MAIL], 0u);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].subject, "Parent");
    EXPECT_EQ(f.reports[0].result.status, ItemSaveStatus::NotWritten);
    // Not written: no mail row, one item message saying so (after the embedded mail's own).
    ASSERT_FALSE(f.sink.items.empty());
    const ItemDoneRecord& done = f.sink.items.back();
    EXPECT_EQ(done.subject, "Parent");
    ASSERT_TRUE(done.save);
    EXPECT_EQ(done.save->status, ItemSaveStatus::NotWritten);
    for (const ItemRowRecord& row : f.sink.rows)
        EXPECT_TRUE(row.save->embedded);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, EndingFailures,
    ::testing::Values(EndingFailure{"AddItem", "folder.addItem", 2},
                      // The embedded mail puts its class and subject, then the parent its class.
                      EndingFailure{"Class", "item.set", 3},
                      // The embedded mail puts only its flags by tag.
                      EndingFailure{"Flags", "item.setField", 2},
                      EndingFailure{"Save", "item.save", 2}),
    [](const auto& p) { return p.param.name; });

// A folder whose output file has failed: every add says so.
class FailedOutputFolder : public store::IMailFolder {
  public:
    explicit FailedOutputFolder(store::StoreErrorCode code) : code_(code) {}
    std::string name() const override { return "Inbox"; }
    std::string containerClass() const override { return "IPF.Note"; }
    store::IMailFolder* findFolder(std::string_view) override { return nullptr; }
    store::IMailFolder& addFolder(std::string_view, std::string_view) override { fail(); }
    std::unique_ptr<store::IMailItem> addItem(std::string_view) override { fail(); }

  private:
    [[noreturn]] void fail() const { throw store::StoreError(code_, "the disk is full"); }
    store::StoreErrorCode code_;
};

TEST(WriterFailures, OutputFailuresAreNotCaughtByAStep) {
    for (const auto code :
         {store::StoreErrorCode::OutputFile, store::StoreErrorCode::OutputSizeLimit}) {
        WriterFixture f;
        FailedOutputFolder folder(code);
        try {
            WriteWalkItem(f.writing, folder, MailItemBuilder().subject("S").build(), f.handle);
            ADD_FAILURE() << "the failure was caught";
        } catch (const store::StoreError& error) {
            EXPECT_EQ(error.code(), code);
        }
        EXPECT_EQ(f.counts.notWritten, 0u);
        EXPECT_TRUE(f.sink.items.empty());
    }
}

}  // namespace
}  // namespace velmarq::engine::test
