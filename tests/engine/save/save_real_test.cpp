// The save of real sample files into new PSTs, end to end: each file through both scans, saved
// whole, then read back by the structural validator, by our reader through both scans and by the
// independent readers pffexport and readpst, each of which must find every item the engine
// listed from the source. Also a save by checked folders and a save stopped by the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "pst/item/decoded_item.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/saved_compare.h"
#include "tests/engine/save/saved_folders.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/ndb_validator.h"
#include "tests/support/reader_details.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::TempDir;
using KindAndSubject = std::pair<std::uint32_t, std::string>;

constexpr const char* kDamaged = "damaged/aspose-bbt-root-overwritten.pst";

// Records, once each, the items the save reports as written (embedded ones left out), and can ask
// the job to stop once a number of them has been reported.
class SaveSink : public RecordingSink {
  public:
    void MailItemDone(const ItemRowRecord& row) override {
        note(row.item, row.nKind, row.pszSubject, row.save);
        RecordingSink::MailItemDone(row);
    }
    void ItemDone(const ItemDoneRecord& item) override {
        note(item.item, item.kind, item.subject, item.save);
        RecordingSink::ItemDone(item);
    }
    void stopAfterWritten(JobControl& control, std::size_t count) {
        control_ = &control;
        stopAfter_ = count;
    }

    std::multiset<KindAndSubject> written;

  private:
    void note(const ItemHandle& handle, std::uint32_t kind,
              const std::optional<std::string>& subject,
              const std::optional<ItemSaveResult>& save) {
        if (save && (save->embedded || save->status == ItemSaveStatus::NotWritten))
            return;
        // Mail may be reported by its row and by ItemDone: the item counts once.
        if (!reported_.insert({handle.node, handle.nid}).second)
            return;
        written.insert({kind, subject.value_or("")});
        if (control_ && written.size() == stopAfter_)
            control_->requestStop();
    }

    std::set<std::pair<pst::NodeIndex, std::uint64_t>> reported_;
    JobControl* control_ = nullptr;
    std::size_t stopAfter_ = 0;
};

struct SaveRun {
    SaveSink sink;
    JobControl control;
    SaveJobResult result;
};

void runSave(ScannedPst& source, const fs::path& folder, bool unicodeOutput, SaveRun& run,
             std::optional<PartialSelection> selection = std::nullopt) {
    SaveJob job;
    job.sourcePath = source.path();
    job.outputPath = folder / (fs::path(source.path()).stem().string() + " Repaired.pst");
    job.unicodeOutput = unicodeOutput;
    job.partialSelection = std::move(selection);
    job.startTime = {7, 3, 2024, 9, 5, 3};
    run.result = source.save(run.sink, job, run.control);
}

const pst::Layout& outputLayout(bool unicodeOutput) {
    return unicodeOutput ? pst::Layout::unicode() : pst::Layout::ansi();
}

void expectNoDifference(const std::string& differences) {
    if (!differences.empty())
        ADD_FAILURE() << differences;
}

// The job's last message is its one JobDone.
void expectJobDoneLast(const RecordingSink& sink) {
    ASSERT_FALSE(sink.trace.empty());
    EXPECT_EQ(sink.trace.back(), "done");
    EXPECT_EQ(std::count(sink.trace.begin(), sink.trace.end(), "done"), 1);
}

void expectStructureSound(const fs::path& pst, bool unicodeOutput) {
    const auto bytes = velmarq::test::readFile(pst);
    const auto report = velmarq::test::validateNdb(outputLayout(unicodeOutput), bytes);
    EXPECT_TRUE(report.ok()) << report.describe();
}

std::multiset<KindAndSubject> kindsAndSubjects(const std::vector<SeenItem>& items) {
    std::multiset<KindAndSubject> out;
    for (const SeenItem& item : items)
        out.insert({item.kind, item.subject});
    return out;
}

