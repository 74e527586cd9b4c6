// A source that another program shortened, emptied or replaced after the scan is not the file the
// index was built from: every job after the scan (the load, the saves, the reading pane, the
// previews, the one-mail save) ends as a read failure saying so, and a save counts every item it
// did not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/recovery_engine.h"
#include "pst/item/item_kind.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

// Each kind of change is tried against both scans: a fixture is copied and scanned, healthy jobs
// give the handles and counts to compare with, the file is altered behind the index, and the jobs
// run again. ScannedCopy ties this together by holding the index and giving every job the path and
// the identity recorded by the scan. The order matters, because handles and baseline counts can
// only come from the file before it changes.
constexpr const char* kFixture = "unicode/aspose-source-all-kinds.pst";
constexpr const char* kOtherMailbox = "unicode/pstsdk-sample1.pst";
// Compared in full with the reason each job gives, so a change of wording there has to be made
// here too.
const std::string kChangedText =
    "the file changed after it was scanned; scan it again to recover what it holds now";

enum class Change { Shortened, Emptied, Replaced };

constexpr struct {
    const char* name;
    Change change;
} kChanges[] = {{"shortened to 60%", Change::Shortened},
                {"emptied", Change::Emptied},
                {"replaced by another mailbox", Change::Replaced}};

void ChangeSource(const fs::path& source, Change change) {
    switch (change) {
        case Change::Shortened:
            // Multiplying first keeps the integer arithmetic right: 1000 bytes become 6000 / 10 =
            // 600, while 6 / 10 on its own would be 0.
            fs::resize_file(source, fs::file_size(source) * 6 / 10);
            break;
        case Change::Emptied:
            fs::resize_file(source, 0);
            break;
        case Change::Replaced: {
            // The other mailbox is first copied beside the source, since copy_file refuses an
            // existing target by default; the rename then replaces the source under the same path
            // without crossing file systems.
            const fs::path other = source.parent_path() / "other.pst";
            fs::copy_file(velmarq::test::fixturePath(kOtherMailbox), other);
            fs::rename(other, source);
            break;
        }
    }
}

// The sample copied into a folder of its own and scanned there, as the window keeps it: the jobs
// get the source as the scan read it.
class ScannedCopy {
  public:
    // Fills only the index that belongs to the chosen scan and leaves the other as constructed. A
    // failed scan is not reported from here, so a test checks outcome() before it uses the index.
    ScannedCopy(bool advance) : advance_(advance), path_(dir_.path() / "mailbox.pst") {
        fs::copy_file(velmarq::test::fixturePath(kFixture), path_);
        platform::StopToken stop;
        if (advance)
            outcome_ = pst::BuildTreeIndex(path_.string(), tree_, stop, nullptr).outcome;
        else
            outcome_ = pst::BuildScanIndex(path_.string(), scan_, stop, nullptr).outcome;
    }
    platform::ScanOutcome outcome() const { return outcome_; }
    const fs::path& path() const { return path_; }
    const fs::path& dir() const { return dir_.path(); }
    // The cast gives both branches the common base type, which the conditional operator cannot
    // find from two sibling classes.
    pst::PstIndex& index() { return advance_ ? static_cast<pst::PstIndex&>(tree_) : scan_; }
    // Runs f(engine, typed index) with the engine of the scan that made the index.
    template <class F>
    auto with(F f) {
        // Both calls are compiled whichever scan was chosen, so f must accept either pair and
        // return the same type for both; generic lambdas do this below.
        return advance_ ? f(CAdvanceRecoveryEngine(), tree_) : f(CRecoveryEngine(), scan_);
    }
    // The identity comes from the index and not from the file on disk, so a job made after
    // ChangeSource still carries what the scan saw. Works for any job type with these two fields.
    template <class Job>
    Job job() {
        Job job;
        job.sourcePath = path_.string();
        job.scannedSource = index().sourceIdentity();
        return job;
    }

  private:
    // Members are initialised in this order, and path_ is built from dir_.path(), so dir_ has to
    // stay ahead of it.
    velmarq::test::TempDir dir_;
    bool advance_;
    fs::path path_;
    pst::PstScanIndex scan_{pst::Layout::unicode()};
    pst::PstTreeIndex tree_{pst::Layout::unicode()};
    platform::ScanOutcome outcome_ = platform::ScanOutcome::Empty;
};

