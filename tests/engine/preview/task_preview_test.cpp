// The task preview: its lines, the mileage and billing lines of each engine variant, the dialog
// record (absent dates, status, percent, bodies) and the row only for a task with something to
// show.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "engine/preview/task_preview.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/support/rtf_writer.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// The common full task. Due and completed share one time while the start differs, so a mix-up with
// the start is noticed. It returns the builder, not the item, so a test can add to it before
// take().
ItemBuilder Report() {
    ItemBuilder b(pst::ITEM_KIND_TASK);
    b.task().pftTaskDueDate = StoredFileTime(kMarch2021Later);
    b.task().pftTaskStartDate = StoredFileTime(kMarch2021);
    b.task().pftTaskDateCompleted = StoredFileTime(kMarch2021Later);
    b.task().pszTaskOwner = "Ann";
    b.task().nTaskStatus = 2;
    b.task().pdPercentComplete = StoredDouble(0.5);
    b.subject("Write report");
    b.body("Two pages");
    return b;
}

// Keeps one sink and one set of counters over several list() calls, so a test can see whether
// anything from one task leaks into the next.
struct Listed {
    RecordingSink sink;
    JobCounters counters;
    void list(pst::DecodedItem item, TaskContactLines lines = TaskContactLines::WithTaskRecord) {
        BuildTaskPreview(item, ListPreview{kPlaced, &counters}, lines, sink);
    }
};

// Runs the dialog form of the preview and returns its record. The trace check proves that it sends
// this one message and neither an item nor a list row. root is declared before files and is
// therefore destroyed after it.
TaskPreviewRecord dialogRecord(pst::DecodedItem item) {
    velmarq::test::TempDir root;
    TempAttachmentFiles files(root.path());
    RecordingSink sink;
    BuildTaskPreview(item, DialogPreview{&files, nullptr}, TaskContactLines::WithTaskRecord, sink);
    EXPECT_EQ(sink.trace, (std::vector<std::string>{"journal/task preview 12"}));
    EXPECT_EQ(sink.journalTaskPreviews.at(0).kind, pst::ITEM_KIND_TASK);
    return std::get<TaskPreviewRecord>(sink.journalTaskPreviews.at(0).preview);
}

TEST(TaskPreview, LinesInOrderAndOneRow) {
    Listed run;
    run.list(Report().take());
    EXPECT_EQ(run.sink.trace, (std::vector<std::string>{"item 12 Write report", "row 12"}));
    ASSERT_EQ(run.sink.specialRows.size(), 1u);
    // The dates come first, then owner, subject and body. The status and percent set in Report()
    // give no line in this text.
    EXPECT_EQ(run.sink.specialRows[0].strItemText,
              TimeLine("Due Date", kMarch2021Later) + TimeLine("Start Date", kMarch2021) +
                  TimeLine("Date Complete", kMarch2021Later) +
                  " Owner: Ann \r\n Subject : Write report\r\n Body : Two pages\r\n");
    const auto& row = std::get<TasksJournalItems>(run.sink.specialRows[0].fields);
    EXPECT_EQ(row.strSubject, "Write report");
    EXPECT_EQ(row.ftTime, kMarch2021Later);
    EXPECT_EQ(row.nAttachments, 0);
    EXPECT_EQ(run.counters.tasks, 1u);
    EXPECT_EQ(run.sink.counterMessages, 1u);
}

// The order matters: the task with a file goes first, so an attachment count left over from it
// would turn the second row's 0 into 1.
TEST(TaskPreview, AttachmentFieldBelongsToItsRowOnly) {
    ItemBuilder withFile = Report();
    withFile.attachment("plan.txt", {'p'});
    Listed run;
    run.list(withFile.take());
    run.list(Report().take());
    ASSERT_EQ(run.sink.specialRows.size(), 2u);
    EXPECT_EQ(std::get<TasksJournalItems>(run.sink.specialRows[0].fields).nAttachments, 1);
    EXPECT_EQ(std::get<TasksJournalItems>(run.sink.specialRows[1].fields).nAttachments, 0);
}

