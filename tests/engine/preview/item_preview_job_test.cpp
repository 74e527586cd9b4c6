// The one-item preview job: a stale handle fails cleanly, the dialog's files stay with the job's
// result until it goes, and an item listed instead writes no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>

#include "engine/preview/item_preview_job.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/preview/calendar_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// Used both as the node's data block and as the key under which the fake decoder holds the item.
// The two must match for the item to be found.
constexpr pst::BlockHandle kBlock = 7;

// The file's six bytes are what the size check in DialogFilesStayUntilTheResultGoes relies on.
pst::DecodedItem appointmentWithFile() {
    ItemBuilder b(pst::ITEM_KIND_APPOINTMENT);
    b.subject("Review");
    b.appointment().pftStart = StoredFileTime(kMarch2021);
    b.attachment("agenda.txt", {'a', 'g', 'e', 'n', 'd', 'a'});
    return b.take();
}

pst::DecodedItem journalWithFile() {
    ItemBuilder b(pst::ITEM_KIND_JOURNAL);
    b.subject("Call");
    b.attachment("note.txt", {'n'});
    return b.take();
}

// An index with a single node, a decoder that knows that node's block, and a temporary root of its
// own for each test. The handle is the valid one; tests that need a bad handle alter a copy.
struct JobRun {
    pst::PstScanIndex index{pst::Layout::unicode()};
    FakeNodeDecoding decoder;
    RecordingSink sink;
    JobCounters counters;
    velmarq::test::TempDir root;
    ItemHandle handle;

    // Takes a function that makes the item, not a finished item, which is why the tests pass
    // appointmentWithFile without calling it.
    explicit JobRun(FakeNodeDecoding::Builder item) {
        pst::NodeRecord r;
        r.nid = 0x200024;
        r.nidParent = 0x8022;
        r.dataBlock = kBlock;
        handle = MakeItemHandle(index, index.nodes().appendTopLevel(r));
        decoder.set(kBlock, std::move(item));
    }
    // The source path is left empty because run() supplies the index and the decoder itself; only
    // the test of RunItemPreview fills it in.
    ItemPreviewJob job(bool singleItemMode, bool taskJournalPreviewOpen) const {
        return {"", nullptr, singleItemMode, taskJournalPreviewOpen, root.path()};
    }
    ItemPreviewResult run(const ItemPreviewJob& job, ItemHandle which) {
        return PreviewOneItem(index, decoder, which, job, {}, sink, counters);
    }
    // Every file below the job's temporary root.
    std::size_t filesUnderRoot() const {
        // Only regular files count, at any depth. A folder left empty under the root would not
        // show up in this number.
        std::size_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root.path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }
};

TEST(ItemPreviewJob, StaleHandleFailsWithoutDecodingOrSending) {
    JobRun run(appointmentWithFile);
    ItemHandle stale = run.handle;
    // The node still exists, but the handle's generation no longer fits. The empty decoded list
    // below shows that the handle is refused before any decoding.
    ++stale.generation;
    const ItemPreviewResult result = run.run(run.job(true, true), stale);
    EXPECT_EQ(result.outcome, ItemPreviewOutcome::StaleHandle);
    EXPECT_TRUE(run.decoder.decoded.empty());
    EXPECT_TRUE(run.sink.trace.empty());

    ItemHandle outside = run.handle;
    // Here the generation is right and the node is not: the index holds one node, so 99 lies
    // outside it.
    outside.node = 99;
    EXPECT_EQ(run.run(run.job(true, true), outside).outcome, ItemPreviewOutcome::StaleHandle);
}

