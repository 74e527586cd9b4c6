// The appointment preview: its lines and their order, the calendar row sent for every
// appointment, the times (before 1970 too, never carried over), and the dialog record.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/temp_folder.h"
#include "engine/preview/appointment_preview.h"
#include "engine/preview/item_listing.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/support/rtf_writer.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// Every call to list feeds the same sink and counters, so rows and counts pile up over several
// items. That is what lets a test see whether one item's values turn up in the next item's row.
struct Listed {
    RecordingSink sink;
    JobCounters counters;
    void list(const pst::DecodedItem& item) { ListItem(item, kPlaced, {}, sink, counters); }
    // The index counts special rows in the order they were sent. An index past the end or a row
    // holding another kind's fields throws here, which fails the test instead of comparing the
    // wrong data.
    const RecoveredCalendarItem& row(std::size_t i) const {
        return std::get<RecoveredCalendarItem>(sink.specialRows.at(i).fields);
    }
};

// Subject, location and both times are set, the end 90 minutes after the start; the conferencing
// type stays unset. The builder is returned by name so that it is moved: its item owns records
// through unique pointers, and the setters hand back a reference, which could only be copied.
ItemBuilder Meeting() {
    ItemBuilder b(pst::ITEM_KIND_APPOINTMENT);
    b.subject("Review");
    b.appointment().pftStart = StoredFileTime(kMarch2021);
    b.appointment().pftEnd = StoredFileTime(kMarch2021Later);
    b.appointment().pszLocation = "Room 4";
    return b;
}

TEST(AppointmentPreview, LinesInOrderAndOneRow) {
    ItemBuilder b = Meeting();
    b.appointment().nConferencingType = 0;
    b.appointment().pszOrganizerAlias = "alias";
    b.appointment().pszDirectory = "ils.example";
    Listed run;
    // take moves the item out, so the builder is spent after this and a second item needs a new
    // builder.
    run.list(b.take());

    // The trace keeps messages in the order they came, so this also shows that the item is
    // announced before its row. Counter messages are not traced; they are checked at the end of
    // the test.
    EXPECT_EQ(run.sink.trace, (std::vector<std::string>{"item 8 Review", "row 8"}));
    ASSERT_EQ(run.sink.specialRows.size(), 1u);
    const SpecialItemRowRecord& row = run.sink.specialRows[0];
    // Every line opens with a space and closes with CRLF. The expected time lines are made with
    // the engine's own TimeText, so a change of time format passes here, while a wrong label,
    // order or instant does not.
    EXPECT_EQ(row.strItemText, " Subject : Review\r\n" + TimeLine("Start Time", kMarch2021) +
                                   TimeLine("End Time", kMarch2021Later) +
                                   " Location : Room 4\r\n NetMeeting : alias\r\n"
                                   " Server Name : ils.example\r\n");
    EXPECT_EQ(row.item, kPlaced.handle);
    EXPECT_EQ(run.row(0).strSubject, "Review");
    EXPECT_EQ(run.row(0).strLocation, "Room 4");
    // Besides the text, the row carries both instants as FILETIME values. An unset time would not
    // equal a number, so these checks also show that the times are present.
    EXPECT_EQ(run.row(0).dtStart, kMarch2021);
    EXPECT_EQ(run.row(0).dtEnd, kMarch2021Later);
    EXPECT_EQ(run.counters.appointments, 1u);
    EXPECT_EQ(run.counters.itemsListed, 1u);
    EXPECT_EQ(run.sink.counterMessages, 1u);
}

struct ConferencingCase {
    std::optional<std::int32_t> type;  // empty: not stored
    std::string lines;                 // what follows the location line
};

class Conferencing : public ::testing::TestWithParam<ConferencingCase> {};

// Alias, directory and url are all stored in every case, so a line that is absent is absent
// because of the type. Without subject, times or location, the conferencing lines are the whole
// text.
TEST_P(Conferencing, LinesByType) {
    ItemBuilder b(pst::ITEM_KIND_APPOINTMENT);
    b.appointment().nConferencingType = GetParam().type;
    b.appointment().pszOrganizerAlias = "alias";
    b.appointment().pszDirectory = "ils.example";
    b.appointment().pszNetShowUrl = "http://show.example/";
    Listed run;
    run.list(b.take());
    ASSERT_EQ(run.sink.specialRows.size(), 1u);
    EXPECT_EQ(run.sink.specialRows[0].strItemText, GetParam().lines);
}

