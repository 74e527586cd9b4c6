// Appointments, contacts, tasks and distribution lists of real files, through both scans, saved
// into a new PST and read back: the rows the window files for them and the previews of the one-item
// jobs are the same from the saved file as from the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/core/listed_row.h"
#include "engine/core/one_item_decode.h"
#include "engine/preview/item_preview_job.h"
#include "pst/item/item_dump.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/decoded_compare.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

std::string timeText(const std::optional<FileTime>& time) {
    return time ? std::to_string(*time) : "none";
}

// An empty work-address country line. The store puts the business country into that property as
// well, so a contact whose business country is stored empty gains the line when saved: nothing
// is lost, and rows are compared without it.
std::string withoutEmptyCountry(std::string text) {
    constexpr std::string_view kLine = " Contact Company : \r\n";
    for (std::size_t at; (at = text.find(kLine)) != std::string::npos;)
        text.erase(at, kLine.size());
    return text;
}

// A row as text, every field the window files included, so that rows compare as a whole.
std::string rowText(const SpecialItemRowRecord& row) {
    std::ostringstream out;
    out << "kind " << row.kind << " text \"" << withoutEmptyCountry(row.strItemText) << "\"";
    if (const auto* a = std::get_if<RecoveredCalendarItem>(&row.fields))
        out << " calendar \"" << a->strSubject << "\" \"" << a->strLocation << "\" "
            << timeText(a->dtStart) << " " << timeText(a->dtEnd) << " recurring " << a->bRecurring;
    if (const auto* c = std::get_if<ContactsDetailsData>(&row.fields)) {
        out << " contact list " << c->bIsDistList << " \"" << c->strName << "\" \""
            << withoutEmptyCountry(c->strSecondLine) << "\"";
        for (const std::string& d : c->strDetails)
            out << " \"" << d << "\"";
    }
    if (const auto* t = std::get_if<TasksJournalItems>(&row.fields))
        out << " task \"" << t->strSubject << "\" " << timeText(t->ftTime) << " attachments "
            << t->nAttachments;
    if (const auto* n = std::get_if<NoteRow>(&row.fields))
        out << " note \"" << n->strNoteSubject << "\"";
    return out.str();
}

std::string names(const PreviewAttachmentList& list) {
    std::string out;
    for (const std::string& name : list.attachmentNames)
        out += " \"" + name + "\"";
    return out;
}

// The dialog record of an appointment, task or journal entry, attachment files left out (they
// are written to a new temporary folder each time).
std::string previewText(const RecordingSink& sink) {
    std::ostringstream out;
    for (const AppointmentPreviewRecord& r : sink.appointmentPreviews)
        out << "appointment \"" << r.subject << "\" \"" << r.location << "\" body \"" << r.body
            << "\" rtf \"" << r.rtfText << "\" " << timeText(r.start) << " " << timeText(r.end)
            << names(r.attachments);
    for (const JournalTaskPreviewRecord& p : sink.journalTaskPreviews)
        if (const auto* t = std::get_if<TaskPreviewRecord>(&p.preview))
            out << "task \"" << t->subject << "\" owner \"" << t->owner << "\" body \"" << t->body
                << "\" rtf \"" << t->rtfText << "\" " << timeText(t->dueTime) << " "
                << timeText(t->startTime) << " status " << t->status << " percent "
                << (t->percent ? std::to_string(*t->percent) : "none") << names(t->attachments);
    return out.str();
}

const std::set<std::uint32_t> kKinds = {pst::ITEM_KIND_APPOINTMENT, pst::ITEM_KIND_CONTACT,
                                        pst::ITEM_KIND_TASK, pst::ITEM_KIND_DIST_LIST};

struct Listed {
    RecordingSink sink;
    std::vector<std::string> rows;      // sorted
    std::vector<std::string> previews;  // sorted
    std::vector<ItemReadBack> items;    // the items of the kinds, decoded again
};

void decodeItems(ScannedPst& file, Listed& out) {
    OneItemSource source;
    ASSERT_TRUE(source.open(
        file.path(), file.index(),
        file.advance() ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal, nullptr));
    for (const ItemDoneRecord& listed : out.sink.items) {
        if (!kKinds.contains(listed.kind))
            continue;
        OneItem decoded = DecodeOneItem(file.index(), source.decoder(), listed.item);
        ASSERT_TRUE(decoded.item) << listed.subject.value_or("");
        out.items.push_back({listed.kind, listed.subject.value_or(""), std::move(*decoded.item)});
    }
}

void listAndPreview(ScannedPst& file, const fs::path& temp, Listed& out) {
    JobControl control;
    file.load(out.sink, control);
    decodeItems(file, out);
    for (const SpecialItemRowRecord& row : out.sink.specialRows) {
        if (!kKinds.contains(row.kind))
            continue;
        out.rows.push_back(rowText(row));
        if (row.kind == pst::ITEM_KIND_CONTACT || row.kind == pst::ITEM_KIND_DIST_LIST)
            continue;
        RecordingSink shown;
        JobCounters counters;
        const ItemPreviewJob job{file.path(), nullptr, true, true, temp};
        const ItemPreviewResult result = RunItemPreview(
            file.index(), file.advance() ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal,
            row.item, job, shown, counters);
        EXPECT_EQ(result.outcome, ItemPreviewOutcome::Previewed) << rowText(row);
        out.previews.push_back(previewText(shown));
    }
    std::sort(out.rows.begin(), out.rows.end());
    std::sort(out.previews.begin(), out.previews.end());
}

