// Appointments and tasks of real files, listed by the tree load and previewed one by one, checked
// against what the independent reader pffexport shows for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/recovery_engine.h"
#include "pst/scan/normal_scan.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/pffexport_fields.h"
#include "tests/support/fixtures.h"
#include "tests/support/pffexport.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using Fields = ExportedFields;

// The index has to stay alongside the rows: a row holds only the item's handle, and previewing it
// later looks the item up in this index and reads the file at this path again.
struct LoadedFile {
    pst::PstScanIndex index{pst::Layout::unicode()};
    RecordingSink sink;
    JobControl control;
    std::string path;
};

// Fatal assertions work only in functions that return void, so the result goes out through a
// parameter.
void load(const std::string& name, LoadedFile& out) {
    out.path = velmarq::test::fixturePath(name).string();
    platform::StopToken stop;
    // The scan fills the index that the tree load below walks, so it has to succeed first.
    ASSERT_EQ(pst::BuildScanIndex(out.path, out.index, stop, nullptr).outcome,
              platform::ScanOutcome::Ok);
    CRecoveryEngine().LoadRecoveredTree(out.sink, out.index, {out.path, nullptr}, out.control);
}

// The pointers lead into the sink's own rows, so the sink must outlive them and receive no more
// rows meanwhile.
std::vector<const SpecialItemRowRecord*> rowsOf(const RecordingSink& sink, std::uint32_t kind) {
    std::vector<const SpecialItemRowRecord*> rows;
    for (const SpecialItemRowRecord& row : sink.specialRows)
        if (row.kind == kind)
            rows.push_back(&row);
    return rows;
}

// The appointment's dialog record, from its own one-item job, shows what its row shows.
void expectDialogLikeRow(const LoadedFile& loaded, const SpecialItemRowRecord& row) {
    // A sink of its own keeps the dialog's messages apart from those of the tree load, so exactly
    // one record is expected.
    RecordingSink sink;
    JobCounters counters;
    velmarq::test::TempDir dir;
    const ItemPreviewJob job{loaded.path, nullptr, true, false, dir.path()};
    const ItemPreviewResult result =
        CRecoveryEngine().PreviewCalendarJournalTask(sink, loaded.index, row.item, job, counters);
    ASSERT_EQ(result.outcome, ItemPreviewOutcome::Previewed);
    ASSERT_EQ(sink.appointmentPreviews.size(), 1u);
    const AppointmentPreviewRecord& r = sink.appointmentPreviews[0];
    const auto& a = std::get<RecoveredCalendarItem>(row.fields);
    EXPECT_EQ(r.subject, a.strSubject);
    EXPECT_EQ(r.location, a.strLocation);
    EXPECT_EQ(r.start, a.dtStart);
    EXPECT_EQ(r.end, a.dtEnd);
    // readpst shows this body for the training appointment.
    if (a.strSubject == "Updated: Olympus training for new hires") {
        // The text may arrive as plain body or inside the RTF, as the dialog fills one or the
        // other.
        EXPECT_TRUE(r.body.starts_with("Patty will provide Olympus training") ||
                    r.rtfText.find("Patty will provide Olympus training") != std::string::npos)
            << r.body;
    }
}

class CalendarReal : public ::testing::TestWithParam<std::string> {};