// VELMARQ_KEEP_SAVED=1 keeps a failing case's folder for a look at the saved file.
void keepWhenAsked(TempDir& dir) {
    if (::testing::Test::HasFailure() && std::getenv("VELMARQ_KEEP_SAVED")) {
        dir.keep();
        std::cout << "kept " << dir.path() << "\n";
    }
}

// ---- the independent readers ----

const std::set<std::uint32_t> kEveryKind = {pst::ITEM_KIND_MAIL,        pst::ITEM_KIND_APPOINTMENT,
                                            pst::ITEM_KIND_CONTACT,     pst::ITEM_KIND_JOURNAL,
                                            pst::ITEM_KIND_STICKY_NOTE, pst::ITEM_KIND_TASK,
                                            pst::ITEM_KIND_DIST_LIST};

// Posts and the free/busy item are shown by neither reader, in the source file or in ours.
const std::set<std::string> kClassesNoReaderShows = {"IPM.Post",
                                                     "IPM.Microsoft.ScheduleData.FreeBusy"};

ReaderRules pffexportRules() {
    return {.reader = "pffexport",
            .kinds = kEveryKind,
            .allAttachments = true,
            .recipientsOfMail = true,
            .skippedClasses = kClassesNoReaderShows};
}

// readpst files an item by the properties of its kind and skips, in a calendar, task or contact
// folder, an item that lacks them. Mail and contacts (a vCard named by the file-as name, without
// attachment files) are compared through it; the other kinds through pffexport.
ReaderRules readpstRules() {
    return {.reader = "readpst",
            .kinds = {pst::ITEM_KIND_MAIL, pst::ITEM_KIND_CONTACT},
            .allAttachments = false,
            .recipientsOfMail = false,
            .contactsByFileAs = true,
            .contactAttachments = false,
            .skippedClasses = kClassesNoReaderShows};
}

// Both readers open the file without error and find every listed item of the kinds they show.
void expectReadersFindListed(const fs::path& pst, const std::vector<SeenItem>& listed,
                             const fs::path& work) {
    const auto pff = velmarq::test::PffexportItems(pst, work);
    EXPECT_TRUE(pff.succeeded) << "pffexport fails on " << pst;
    expectNoDifference(CompareWithReader(listed, pff, pffexportRules()));
    const auto readpst = velmarq::test::ReadpstItems(pst, work);
    EXPECT_TRUE(readpst.succeeded) << "readpst fails on " << pst;
    expectNoDifference(CompareWithReader(listed, readpst, readpstRules()));
}

// Our reader reads the saved file through both scans.
struct ReadBack {
    bool advance = false;
    StoreReading reading;
};

std::vector<ReadBack> readBack(const fs::path& pst, bool unicodeOutput) {
    std::vector<ReadBack> out;
    for (const bool advance : {false, true}) {
        ScannedPst saved(pst, outputLayout(unicodeOutput), advance);
        EXPECT_EQ(saved.scan(), platform::ScanOutcome::Ok) << "advance " << advance;
        if (saved.scan() == platform::ScanOutcome::Ok)
            out.push_back({advance, ReadStore(saved)});
    }
    return out;
}

// ---- saved whole ----

struct SaveCase {
    std::string fixture;
    bool advance = false;
    bool unicodeOutput = true;
};

std::ostream& operator<<(std::ostream& os, const SaveCase& c) {
    return os << c.fixture << (c.advance ? " (Advance Scan)" : " (normal scan)")
              << (c.unicodeOutput ? "" : " into ANSI");
}

// What a case must show beyond the comparison every case makes.
struct Particular {
    std::string fixture;
    bool advance = false;
    bool nothingToSave = false;  // the scan leaves nothing to load
    // An item that must be in the saved file with at least one attachment.
    std::optional<KindAndSubject> holdsWithAttachment;
};