// Type 0 shows alias and server, type 1 alias and url, type 2 nothing although all three values
// are there. A type that is not stored gives the same lines as 0.
INSTANTIATE_TEST_SUITE_P(
    AppointmentPreview, Conferencing,
    ::testing::Values(ConferencingCase{0, " NetMeeting : alias\r\n Server Name : ils.example\r\n"},
                      ConferencingCase{1, " NetMeeting : alias\r\n url : http://show.example/\r\n"},
                      ConferencingCase{2, ""},
                      ConferencingCase{std::nullopt,
                                       " NetMeeting : alias\r\n Server Name : ils.example\r\n"}));

TEST(AppointmentPreview, WithoutAppointmentFieldsSubjectOnlyAndNoTimes) {
    ItemBuilder b(pst::ITEM_KIND_APPOINTMENT);
    b.subject("Bare");
    Listed run;
    run.list(b.take());
    // No setter was called on this builder, so the item has neither a message record nor an
    // appointment record.
    run.list(ItemBuilder(pst::ITEM_KIND_APPOINTMENT).take());

    ASSERT_EQ(run.sink.specialRows.size(), 2u);
    EXPECT_EQ(run.sink.specialRows[0].strItemText, " Subject : Bare\r\n");
    EXPECT_FALSE(run.row(0).dtStart);
    EXPECT_FALSE(run.row(0).dtEnd);
    // The row goes out even for an appointment with nothing to show.
    EXPECT_EQ(run.sink.specialRows[1].strItemText, "");
    EXPECT_EQ(run.counters.appointments, 2u);
}

// FILETIME counts from 1601, so 1960 is still a positive number, but as seconds since 1970 it is
// -299894400. A conversion that took negative seconds for a missing time would lose this line.
TEST(AppointmentPreview, StartBefore1970IsShown) {
    ItemBuilder b(pst::ITEM_KIND_APPOINTMENT);
    b.appointment().pftStart = StoredFileTime(k1960);
    Listed run;
    run.list(b.take());
    ASSERT_EQ(run.sink.specialRows.size(), 1u);
    EXPECT_EQ(run.sink.specialRows[0].strItemText, TimeLine("Start Time", k1960));
    EXPECT_EQ(run.row(0).dtStart, k1960);
}

// Both items go through one Listed, the first with a start and the second without. A start kept
// from the first would show in the second row's fields and in its text, so both are checked.
TEST(AppointmentPreview, StartNotCarriedToTheNextAppointment) {
    Listed run;
    run.list(Meeting().take());
    ItemBuilder second(pst::ITEM_KIND_APPOINTMENT);
    second.appointment().pftStart = StoredFileTime(0);  // a zero FILETIME is no time
    run.list(second.take());
    ASSERT_EQ(run.sink.specialRows.size(), 2u);
    EXPECT_EQ(run.row(0).dtStart, kMarch2021);
    EXPECT_FALSE(run.row(1).dtStart);
    EXPECT_EQ(run.sink.specialRows[1].strItemText, "");
}

// The name becomes part of the test's name, so it may hold only letters and digits.
struct RecurrenceCase {
    std::string name;
    std::int32_t recurring;
    bool start;
    bool clipStart;
    std::uint32_t flag;
};

class Recurrence : public ::testing::TestWithParam<RecurrenceCase> {};

TEST_P(Recurrence, FlagNeedsStartAndClipStart) {
    const RecurrenceCase& c = GetParam();
    ItemBuilder b(pst::ITEM_KIND_APPOINTMENT);
    b.appointment().nRecurring = c.recurring;
    // Three of the four cases expect 0 with this set to 1, so a flag read from the conferencing
    // type would fail them.
    b.appointment().nConferencingType = 1;
    if (c.start)
        b.appointment().pftStart = StoredFileTime(kMarch2021);
    if (c.clipStart)
        b.appointment().pftClipStart = StoredFileTime(kMarch2021);
    Listed run;
    run.list(b.take());
    ASSERT_EQ(run.sink.specialRows.size(), 1u);
    EXPECT_EQ(run.row(0).bRecurring, c.flag);
}