TEST_P(CalendarReal, AppointmentsAsPffexportShowsThem) {
    LoadedFile loaded;
    load(GetParam(), loaded);
    velmarq::test::TempDir dir;
    const velmarq::test::PffExport oracle =
        velmarq::test::runPffexport(loaded.path, dir.path() / "x");
    ASSERT_TRUE(oracle.succeeded);
    const std::vector<Fields> expected = ExportedItems(oracle.root, "Appointment.txt");
    // With nothing exported the loop below would check nothing and still pass.
    ASSERT_FALSE(expected.empty());

    std::vector<const SpecialItemRowRecord*> rows = rowsOf(loaded.sink, pst::ITEM_KIND_APPOINTMENT);
    for (const Fields& e : expected) {
        // All four values have to agree, since a subject alone may belong to several appointments.
        const auto match = std::find_if(rows.begin(), rows.end(), [&](const auto* row) {
            const auto& a = std::get<RecoveredCalendarItem>(row->fields);
            return a.strSubject == e.at("Subject") && a.strLocation == e.at("Location") &&
                   a.dtStart == ExportedTime(e, "Start time") &&
                   a.dtEnd == ExportedTime(e, "End time");
        });
        ASSERT_NE(match, rows.end()) << e.at("Subject");
        const auto& a = std::get<RecoveredCalendarItem>((*match)->fields);
        // The export has no flag for this; a pattern text that is not empty stands for a recurring
        // appointment.
        EXPECT_EQ(a.bRecurring != 0, !e.at("Recurrence pattern").empty()) << e.at("Subject");
        EXPECT_TRUE((*match)->strItemText.starts_with(" Subject : " + e.at("Subject") + "\r\n"));
        expectDialogLikeRow(loaded, **match);
        // A used row is taken out, so two exported appointments with equal values need two rows.
        // This has to come last, because erasing invalidates the iterator.
        rows.erase(match);
    }
}

// The path holds characters that a test name may not have, so the name is derived from it.
INSTANTIATE_TEST_SUITE_P(Fixtures, CalendarReal,
                         ::testing::Values("unicode/aspose-source-all-kinds.pst",
                                           "unicode/iped-test_sample.pst"),
                         [](const auto& p) { return velmarq::test::testNameOf(p.param); });

TEST(CalendarReal, TasksPreviewedAsPffexportShowsThem) {
    LoadedFile loaded;
    load("unicode/iped-test_sample.pst", loaded);
    velmarq::test::TempDir dir;
    const velmarq::test::PffExport oracle =
        velmarq::test::runPffexport(loaded.path, dir.path() / "x");
    ASSERT_TRUE(oracle.succeeded);
    const std::vector<Fields> expected = ExportedItems(oracle.root, "Task.txt");
    ASSERT_EQ(expected.size(), 2u);

    const auto rows = rowsOf(loaded.sink, pst::ITEM_KIND_TASK);
    ASSERT_EQ(rows.size(), 2u);
    for (const SpecialItemRowRecord* row : rows) {
        RecordingSink sink;
        JobCounters counters;
        // The two flags are the other way round from the appointment's job, which asks for the
        // dialog record; here the preview arrives among the journal and task previews.
        ItemPreviewJob job{loaded.path, nullptr, false, true, dir.path()};
        const ItemPreviewResult result = CRecoveryEngine().PreviewCalendarJournalTask(
            sink, loaded.index, row->item, job, counters);
        ASSERT_EQ(result.outcome, ItemPreviewOutcome::Previewed);
        const auto& task = std::get<TaskPreviewRecord>(sink.journalTaskPreviews.at(0).preview);
        // The subject alone picks the exported task, so the checks below rely on the two tasks
        // having different subjects.
        const auto e = std::find_if(expected.begin(), expected.end(), [&](const Fields& f) {
            return f.at("Subject") == task.subject;
        });
        ASSERT_NE(e, expected.end()) << task.subject;
        EXPECT_EQ(task.dueTime, ExportedTime(*e, "Due date")) << task.subject;
        // The row from the tree load and the preview from its own job must agree on the due time.
        EXPECT_EQ(std::get<TasksJournalItems>(row->fields).ftTime, task.dueTime);
        // The export writes the status in hexadecimal, and base 16 accepts it with or without the
        // 0x prefix.
        EXPECT_EQ(task.status, std::stoi(e->at("Status"), nullptr, 16)) << task.subject;
        // The export gives a fraction and the preview whole percent. Rounding matters: 0.29 * 100
        // is slightly below 29 in a double and would be cut to 28.
        EXPECT_EQ(task.percent, std::lround(std::stod(e->at("Percentage complete")) * 100))
            << task.subject;
        // The tasks of this file belong to the user who made them, shown as their sender.
        EXPECT_EQ(task.owner, e->at("Sender name")) << task.subject;
    }
}

}  // namespace
}  // namespace velmarq::engine::test