void expectSameLines(const std::vector<std::string>& source, const std::vector<std::string>& saved,
                     const std::string& what) {
    std::vector<std::string> lost, gained;
    std::set_difference(source.begin(), source.end(), saved.begin(), saved.end(),
                        std::back_inserter(lost));
    std::set_difference(saved.begin(), saved.end(), source.begin(), source.end(),
                        std::back_inserter(gained));
    for (const std::string& l : lost)
        ADD_FAILURE() << what << " of the source not in the saved file:\n  " << l;
    for (const std::string& g : gained)
        ADD_FAILURE() << what << " of the saved file not in the source:\n  " << g;
}

// The values of the source's items that their saved copies lack or hold otherwise: what the
// writers do not write, printed with VELMARQ_PRINT_NOT_KEPT=1 (the rows and previews are what
// must agree). Every source item must have a saved copy.
void printValuesNotKept(const std::string& fixture, bool advance, const Listed& before,
                        const Listed& after) {
    const bool print = std::getenv("VELMARQ_PRINT_NOT_KEPT") != nullptr;
    for (const ItemReadBack& source : before.items) {
        const auto saved =
            std::find_if(after.items.begin(), after.items.end(), [&](const ItemReadBack& i) {
                return i.kind == source.kind && i.subject == source.subject;
            });
        if (saved == after.items.end()) {
            ADD_FAILURE() << "kind " << source.kind << " \"" << source.subject << "\" not saved";
            continue;
        }
        if (!print)
            continue;
        for (const std::string& d : DifferencesAfterRoundTrip(source.item, saved->item, {}, {}))
            std::cout << fixture << (advance ? " (Advance Scan)" : "") << ": kind " << source.kind
                      << " \"" << source.subject << "\": " << d << "\n";
    }
}

// What each file must show beyond the agreement of source and saved file.
struct RealCase {
    std::string fixture;
    // Rows of each kind, by the normal scan and by the "Advance Scan" (the normal scan may also
    // find items the trees no longer reach; an item also on a stale page is listed once).
    std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> rowsOfKind;
    std::vector<std::pair<std::uint32_t, std::string>> textShown;  // byte for byte, by kind
};

const std::vector<RealCase> kCases = {
    {"unicode/iped-test_sample.pst",
     {{pst::ITEM_KIND_APPOINTMENT, {6, 6}},
      {pst::ITEM_KIND_CONTACT, {1, 1}},
      {pst::ITEM_KIND_TASK, {2, 2}}},
     {{pst::ITEM_KIND_CONTACT,
       "Sr. Guilherme Andre\xC3\xBA"
       "ce Monteiro"},
      {pst::ITEM_KIND_CONTACT, "Condom\xC3\xADnio da imagina\xC3\xA7\xC3\xA3o"}}},
    {"unicode/java-libpst-dist-list.pst",
     {{pst::ITEM_KIND_CONTACT, {1, 1}},
      {pst::ITEM_KIND_DIST_LIST, {1, 1}},
      {pst::ITEM_KIND_APPOINTMENT, {1, 1}}},
     {}},
    {"unicode/aspose-source-all-kinds.pst",
     {{pst::ITEM_KIND_APPOINTMENT, {1, 1}}, {pst::ITEM_KIND_CONTACT, {1, 1}}},
     {}},
};

bool holdsText(const Listed& file, std::uint32_t kind, const std::string& text) {
    return std::any_of(file.items.begin(), file.items.end(), [&](const ItemReadBack& i) {
        return i.kind == kind && pst::DumpDecodedItem(i.item).find(text) != std::string::npos;
    });
}

std::size_t rowsOf(const RecordingSink& sink, std::uint32_t kind) {
    return std::count_if(sink.specialRows.begin(), sink.specialRows.end(),
                         [&](const SpecialItemRowRecord& r) { return r.kind == kind; });
}

class SaveRealItems : public ::testing::TestWithParam<std::tuple<RealCase, bool>> {};

TEST_P(SaveRealItems, RowsAndPreviewsAgreeWithTheSource) {
    const auto& [c, advance] = GetParam();
    velmarq::test::TempDir dir;
    ScannedPst source(velmarq::test::fixturePath(c.fixture), pst::Layout::unicode(), advance);
    ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
    Listed before;
    listAndPreview(source, dir.path(), before);

    const SaveJobResult result = source.saveWhole(dir.path() / "saved.pst");
    ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
    EXPECT_EQ(result.counts.notWritten, 0u);
    EXPECT_EQ(result.counts.writtenInPart, 0u);

    ScannedPst saved(result.pstPath, pst::Layout::unicode(), advance);
    ASSERT_EQ(saved.scan(), platform::ScanOutcome::Ok);
    Listed after;
    listAndPreview(saved, dir.path(), after);

    for (const auto& [kind, counts] : c.rowsOfKind) {
        const std::size_t expected = advance ? counts.second : counts.first;
        EXPECT_EQ(rowsOf(before.sink, kind), expected) << "kind " << kind << " in the source";
        EXPECT_EQ(rowsOf(after.sink, kind), expected) << "kind " << kind << " saved";
    }
    for (const auto& [kind, text] : c.textShown) {
        EXPECT_TRUE(holdsText(before, kind, text)) << text << " in the source";
        EXPECT_TRUE(holdsText(after, kind, text)) << text << " in the saved file";
    }
    printValuesNotKept(c.fixture, advance, before, after);
    expectSameLines(before.rows, after.rows, "row");
    expectSameLines(before.previews, after.previews, "preview");
}

INSTANTIATE_TEST_SUITE_P(Samples, SaveRealItems,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RealCase, bool>>& p) {
                             return velmarq::test::testNameOf(std::get<0>(p.param).fixture) +
                                    (std::get<1>(p.param) ? "_Advance" : "_Normal");
                         });

}  // namespace
}  // namespace velmarq::engine::test
