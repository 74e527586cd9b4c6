// The journal preview: its lines in local time, the row only for an entry with something to
// show, the companies of the dialog record, and the attachment field counted without files.
#include <gtest/gtest.h>

#include "engine/preview/journal_companies.h"
#include "engine/preview/journal_preview.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// A stored multi-valued UTF-16 string of the given names.
pst::RawValue Utf16List(const std::vector<std::string>& names) {
    // Layout: a 32-bit count, one 32-bit offset per name measured from the start of the value,
    // then the texts without terminators. For Acme and Globex the count is 2, the offsets are 12
    // and 20, and the value is 32 bytes long.
    std::vector<std::uint8_t> out;
    // Writes the lowest byte first by shifting, so the result does not depend on the byte order of
    // the machine running the test.
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(names.size()));
    std::uint32_t offset = 4 + 4 * static_cast<std::uint32_t>(names.size());
    for (const std::string& name : names) {
        put32(offset);
        // Two bytes per character. With no stored lengths, a name ends where the next one starts,
        // and the last one ends with the value.
        offset += 2 * static_cast<std::uint32_t>(name.size());
    }
    for (const std::string& name : names)
        for (char c : name) {
            // A zero high byte makes a UTF-16 unit only out of an ASCII character, so the names
            // must be plain ASCII.
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
    return pst::RawValue(out);
}

// The full entry that several tests start from. The duration is absent from the listed text and is
// checked only in the dialog record.
ItemBuilder PhoneCall() {
    ItemBuilder b(pst::ITEM_KIND_JOURNAL);
    b.journal().pftLogStart = StoredFileTime(kMarch2021);
    b.journal().pftLogEnd = StoredFileTime(kMarch2021Later);
    b.journal().pszLogType = "Phone call";
    b.journal().nLogDuration = 90;
    b.subject("Call with Ann");
    b.body("Talked about the offer");
    return b;
}

// Throws, and so fails the test, if there is no such row or if the row holds fields of another
// type.
const TasksJournalItems& journalRow(const RecordingSink& sink, std::size_t i) {
    return std::get<TasksJournalItems>(sink.specialRows.at(i).fields);
}

TEST(JournalPreview, LinesInLocalTimeAndOneRow) {
    RecordingSink sink;
    JobCounters counters;
    BuildJournalPreview(PhoneCall().take(), ListPreview{kPlaced, &counters}, sink);

    EXPECT_EQ(sink.trace, (std::vector<std::string>{"item 10 Call with Ann", "row 10"}));
    ASSERT_EQ(sink.specialRows.size(), 1u);
    // The same time text as the appointment of the call: the same instant at the same hour.
    EXPECT_EQ(sink.specialRows[0].strItemText,
              TimeLine("Start Time", kMarch2021) + TimeLine("End Time", kMarch2021Later) +
                  " Type : Phone call\r\n Subject : Call with Ann\r\n"
                  " Body : Talked about the offer\r\n");
    EXPECT_EQ(journalRow(sink, 0).strSubject, "Call with Ann");
    // The row's time is the start of the entry, not its end.
    EXPECT_EQ(journalRow(sink, 0).ftTime, kMarch2021);
    EXPECT_EQ(journalRow(sink, 0).nAttachments, 0);
    EXPECT_EQ(counters.journals, 1u);
    EXPECT_EQ(sink.counterMessages, 1u);
}

TEST(JournalPreview, EmptyEntrySendsNothing) {
    RecordingSink sink;
    JobCounters counters;
    // The entry has a kind but no times, texts or attachments, so neither an item nor a row goes
    // out and the journal count stays at zero.
    BuildJournalPreview(ItemBuilder(pst::ITEM_KIND_JOURNAL).take(), ListPreview{kPlaced, &counters},
                        sink);
    EXPECT_TRUE(sink.trace.empty());
    EXPECT_EQ(sink.counterMessages, 0u);
    EXPECT_EQ(counters.journals, 0u);
}