TEST(ItemPreviewJob, DialogFilesStayUntilTheResultGoes) {
    JobRun run(appointmentWithFile);
    // Declared outside the block so that the path can still be checked once the result has been
    // destroyed.
    std::string path;
    {
        // The result has to be kept in a variable: the files last only as long as it does, and the
        // checks inside the block need them on disk.
        const ItemPreviewResult result = run.run(run.job(true, false), run.handle);
        EXPECT_EQ(result.outcome, ItemPreviewOutcome::Previewed);
        EXPECT_EQ(run.sink.trace, (std::vector<std::string>{"appointment preview"}));
        const PreviewAttachmentList& a = run.sink.appointmentPreviews.at(0).attachments;
        ASSERT_EQ(a.attachmentFiles.size(), 1u);
        EXPECT_EQ(a.attachmentNames, (std::vector<std::string>{"agenda.txt"}));
        path = a.attachmentFiles[0];
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for anyone else.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 6);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ItemPreviewJob, UnusableTempFolderStillShowsTheItemWithoutFiles) {
    JobRun run(appointmentWithFile);
    ItemPreviewJob job = run.job(true, false);
    // A regular file stands where the folder should be, so no folder can be made beneath it. The
    // failure is reported in tempFolderError, and the item is sent with both attachment lists
    // empty.
    job.tempRoot = run.root.write("not-a-folder", {});
    const ItemPreviewResult result = run.run(job, run.handle);
    EXPECT_EQ(result.outcome, ItemPreviewOutcome::Previewed);
    EXPECT_FALSE(result.tempFolderError.empty());
    ASSERT_EQ(run.sink.appointmentPreviews.size(), 1u);
    EXPECT_EQ(run.sink.appointmentPreviews[0].subject, "Review");
    EXPECT_TRUE(run.sink.appointmentPreviews[0].attachments.attachmentNames.empty());
    EXPECT_TRUE(run.sink.appointmentPreviews[0].attachments.attachmentFiles.empty());
}

TEST(ItemPreviewJob, JournalDialogFollowsItsOwnFlag) {
    JobRun run(journalWithFile);
    // The single-item flag is off, so the dialog opens because of the task and journal flag alone.
    const ItemPreviewResult result = run.run(run.job(false, true), run.handle);
    EXPECT_EQ(result.outcome, ItemPreviewOutcome::Previewed);
    EXPECT_EQ(run.sink.trace, (std::vector<std::string>{"journal/task preview 10"}));
    // The result is still alive at this point, so its one file is still on disk.
    EXPECT_EQ(run.filesUnderRoot(), 1u);
}

TEST(ItemPreviewJob, ListedWithoutADialogAndWithoutFiles) {
    JobRun run(journalWithFile);
    // The flags are the reverse of the test above. Single-item mode does not open a dialog for a
    // journal entry, which is listed with an item and a row instead.
    const ItemPreviewResult result = run.run(run.job(true, false), run.handle);
    EXPECT_EQ(result.outcome, ItemPreviewOutcome::Listed);
    EXPECT_EQ(run.sink.trace, (std::vector<std::string>{"item 10 Call", "row 10"}));
    EXPECT_EQ(run.sink.items.at(0).item, run.handle);
    EXPECT_EQ(run.counters.journals, 1u);
    EXPECT_FALSE(result.files);
    EXPECT_EQ(run.filesUnderRoot(), 0u);
}

TEST(ItemPreviewJob, OtherKindsAreNotPreviewed) {
    JobRun run([] { return Mail("Hello", "body"); });
    // Both flags are on, so the refusal comes from the item's kind and not from a closed dialog.
    EXPECT_EQ(run.run(run.job(true, true), run.handle).outcome, ItemPreviewOutcome::NotPreviewable);
    EXPECT_TRUE(run.sink.trace.empty());
}

TEST(ItemPreviewJob, UnreadableSourceSendsNothing) {
    JobRun run(appointmentWithFile);
    ItemPreviewJob job = run.job(true, true);
    // A name inside the test's own new folder, so the file is sure not to exist.
    job.sourcePath = (run.root.path() / "missing.pst").string();
    // Goes through RunItemPreview, which works from the source path, where the other tests hand
    // over a decoder. The handle is valid, so the missing file is the only thing that can fail.
    const ItemPreviewResult result = RunItemPreview(run.index, pst::ScanProcedure::Normal,
                                                    run.handle, job, run.sink, run.counters);
    EXPECT_EQ(result.outcome, ItemPreviewOutcome::SourceUnreadable);
    // The system's cause goes with it, for the dialog to say why.
    EXPECT_EQ(result.sourceOpenError, ENOENT);
    EXPECT_TRUE(run.sink.trace.empty());
}

}  // namespace
}  // namespace velmarq::engine::test
