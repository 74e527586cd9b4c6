// A journal entry written into a new file by our PST writer, found by the scan, listed by the tree
// load and shown by the one-item preview job: no small public file holds one.
#include <gtest/gtest.h>

#include "engine/recovery_engine.h"
#include "pst/scan/normal_scan.h"
#include "store/model/guid.h"
#include "store/model/named_prop.h"
#include "store/model/prop_types.h"
#include "store/pst/pst_session.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using store::PropTag;

// These are file times already, unlike the constant of the same name in the journal writer test,
// which counts seconds.
constexpr std::uint64_t kStart = kMarch2021;
constexpr std::uint64_t kEnd = kMarch2021Later;

// Returns the path of a finished file inside the given folder, so the caller must keep that folder
// until reading is done.
std::filesystem::path writeJournalFile(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "journal.pst";
    auto session = store::makePstMailSession();
    store::IMailStore& st =
        session->createPstStore(path, store::PstFormat::Unicode, "Journal test");
    store::IMailFolder& journal = st.topFolder().addFolder("Journal", "IPF.Journal");
    auto item = journal.addItem("IPM.Activity");
    // Ids of named properties are assigned by each store, so the tag is asked from the item and
    // not computed. The type is then joined on as the low half of the tag.
    const auto logTag = [&](std::uint32_t lid, store::PropType type) -> PropTag {
        return item->namedPropertyTag(store::NamedPropKey::lid(store::PSETID_Log, lid)) | type;
    };
    item->set(store::ItemProperty::Subject, std::string("Call with Ann"));
    item->set(store::ItemProperty::Body, std::string("Talked about the offer"));
    item->setField(logTag(0x8706, store::PT_SYSTIME), store::FileTime{kStart});
    item->setField(logTag(0x8708, store::PT_SYSTIME), store::FileTime{kEnd});
    item->setField(logTag(0x8700, store::PT_UNICODE), std::string("Phone call"));
    item->setField(logTag(0x8707, store::PT_LONG), std::int32_t{90});
    // The companies belong to the common set.
    item->setField(item->namedPropertyTag(store::NamedPropKey::lid(store::PSETID_Common, 0x8539)) |
                       store::PT_MV_UNICODE,
                   std::vector<std::string>{"Acme", "Globex"});
    // The entry has to be saved before the store is finalized, and the store finalized before the
    // scan opens the file.
    item->save();
    session->finalize();
    return path;
}

TEST(JournalWritten, ListedAndPreviewedFromTheFile) {
    velmarq::test::TempDir dir;
    const std::string path = writeJournalFile(dir.path()).string();
    // The layout must match the Unicode format the file was created with.
    pst::PstScanIndex index(pst::Layout::unicode());
    platform::StopToken stop;
    ASSERT_EQ(pst::BuildScanIndex(path, index, stop, nullptr).outcome, platform::ScanOutcome::Ok);
    RecordingSink sink;
    JobControl control;
    CRecoveryEngine().LoadRecoveredTree(sink, index, {path, nullptr}, control);

    // Searched by kind, so the test does not depend on the entry's position among the special
    // rows.
    const auto row = std::find_if(sink.specialRows.begin(), sink.specialRows.end(),
                                  [](const auto& r) { return r.kind == pst::ITEM_KIND_JOURNAL; });
    ASSERT_NE(row, sink.specialRows.end());
    // The list text holds times, type, subject and body. Duration and companies do not appear in
    // it and are checked through the preview below.
    EXPECT_EQ(row->strItemText, TimeLine("Start Time", kStart) + TimeLine("End Time", kEnd) +
                                    " Type : Phone call\r\n Subject : Call with Ann\r\n"
                                    " Body : Talked about the offer\r\n");
    // The row's own time is the start, not the end. std::get throws if the row carries the fields
    // of another kind.
    EXPECT_EQ(std::get<TasksJournalItems>(row->fields).ftTime, kStart);
    EXPECT_EQ(control.counters.journals, 1u);

    // A separate sink, so the preview at index 0 can only come from this job.
    RecordingSink shown;
    JobCounters counters;
    const ItemPreviewJob job{path, nullptr, false, true, dir.path()};
    // Uses the item reference that the tree load put in the row, together with the same index,
    // which ties listing and preview together.
    const ItemPreviewResult result =
        CRecoveryEngine().PreviewCalendarJournalTask(shown, index, row->item, job, counters);
    ASSERT_EQ(result.outcome, ItemPreviewOutcome::Previewed);
    const auto& r = std::get<JournalPreviewRecord>(shown.journalTaskPreviews.at(0).preview);
    EXPECT_EQ(r.subject, "Call with Ann");
    EXPECT_EQ(r.type, "Phone call");
    // The two stored strings come back as one text, joined by a comma without a space.
    EXPECT_EQ(r.companies, "Acme,Globex");
    EXPECT_EQ(r.body, "Talked about the offer");
    EXPECT_EQ(r.startTime, kStart);
    EXPECT_EQ(r.duration, 90);
}

}  // namespace
}  // namespace velmarq::engine::test