struct Loaded {
    TreeLoadOutcome outcome = TreeLoadOutcome::Completed;
    std::string readFailure;
    RecordingSink sink;
};

// Fills out rather than returning it, so the handles and rows stay in the caller's sink; the
// failure text is copied because control ends with this call.
void Load(ScannedCopy& source, Loaded& out) {
    JobControl control;
    TreeLoadJob job = source.job<TreeLoadJob>();
    out.outcome = source.with([&](auto engine, auto& index) {
        return engine.LoadRecoveredTree(out.sink, index, job, control);
    });
    out.readFailure = control.sourceReadFailure;
}

SaveJobResult Save(ScannedCopy& source, SaveFormat format, const fs::path& dest) {
    RecordingSink sink;
    JobControl control;
    SaveJob job = source.job<SaveJob>();
    job.format = format;
    job.outputPath = dest / "mailbox Repaired.pst";
    job.startTime = {7, 3, 2024, 9, 5, 3};
    return source.with(
        [&](auto engine, auto& index) { return engine.RunSaveJob(sink, index, job, control); });
}

// Items written whole, in part or not at all. If a healthy save wrote 10 and a failed one wrote
// none, the failed one must show at least 10 in notWritten. notRead stays out of the sum because
// it would count those items twice.
std::uint64_t Accounted(const SaveCounts& counts) {
    return counts.written() + counts.writtenInPart + counts.notWritten;
}

// Takes the first match in the order the rows arrived. Without one it returns a default handle,
// which the caller tells apart by comparing its node with kNoNode.
ItemHandle FirstOfKind(const RecordingSink& sink, std::uint32_t kind) {
    for (const auto& row : sink.specialRows)
        if (row.kind == kind)
            return row.item;
    return {};
}