const std::vector<Particular> kParticulars = {
    // The "Advance Scan" cannot walk a file whose block tree's root is gone.
    {kDamaged, true, true, std::nullopt},
    // Both readers fail on the source; the saved file keeps what the normal scan recovers.
    {kDamaged, false, false, KindAndSubject{pst::ITEM_KIND_TASK, "Task with attacment"}},
};

Particular particularOf(const SaveCase& c) {
    for (const Particular& p : kParticulars)
        if (p.fixture == c.fixture && p.advance == c.advance)
            return p;
    return {c.fixture, c.advance, false, std::nullopt};
}

std::vector<SaveCase> saveCases() {
    std::vector<std::string> fixtures = velmarq::test::fixturePsts({"ansi", "unicode"});
    fixtures.push_back(kDamaged);
    std::vector<SaveCase> out;
    for (const std::string& fixture : fixtures)
        for (const bool advance : {false, true})
            out.push_back({fixture, advance, true});
    // The older layout, from a source whose text fits its code page.
    for (const bool advance : {false, true})
        out.push_back({"ansi/pstsdk-test_ansi.pst", advance, false});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<SaveCase>& info) {
    return velmarq::test::testNameOf(info.param.fixture) +
           (info.param.advance ? "_Advance" : "_Normal") +
           (info.param.unicodeOutput ? "" : "_IntoAnsi");
}

class SaveReal : public ::testing::TestWithParam<SaveCase> {};

INSTANTIATE_TEST_SUITE_P(Samples, SaveReal, ::testing::ValuesIn(saveCases()), caseName);

TEST_P(SaveReal, SavedWholeEveryReaderFindsEveryListedItem) {
    const SaveCase& c = GetParam();
    const Particular particular = particularOf(c);
    ScannedPst source(velmarq::test::fixturePath(c.fixture), LayoutOfFixture(c.fixture), c.advance);
    // A scan that refuses the file leaves an empty index, which the window may still save.
    if (!particular.nothingToSave) {
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
    }
    const StoreReading listed = ReadStore(source);
    EXPECT_EQ(listed.notDecodedAgain, 0u);

    TempDir dir;
    SaveRun run;
    runSave(source, dir.path(), c.unicodeOutput, run);
    expectJobDoneLast(run.sink);
    if (particular.nothingToSave) {
        EXPECT_TRUE(listed.items.empty());
        EXPECT_EQ(run.result.outcome, SaveOutcome::NothingToSave);
        EXPECT_TRUE(dir.entries().empty());
        return;
    }
    ASSERT_EQ(run.result.outcome, SaveOutcome::Completed) << run.result.reason;
    EXPECT_EQ(run.result.counts.notWritten, 0u);
    const fs::path pst = run.result.pstPath;
    ASSERT_TRUE(fs::is_regular_file(pst)) << pst;
    EXPECT_EQ(pst.parent_path(), dir.path());
    expectStructureSound(pst, c.unicodeOutput);

    for (const ReadBack& read : readBack(pst, c.unicodeOutput)) {
        const StoreReading& back = read.reading;
        std::vector<const SeenItem*> strays;
        expectNoDifference(CompareWithSaved(listed.items, back.items, &strays));
        for (const SeenItem* stray : strays) {
            // A copy of an embedded message left where the writers stage them.
            EXPECT_NE(stray->folder, "Deleted Items") << "staged copy left:\n" << Describe(*stray);
            std::cout << c << ": saved beyond the listing\n" << Describe(*stray) << "\n";
        }
        if (particular.holdsWithAttachment) {
            const auto& [kind, subject] = *particular.holdsWithAttachment;
            EXPECT_TRUE(std::any_of(back.items.begin(), back.items.end(), [&](const SeenItem& i) {
                return i.kind == kind && i.subject == subject && !i.attachments.empty();
            })) << subject;
        }
    }
    expectReadersFindListed(pst, listed.items, dir.path() / "readers");
    // The top folder holds the folders of the source's mail root, each under its own name.
    expectNoDifference(
        CompareSavedFolders(source.path(), listed.mailRootName, pst, dir.path() / "folders"));
    keepWhenAsked(dir);
}