TEST(JournalPreview, SmallAttachmentSetsTheAttachmentField) {
    ItemBuilder b = PhoneCall();
    b.attachment("note.txt", {1, 2, 3, 4, 5});
    RecordingSink sink;
    JobCounters counters;
    // A list preview is given no place for files, so the attachment is only counted, once in the
    // row and once in the item.
    BuildJournalPreview(b.take(), ListPreview{kPlaced, &counters}, sink);
    ASSERT_EQ(sink.specialRows.size(), 1u);
    EXPECT_EQ(journalRow(sink, 0).nAttachments, 1);
    EXPECT_EQ(sink.items.at(0).attachmentCount, 1u);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct CompaniesCase {
    std::string name;
    pst::RawValue stored;
    std::string joined;
};

class Companies : public ::testing::TestWithParam<CompaniesCase> {};

TEST_P(Companies, Joined) {
    ItemBuilder b(pst::ITEM_KIND_JOURNAL);
    b.journal().pbCompanies = GetParam().stored;
    EXPECT_EQ(JoinedCompanies(b.take(), nullptr), GetParam().joined);
}

// One name above the limit. Together with fortyNine it fixes the boundary: 49 names are all
// joined, 50 give an empty text rather than the first 49.
pst::RawValue fifty() {
    return Utf16List(std::vector<std::string>(50, "Co"));
}
pst::RawValue fortyNine() {
    return Utf16List(std::vector<std::string>(49, "Co"));
}
// Three names, the last one's offset past the end of the value: the second, which would run to
// that offset, goes with it.
pst::RawValue lastOutside() {
    pst::RawValue v = Utf16List({"Acme", "Globex", "X"});
    std::vector<std::uint8_t> bytes(v.bytes().begin(), v.bytes().end());
    // Byte 12 is the low byte of the third offset, after the count at 0 and the offsets at 4 and
    // 8. It turns 36 into 240, while the whole value is only 38 bytes long.
    bytes[12] = 0xF0;
    return pst::RawValue(bytes);
}

// The last case claims nine names, whose offsets alone would need 4 + 36 = 40 bytes, in a value of
// eight bytes; the result must be empty.
INSTANTIATE_TEST_SUITE_P(
    JournalPreview, Companies,
    ::testing::Values(
        CompaniesCase{"Two", Utf16List({"Acme", "Globex"}), "Acme,Globex"},
        CompaniesCase{"EmptyLastLeavesNoComma", Utf16List({"Acme", "Globex", ""}), "Acme,Globex"},
        CompaniesCase{"TrailingCommasOfANameGo", Utf16List({"Acme,,"}), "Acme"},
        CompaniesCase{"OutsideTheValueSkipped", lastOutside(), "Acme"},
        CompaniesCase{"FortyNineKept", fortyNine(),
                      [] {
                          // One name, then 48 more that each bring their comma: 49 names and no
                          // comma at the end.
                          std::string s = "Co";
                          for (int i = 1; i < 49; ++i)
                              s += ",Co";
                          return s;
                      }()},
        CompaniesCase{"FiftyIgnored", fifty(), ""},
        CompaniesCase{"CountPastTheValue",
                      pst::RawValue(std::vector<std::uint8_t>{9, 0, 0, 0, 8, 0, 0, 0}), ""}),
    [](const auto& p) { return p.param.name; });

TEST(JournalPreview, DialogGetsOnlyTheRecord) {
    // Declared before the files object, so it is destroyed after it and the folder outlasts the
    // files written into it.
    velmarq::test::TempDir root;
    TempAttachmentFiles files(root.path());
    ItemBuilder b = PhoneCall();
    b.journal().pbCompanies = Utf16List({"Acme", "Globex"});
    b.attachment("note.txt", {1, 2, 3, 4, 5});
    RecordingSink sink;
    BuildJournalPreview(b.take(), DialogPreview{&files, nullptr}, sink);

    EXPECT_EQ(sink.trace, (std::vector<std::string>{"journal/task preview 10"}));
    // Nothing is listed in this mode: no item, no row and no counter message, just the one record.
    EXPECT_EQ(sink.counterMessages, 0u);
    ASSERT_EQ(sink.journalTaskPreviews.size(), 1u);
    EXPECT_EQ(sink.journalTaskPreviews[0].kind, pst::ITEM_KIND_JOURNAL);
    // The record travels in a variant; asking for the wrong type would throw and fail the test.
    const auto& r = std::get<JournalPreviewRecord>(sink.journalTaskPreviews[0].preview);
    EXPECT_EQ(r.subject, "Call with Ann");
    EXPECT_EQ(r.type, "Phone call");
    EXPECT_EQ(r.companies, "Acme,Globex");
    EXPECT_EQ(r.body, "Talked about the offer");
    EXPECT_EQ(r.startTime, kMarch2021);
    EXPECT_EQ(r.duration, 90);
    EXPECT_EQ(r.attachments.attachmentNames, (std::vector<std::string>{"note.txt"}));
    ASSERT_EQ(r.attachments.attachmentFiles.size(), 1u);
    // The file can be measured because the files object is still in scope; its size is that of the
    // five bytes attached above.
    EXPECT_EQ(std::filesystem::file_size(r.attachments.attachmentFiles[0]), 5u);
}

}  // namespace
}  // namespace velmarq::engine::test