// A status and an attachment alone produce no text, and without text there must be no item, row,
// count or counter message.
TEST(TaskPreview, NothingToListSendsNothing) {
    ItemBuilder b(pst::ITEM_KIND_TASK);
    b.task().nTaskStatus = 1;
    b.attachment("plan.txt", {'p', 'l', 'a', 'n'});
    Listed run;
    run.list(b.take());
    EXPECT_TRUE(run.sink.trace.empty());
    EXPECT_EQ(run.sink.counterMessages, 0u);
    EXPECT_EQ(run.counters.tasks, 0u);
}

// taskFields says whether the task gets an owner, lines whether the mileage and billing lines are
// expected under the rule.
struct MileageCase {
    std::string name;
    TaskContactLines rule;
    bool taskFields;
    bool lines;
};

class MileageAndBilling : public ::testing::TestWithParam<MileageCase> {};

TEST_P(MileageAndBilling, PerVariant) {
    const MileageCase& c = GetParam();
    ItemBuilder b(pst::ITEM_KIND_TASK);
    // b.task() is touched only here, so the cases without task fields set nothing but contact
    // values.
    if (c.taskFields)
        b.task().pszTaskOwner = "Ann";
    b.contact().pszMileage = "12 km";
    b.contact().pszBilling = "Project X";
    Listed run;
    run.list(b.take(), c.rule);
    const std::string owner = c.taskFields ? " Owner: Ann \r\n" : "";
    const std::string lines =
        c.lines ? " Mileage : 12 km\r\n Billing Information : Project X\r\n" : "";
    // With neither part expected there must be no row at all. Among the cases below this is
    // UnicodeWithoutTask alone: its rule wants a task record, and the contact values by themselves
    // do not earn a row.
    if (owner.empty() && lines.empty()) {
        EXPECT_TRUE(run.sink.specialRows.empty());
        return;
    }
    ASSERT_EQ(run.sink.specialRows.size(), 1u);
    EXPECT_EQ(run.sink.specialRows[0].strItemText, owner + lines);
}

INSTANTIATE_TEST_SUITE_P(
    TaskPreview, MileageAndBilling,
    ::testing::Values(MileageCase{"UnicodeWithTask", TaskContactLines::WithTaskRecord, true, true},
                      MileageCase{"UnicodeWithoutTask", TaskContactLines::WithTaskRecord, false,
                                  false},
                      MileageCase{"AnsiWithoutTask", TaskContactLines::Always, false, true},
                      MileageCase{"AnsiWithTask", TaskContactLines::Always, true, true},
                      MileageCase{"UnicodeAdvance", TaskContactLines::Never, true, false}),
    [](const auto& p) { return p.param.name; });

// When the first argument is true the second changes nothing; when it is false, the second decides
// between WithTaskRecord and Never.
TEST(TaskPreview, VariantRules) {
    EXPECT_EQ(TaskContactLinesFor(false, false), TaskContactLines::WithTaskRecord);
    EXPECT_EQ(TaskContactLinesFor(false, true), TaskContactLines::Never);
    EXPECT_EQ(TaskContactLinesFor(true, false), TaskContactLines::Always);
    EXPECT_EQ(TaskContactLinesFor(true, true), TaskContactLines::Always);
}

TEST(TaskPreview, DialogRecord) {
    const TaskPreviewRecord r = dialogRecord(Report().take());
    EXPECT_EQ(r.subject, "Write report");
    EXPECT_EQ(r.owner, "Ann");
    EXPECT_EQ(r.body, "Two pages");
    EXPECT_EQ(r.dueTime, kMarch2021Later);
    EXPECT_EQ(r.startTime, kMarch2021);
    EXPECT_EQ(r.status, 2);
    // The stored 0.5 is a fraction of one and is shown as 50.
    EXPECT_EQ(r.percent, 50);
}