// ---- saved by checked folders ----

struct PartialCase {
    std::string fixture;
    std::string checked;  // the folder checked with everything below it, as SeenItem::folder
};

// "Inbox" holds mail and the folder "SubInbox"; other folders hold other items.
const std::vector<PartialCase> kPartialCases = {
    {"unicode/aspose-source-all-kinds.pst", "Inbox"},
};

bool onTheWay(const std::string& path, const std::string& checked) {
    return path.empty() || checked.starts_with(path + "/");
}

bool below(const std::string& path, const std::string& checked) {
    return path == checked || path.starts_with(checked + "/");
}

TEST(SaveRealPartial, OnlyTheCheckedFoldersItemsAndTheFoldersOnTheWay) {
    for (const PartialCase& c : kPartialCases)
        for (const bool advance : {false, true}) {
            SCOPED_TRACE(c.fixture + (advance ? " (Advance Scan)" : " (normal scan)"));
            ScannedPst source(velmarq::test::fixturePath(c.fixture), LayoutOfFixture(c.fixture),
                              advance);
            ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
            const StoreReading listed = ReadStore(source);
            PartialSelection selection;
            for (const SeenFolder& f : listed.folders)
                selection.add(f.nodeId, f.lostAndFound                ? kCheckUnchecked
                                        : below(f.path, c.checked)    ? kCheckChecked
                                        : onTheWay(f.path, c.checked) ? kCheckPartly
                                                                      : kCheckUnchecked);
            // The partly checked folders on the way are made to hold the checked one; their own
            // items are not saved.
            std::vector<SeenItem> wanted;
            for (const SeenItem& item : listed.items)
                if (!item.lostAndFound && below(item.folder, c.checked))
                    wanted.push_back(item);
            // The normal scan's load must place the folder's items in it, not in a sibling.
            if (std::none_of(wanted.begin(), wanted.end(),
                             [&](const SeenItem& i) { return below(i.folder, c.checked); })) {
                ADD_FAILURE() << "no item listed below " << c.checked;
                continue;
            }
            ASSERT_LT(wanted.size(), listed.items.size());

            TempDir dir;
            SaveRun run;
            runSave(source, dir.path(), true, run, selection);
            expectJobDoneLast(run.sink);
            ASSERT_EQ(run.result.outcome, SaveOutcome::Completed) << run.result.reason;
            // Message nodes are counted as the selection passes them, hidden items and older
            // copies the load does not list included.
            EXPECT_GE(run.result.counts.notSelected, listed.items.size() - wanted.size());
            expectStructureSound(run.result.pstPath, true);
            for (const ReadBack& read : readBack(run.result.pstPath, true)) {
                const StoreReading& back = read.reading;
                std::vector<const SeenItem*> strays;
                expectNoDifference(CompareWithSaved(wanted, back.items, &strays));
                for (const SeenItem* stray : strays)
                    ADD_FAILURE() << "not selected, yet saved:\n" << Describe(*stray);
                std::set<std::string> made;
                for (const SeenFolder& f : back.folders) {
                    made.insert(f.path);
                    EXPECT_TRUE(below(f.path, c.checked) || onTheWay(f.path, c.checked) ||
                                f.path == "Deleted Items")
                        << "folder made: " << f.path;
                }
                for (const SeenFolder& f : listed.folders)
                    if (below(f.path, c.checked)) {
                        EXPECT_TRUE(made.contains(f.path)) << "checked folder not made: " << f.path;
                    }
            }
            expectReadersFindListed(run.result.pstPath, wanted, dir.path() / "readers");
        }
}

// ---- one item listed once ----

// A stale leaf page in each of these files still holds the entry of an item, with the block the
// item had before. The normal scan lists the item once, in the folder its live entry names, and
// the save writes it once.
struct ListedOnceCase {
    std::string fixture;
    std::uint32_t kind;
    std::string subject;
    std::string folder;  // as SeenItem::folder
};