TEST(SourceChangedReadFaults, EveryJobAfterTheScanFailsAsARead) {
    for (const bool advance : {false, true}) {
        for (const auto& c : kChanges) {
            SCOPED_TRACE(std::string(c.name) + (advance ? ", Advance Scan" : ", normal scan"));
            // A new copy for each of the six combinations, because the change made below cannot be
            // undone.
            ScannedCopy source(advance);
            ASSERT_EQ(source.outcome(), platform::ScanOutcome::Ok);
            Loaded healthy;
            Load(source, healthy);
            ASSERT_EQ(healthy.outcome, TreeLoadOutcome::Completed);
            // front() on the next line needs at least one row.
            ASSERT_FALSE(healthy.sink.rows.empty());
            const ItemHandle mail = healthy.sink.rows.front().item;
            const ItemHandle appointment = FirstOfKind(healthy.sink, pst::ITEM_KIND_APPOINTMENT);
            ASSERT_NE(appointment.node, pst::kNoNode);
            SaveJobResult healthySaves[3];
            const SaveFormat formats[3] = {SAVE_ALL_PST, SAVE_ALL_MSG, SAVE_ALL_EML};
            for (int f = 0; f < 3; ++f) {
                // Each save gets a folder of its own, so no output of an earlier format can be met
                // or mistaken for this one's.
                velmarq::test::TempDir dest;
                healthySaves[f] = Save(source, formats[f], dest.path());
                ASSERT_EQ(healthySaves[f].outcome, SaveOutcome::Completed) << formats[f];
            }

            // From here on the index and both handles are those of the old file; only the bytes on
            // disk differ.
            ChangeSource(source.path(), c.change);

            Loaded loaded;
            Load(source, loaded);
            EXPECT_EQ(loaded.outcome, TreeLoadOutcome::ReadFailed);
            EXPECT_EQ(loaded.readFailure, kChangedText);
            EXPECT_TRUE(loaded.sink.rows.empty()) << "nothing of another file is listed";

            // Runs through the formats in the same order as before, so healthySaves[f] is the
            // baseline for the same format.
            for (int f = 0; f < 3; ++f) {
                SCOPED_TRACE(formats[f]);
                velmarq::test::TempDir dest;
                const SaveJobResult saved = Save(source, formats[f], dest.path());
                EXPECT_EQ(saved.outcome, SaveOutcome::Failed);
                EXPECT_EQ(saved.failure, SaveFailure::SourceRead);
                EXPECT_EQ(saved.reason, kChangedText);
                EXPECT_EQ(saved.counts.written() + saved.counts.writtenInPart, 0u);
                // Equality means that reading is the sole cause of loss: no item is missing from
                // the output for another reason.
                EXPECT_EQ(saved.counts.notRead, saved.counts.notWritten);
                // Every item the healthy save wrote is counted as not saved.
                EXPECT_GE(Accounted(saved.counts), Accounted(healthySaves[f].counts));
                EXPECT_FALSE(fs::exists(saved.pstPath)) << saved.pstPath;
                EXPECT_EQ(saved.counts.filesWritten, 0u);
            }

            // The reading pane gets nothing, and is told why.
            RecordingSink pane;
            // Uses the mail handle from the healthy load. It still matches the index, so the
            // failure must come from the source and not end as StaleHandle.
            SelectedMailJob show = source.job<SelectedMailJob>();
            show.tempRoot = source.dir();
            const SelectedMailResult shown = source.with([&](auto engine, auto& index) {
                return engine.ProcessSelectedMail(pane, index, mail, show);
            });
            EXPECT_EQ(shown.outcome, SelectedMailOutcome::SourceReadFailed);
            EXPECT_EQ(shown.readFailure, kChangedText);
            EXPECT_TRUE(pane.previews.empty());
            EXPECT_FALSE(shown.attachmentFiles);

            // So is the preview dialog.
            RecordingSink dialog;
            JobCounters counters;
            // The calendar preview has its own result type and sink list, so it is checked apart
            // from the mail pane.
            ItemPreviewJob preview = source.job<ItemPreviewJob>();
            preview.singleItemMode = true;
            preview.tempRoot = source.dir();
            const ItemPreviewResult previewed = source.with([&](auto engine, auto& index) {
                return engine.PreviewCalendarJournalTask(dialog, index, appointment, preview,
                                                         counters);
            });
            EXPECT_EQ(previewed.outcome, ItemPreviewOutcome::SourceReadFailed);
            EXPECT_EQ(previewed.readFailure, kChangedText);
            EXPECT_TRUE(dialog.appointmentPreviews.empty());

            // The one-mail save makes no file.
            velmarq::test::TempDir oneDest;
            RecordingSink quiet;
            SelectedMailJob one = source.job<SelectedMailJob>();
            one.singleItemMode = false;
            // emplace creates the save settings inside the job and returns a reference to them, so
            // the assignments below fill the job itself.
            SelectedMailSave& save = one.save.emplace();
            save.format = SAVE_ONE_EML;
            save.outputPath = oneDest.path() / "mail.eml";
            save.startTime = {7, 3, 2024, 9, 5, 3};
            const SelectedMailResult oneSaved = source.with([&](auto engine, auto& index) {
                return engine.ProcessSelectedMail(quiet, index, mail, one);
            });
            EXPECT_EQ(oneSaved.outcome, SelectedMailOutcome::SourceReadFailed);
            EXPECT_EQ(oneSaved.readFailure, kChangedText);
            // Checking the whole folder also catches a partial file left under a name other than
            // mail.eml.
            EXPECT_TRUE(fs::is_empty(oneDest.path()));
        }
    }
}

// The scan records the file as it read it; a job held to an unchanged file reads it whole.
TEST(SourceChangedReadFaults, AnUnchangedSourceReadsAsBefore) {
    ScannedCopy source(false);
    ASSERT_EQ(source.outcome(), platform::ScanOutcome::Ok);
    // Stops the test if no identity was recorded, since the next line dereferences it.
    ASSERT_TRUE(source.index().sourceIdentity());
    EXPECT_EQ(source.index().sourceIdentity()->size, fs::file_size(source.path()));
    Loaded loaded;
    Load(source, loaded);
    // Guards the other side of the check: with nothing changed, comparing identities must neither
    // fail the load nor leave a reason behind.
    EXPECT_EQ(loaded.outcome, TreeLoadOutcome::Completed);
    EXPECT_TRUE(loaded.readFailure.empty());
}

}  // namespace
}  // namespace velmarq::engine::test