// A due time stored as 0 and a start time never set must both come out as absent. The percent was
// never set either, so it is absent and not 0.
TEST(TaskPreview, DialogWithoutDatesHasNone) {
    ItemBuilder b(pst::ITEM_KIND_TASK);
    b.subject("Someday");
    b.task().nTaskStatus = 0;  // not started: a status, not an absent one
    b.task().pftTaskDueDate = StoredFileTime(0);
    const TaskPreviewRecord r = dialogRecord(b.take());
    EXPECT_FALSE(r.dueTime);
    EXPECT_FALSE(r.startTime);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.percent);
}

// Such a time is negative when counted from 1970, so a check for values above zero on that scale
// would lose it.
TEST(TaskPreview, DueDateBefore1970IsKept) {
    ItemBuilder b(pst::ITEM_KIND_TASK);
    b.task().pftTaskDueDate = StoredFileTime(k1960);
    EXPECT_EQ(dialogRecord(b.take()).dueTime, k1960);
}

// Only the upper side is limited: 5 and 100 both become 4, while -1 and the lowest 32-bit value
// pass through unchanged.
TEST(TaskPreview, StatusAboveItsRangeShowsAsDeferredAndANegativeOneStays) {
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {5, 4}, {100, 4}, {-1, -1}, {kLowest, kLowest}};
    for (const auto& [stored, shown] : cases) {
        ItemBuilder b(pst::ITEM_KIND_TASK);
        b.task().nTaskStatus = stored;
        EXPECT_EQ(dialogRecord(b.take()).status, shown) << stored;
    }
}

// The fraction is multiplied by 100 and held within 0 to 100: 0.333 gives 33, 7.0 would be 700 and
// gives 100, -1.0 gives 0. NaN, a value of four bytes where a double needs eight, and a missing
// value give no percent.
TEST(TaskPreview, PercentFromTheStoredDouble) {
    const std::vector<std::pair<double, std::int32_t>> cases = {
        {0.0, 0}, {0.25, 25}, {0.5, 50}, {1.0, 100}, {0.333, 33}, {7.0, 100}, {-1.0, 0}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(PercentShown(StoredDouble(stored)), shown) << stored;
    EXPECT_FALSE(PercentShown(StoredDouble(std::nan(""))));
    EXPECT_FALSE(PercentShown(pst::RawValue(std::vector<std::uint8_t>{0, 0, 0, 0})));
    EXPECT_FALSE(PercentShown(std::nullopt));
}

// The two texts lie on either side of the limit of 20 characters: the long one has 29, the short
// one 13. In the list neither adds a body line, so only the subject is shown.
TEST(TaskPreview, RtfOnlyGivesNoBodyLineAndRtfOnlyWhenLong) {
    const std::string longRtf = "{\\rtf1\\ansi Write the report}";
    const std::string shortRtf = "{\\rtf1 short}";
    for (const std::string& rtf : {longRtf, shortRtf}) {
        ItemBuilder listed(pst::ITEM_KIND_TASK);
        listed.subject("S");
        listed.rtf(velmarq::test::LzfuWriter().literal(rtf).end().value());
        Listed run;
        run.list(listed.take());
        ASSERT_EQ(run.sink.specialRows.size(), 1u);
        EXPECT_EQ(run.sink.specialRows[0].strItemText, " Subject : S\r\n");

        ItemBuilder shown(pst::ITEM_KIND_TASK);
        shown.body("plain");
        shown.rtf(velmarq::test::LzfuWriter().literal(rtf).end().value());
        const TaskPreviewRecord r = dialogRecord(shown.take());
        // The plain body is left empty whenever RTF is present, even for the short text that is
        // not passed on; in that case both fields are empty.
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.rtfText, rtf.size() > 20 ? rtf : "");
    }
}

}  // namespace
}  // namespace velmarq::engine::test