std::vector<const SeenItem*> itemsLike(const std::vector<SeenItem>& items,
                                       const ListedOnceCase& c) {
    std::vector<const SeenItem*> out;
    for (const SeenItem& item : items)
        if (item.kind == c.kind && item.subject == c.subject)
            out.push_back(&item);
    return out;
}

TEST(SaveRealListedOnce, AnItemOnALiveAndAStalePageIsListedAndSavedOnce) {
    const ListedOnceCase cases[] = {
        {"unicode/java-libpst-dist-list.pst", pst::ITEM_KIND_APPOINTMENT, "Test appointment",
         "Calendar"},
        {"unicode/pstsdk-submessage.pst", pst::ITEM_KIND_MAIL,
         "This is a message which has an embedded message attached", "submessage"},
    };
    for (const ListedOnceCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScannedPst source(velmarq::test::fixturePath(c.fixture), LayoutOfFixture(c.fixture), false);
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
        const StoreReading listed = ReadStore(source);
        const auto found = itemsLike(listed.items, c);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->folder, c.folder);
        EXPECT_FALSE(found[0]->lostAndFound);

        TempDir dir;
        SaveRun run;
        runSave(source, dir.path(), true, run);
        ASSERT_EQ(run.result.outcome, SaveOutcome::Completed) << run.result.reason;
        EXPECT_EQ(run.sink.written.count({c.kind, c.subject}), 1u);
        for (const ReadBack& read : readBack(run.result.pstPath, true)) {
            SCOPED_TRACE(read.advance ? "read back by the Advance Scan" : "read back");
            const auto saved = itemsLike(read.reading.items, c);
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(saved[0]->folder, c.folder);
        }
        const auto pff = velmarq::test::PffexportItems(run.result.pstPath, dir.path() / "r");
        EXPECT_TRUE(pff.succeeded);
        EXPECT_EQ(std::count_if(pff.items.begin(), pff.items.end(),
                                [&](const auto& item) { return item.subject == c.subject; }),
                  1);
    }
}

// ---- stopped by the window ----

TEST(SaveRealStop, AStopLeavesAValidFileOfTheItemsReportedWritten) {
    constexpr std::size_t kStopAfter = 3;
    const std::string fixture = "unicode/aspose-source-all-kinds.pst";
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
        ScannedPst source(velmarq::test::fixturePath(fixture), LayoutOfFixture(fixture), advance);
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
        const StoreReading listed = ReadStore(source);
        ASSERT_GT(listed.items.size(), kStopAfter + 1);

        TempDir dir;
        SaveRun run;
        run.sink.stopAfterWritten(run.control, kStopAfter);
        runSave(source, dir.path(), true, run);
        expectJobDoneLast(run.sink);
        EXPECT_EQ(run.result.outcome, SaveOutcome::Stopped);
        EXPECT_EQ(run.sink.written.size(), kStopAfter);
        const fs::path pst = run.result.pstPath;
        ASSERT_TRUE(fs::is_regular_file(pst)) << pst;
        expectStructureSound(pst, true);
        for (const ReadBack& read : readBack(pst, true))
            EXPECT_EQ(kindsAndSubjects(read.reading.items), run.sink.written);
        // The readers see no item beyond those reported (readpst shows no contacts by subject).
        for (const auto& [reader, items] :
             {std::pair{"pffexport", velmarq::test::PffexportItems(pst, dir.path() / "r")},
              std::pair{"readpst", velmarq::test::ReadpstItems(pst, dir.path() / "r")}}) {
            EXPECT_TRUE(items.succeeded) << reader;
            std::multiset<KindAndSubject> seen;
            for (const auto& item : items.items)
                seen.insert({item.kind, item.subject});
            EXPECT_TRUE(std::includes(run.sink.written.begin(), run.sink.written.end(),
                                      seen.begin(), seen.end()))
                << reader << " shows " << seen.size() << " items";
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