// The first case has all three conditions and gives 1; each of the others takes away exactly one
// and must give 0.
INSTANTIATE_TEST_SUITE_P(AppointmentPreview, Recurrence,
                         ::testing::Values(RecurrenceCase{"Recurring", 1, true, true, 1},
                                           RecurrenceCase{"NoClipStart", 1, true, false, 0},
                                           RecurrenceCase{"NoStart", 1, false, true, 0},
                                           RecurrenceCase{"NotRecurring", 0, true, true, 0}),
                         [](const auto& p) { return p.param.name; });

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string,
// which no expected content here equals.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AppointmentPreview, DialogGetsOnlyTheRecordAndKeepsTheFiles) {
    // Declared first and so destroyed last, after the object that keeps files below it.
    velmarq::test::TempDir root;
    const TempFolderResult folder = CreateTempFolder(root.path());
    ASSERT_TRUE(folder.folder) << folder.error;
    TempAttachmentFiles files(*folder.folder);

    ItemBuilder b = Meeting();
    b.body("plain body");
    b.attachment("agenda.txt", {'a', 'g', 'e', 'n', 'd', 'a'});
    // The stored name mixes both kinds of separator. Only what follows the last one may remain, so
    // this must come out as minutes.doc.
    b.attachment("C:\\dir/sub\\minutes.doc", {'m'});
    RecordingSink sink;
    BuildAppointmentPreview(b.take(), DialogPreview{&files, nullptr}, sink);

    // The dialog path sends the record alone: no item message, no row and no counters, unlike the
    // listing of the same appointment.
    EXPECT_EQ(sink.trace, (std::vector<std::string>{"appointment preview"}));
    EXPECT_EQ(sink.counterMessages, 0u);
    ASSERT_EQ(sink.appointmentPreviews.size(), 1u);
    const AppointmentPreviewRecord& r = sink.appointmentPreviews[0];
    EXPECT_EQ(r.subject, "Review");
    EXPECT_EQ(r.location, "Room 4");
    EXPECT_EQ(r.start, kMarch2021);
    EXPECT_EQ(r.end, kMarch2021Later);
    EXPECT_EQ(r.body, "plain body");
    EXPECT_EQ(r.rtfText, "");
    EXPECT_EQ(r.attachments.attachmentNames,
              (std::vector<std::string>{"agenda.txt", "minutes.doc"}));
    // Names and files run in parallel, and the count must hold before the files are read by index.
    ASSERT_EQ(r.attachments.attachmentFiles.size(), 2u);
    EXPECT_EQ(fileText(r.attachments.attachmentFiles[0]), "agenda");
    EXPECT_EQ(fileText(r.attachments.attachmentFiles[1]), "m");
    // The directories inside the second stored name must not move its file: both land directly in
    // the given folder.
    for (const std::string& path : r.attachments.attachmentFiles)
        EXPECT_EQ(std::filesystem::path(path).parent_path(), *folder.folder);
}

TEST(AppointmentPreview, DialogShowsRtfInsteadOfThePlainBody) {
    velmarq::test::TempDir root;
    TempAttachmentFiles files(root.path());
    const std::string rtf = "{\\rtf1\\ansi Quarterly review agenda}";
    ItemBuilder b = Meeting();
    b.body("plain body");
    // The text is packed as literals and closed with an end mark, so the preview has to unpack it
    // to give back the same string.
    b.rtf(velmarq::test::LzfuWriter().literal(rtf).end().value());
    RecordingSink sink;
    BuildAppointmentPreview(b.take(), DialogPreview{&files, nullptr}, sink);
    ASSERT_EQ(sink.appointmentPreviews.size(), 1u);
    // Only one of the two texts is filled. The plain body is stored in the item, yet it stays
    // empty once the RTF is shown.
    EXPECT_EQ(sink.appointmentPreviews[0].body, "");
    EXPECT_EQ(sink.appointmentPreviews[0].rtfText, rtf);
}

}  // namespace
}  // namespace velmarq::engine::test
