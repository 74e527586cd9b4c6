// Failures of the new file itself, and of the destination of a save as files, end a save at once:
// the outcome says so and why, the save dialog still gets its last message, and nothing is left
// at the final name or beside it. A save that left items out for reasons of their own says so.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <system_error>

#include "engine/save/save_walk.h"
#include "store/model/fake/fake_session.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/files/fake_pdf_document.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/borrowed_session.h"
#include "tests/engine/save/files_run.h"
#include "tests/engine/save/inbox_mails.h"
#include "tests/engine/save/tree_save_run.h"
#include "tests/support/failing_sink.h"
#include "tests/support/sanitizer.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using velmarq::test::FailingSink;
using velmarq::test::TempDir;

// Keeps nothing it is given: a store of any size costs no disk. The furthest end written goes to
// the caller's variable, which outlives the sink: the store destroys its sink when it closes.
class CountingSink : public store::OutputSink {
  public:
    CountingSink(std::unique_ptr<store::OutputSink> inner, std::uint64_t& end)
        : inner_(std::move(inner)), end_(end) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        end_ = std::max<std::uint64_t>(end_, offset + bytes.size());
    }
    void sync() override {}
    void commit() override { inner_->commit(); }
    void discard() noexcept override { inner_->discard(); }

  private:
    std::unique_ptr<store::OutputSink> inner_;
    std::uint64_t& end_;
};

using FailedSave = TreeSaveRun;

void runSave(FailedSave& run, const Tree& tree, const SaveJob& job) {
    run.run(tree, job);
}

TEST(SaveOutputFailure, AFailingWriteOrFinalizeLeavesNoFile) {
    struct Row {
        const char* name;
        FailingSink::At at;
        std::size_t nth;
    };
    const Row rows[] = {{"first write", FailingSink::At::Write, 1},
                        {"a later write", FailingSink::At::Write, 3},
                        {"finalize", FailingSink::At::Commit, 1}};
    for (const Row& row : rows) {
        TempDir dir;
        FailedSave run;
        SaveJob job;
        job.outputPath = dir.path() / "Box Repaired.pst";
        job.sessionOptions.wrapOutput = [&](std::unique_ptr<store::OutputSink> file) {
            return std::make_unique<FailingSink>(std::move(file), row.at, row.nth);
        };
        runSave(run, MailsWithAttachments(20, 64 << 10), job);
        EXPECT_EQ(run.result.outcome, SaveOutcome::Failed) << row.name;
        EXPECT_EQ(run.result.failure, SaveFailure::OutputFile) << row.name;
        // The file under the name the user gave it, and the system's words alone.
        EXPECT_EQ(run.result.failedFile, job.outputPath) << row.name;
        EXPECT_EQ(run.result.reason, std::error_code(EIO, std::generic_category()).message())
            << row.name;
        ASSERT_FALSE(run.sink.trace.empty());
        EXPECT_EQ(run.sink.trace.back(), "done") << row.name;
        EXPECT_TRUE(dir.entries().empty()) << row.name << ": nothing at the name, nothing beside";
    }
}

// The job tells the size limit apart from other failures of the file, so that the window can
// suggest the Unicode layout.
TEST(SaveOutputFailure, EachFailureOfTheFileEndsTheJobUnderItsName) {
    struct Row {
        store::StoreErrorCode code;
        SaveFailure failure;
    };
    for (const Row row :
         {Row{store::StoreErrorCode::OutputFile, SaveFailure::OutputFile},
          Row{store::StoreErrorCode::OutputSizeLimit, SaveFailure::AnsiSizeLimit}}) {
        FailedSave run;
        store::fake::FakeMailSession session;
        session.log().failNth("item.save", 3, row.code);
        SaveJob job;
        job.outputPath = "/nonexistent-velmarq-test-folder/out.pst";
        job.makeSession = [&session] { return std::make_unique<BorrowedSession>(session); };
        runSave(run, MailsWithAttachments(6, 10), job);
        EXPECT_EQ(run.result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(run.result.failure, row.failure);
        EXPECT_EQ(run.result.counts.written(), 2u);
        EXPECT_EQ(run.result.counts.notWritten, 0u) << "the file failed, not an item";
        EXPECT_FALSE(session.finalized());
        EXPECT_EQ(run.sink.trace.back(), "done");
    }
}

// Items the store refuses one by one leave a save that ran to its end, but not "completed".
TEST(SaveOutputFailure, ItemsNotWrittenAreNotACompletedSave) {
    FailedSave run;
    store::fake::FakeMailSession session;
    session.log().failNth("item.save", 3);
    SaveJob job;
    job.outputPath = "/nonexistent-velmarq-test-folder/out.pst";
    job.makeSession = [&session] { return std::make_unique<BorrowedSession>(session); };
    runSave(run, MailsWithAttachments(6, 10), job);
    EXPECT_EQ(run.result.outcome, SaveOutcome::CompletedWithItemsNotWritten);
    EXPECT_EQ(run.result.counts.written(), 5u);
    EXPECT_EQ(run.result.counts.notWritten, 1u);
    EXPECT_TRUE(session.finalized());
}

constexpr SaveFormat kFileFormats[] = {SAVE_ALL_MSG, SAVE_ALL_EML, SAVE_ALL_RTF, SAVE_ALL_HTML,
                                       SAVE_ALL_PDF};

// A save as files in which each output file, numbered from 1 as it is begun, goes through wrap.
struct WrappedFilesRun {
    using Wrap = std::function<std::unique_ptr<store::OutputSink>(
        int file, std::unique_ptr<store::OutputSink> output)>;
    WrappedFilesRun(SaveFormat format, Wrap wrap) : run(format) {
        run.job.makePdfDocument = fakePdfFactory();
        run.job.sessionOptions.wrapOutput = [this, wrap = std::move(wrap)](auto output) {
            return wrap(++files, std::move(output));
        };
    }
    FilesRun run;
    int files = 0;
};

// The files of a save as files go wrong because of where they go: the disk is full, the file
// system turns read-only or refuses, the folder is gone. The save ends at the first such
// failure, as a save into a new PST does, with the files written so far kept and counted.
TEST(SaveOutputFailure, ADestinationThatFailsEndsASaveAsFiles) {
    using velmarq::test::FailingSink;
    struct Row {
        const char* name;
        FailingSink::At at;
        int error;
    };
    const Row rows[] = {{"disk full", FailingSink::At::Write, ENOSPC},
                        {"quota", FailingSink::At::Sync, EDQUOT},
                        {"read-only", FailingSink::At::Commit, EROFS},
                        {"refused", FailingSink::At::Commit, EACCES},
                        {"folder gone", FailingSink::At::Write, 0}};
    for (const SaveFormat format : kFileFormats) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(format) + " " + row.name);
            WrappedFilesRun wrapped(
                format,
                [&](int file, std::unique_ptr<store::OutputSink> output)
                    -> std::unique_ptr<store::OutputSink> {
                    if (file < 2)
                        return output;
                    if (row.error != 0)
                        return std::make_unique<FailingSink>(std::move(output), row.at, 1,
                                                             row.error);
                    // The user takes the export folder away while the second file is written.
                    fs::remove_all(wrapped.run.dated() / "Top of Personal Folders" / "Inbox");
                    return output;
                });
            FilesRun& run = wrapped.run;
            run.run(MailsWithAttachments(5, 10));
            EXPECT_EQ(run.result.outcome, SaveOutcome::Failed);
            EXPECT_EQ(run.result.failure, SaveFailure::OutputFile);
            // The system's words, and the mail's file under its own name in its folder.
            EXPECT_EQ(run.result.reason,
                      std::error_code(row.error != 0 ? row.error : ENOENT, std::generic_category())
                          .message());
            EXPECT_EQ(run.result.failedFile.parent_path(),
                      run.dated() / "Top of Personal Folders" / "Inbox");
            EXPECT_FALSE(run.result.failedFile.filename().string().starts_with("."))
                << run.result.failedFile;
            EXPECT_FALSE(run.result.failedFile.string().ends_with(".part"))
                << run.result.failedFile;
            EXPECT_EQ(run.result.counts.filesWritten, 1u);
            EXPECT_EQ(run.result.counts.writtenByKind[pst::ITEM_KIND_MAIL], 1u);
            EXPECT_EQ(run.result.counts.notWritten, 0u) << "the destination failed, not a mail";
            EXPECT_EQ(wrapped.files, 2) << "no file is tried after the failure";
            EXPECT_EQ(run.sink.rows.size(), 1u);
            EXPECT_EQ(run.sink.trace.back(), "done");
            if (row.error != 0) {
                EXPECT_EQ(run.listing().size(), 4u) << "dated folder, two folders, one file";
            }
        }
    }
}

// Publishes the file, then runs what the test does to the destination behind the save's back.
class ThenSink : public store::OutputSink {
  public:
    ThenSink(std::unique_ptr<store::OutputSink> inner, std::function<void()> then)
        : inner_(std::move(inner)), then_(std::move(then)) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        inner_->writeAt(offset, bytes);
    }
    void sync() override { inner_->sync(); }
    void commit() override {
        inner_->commit();
        then_();
    }
    void discard() noexcept override { inner_->discard(); }

  private:
    std::unique_ptr<store::OutputSink> inner_;
    std::function<void()> then_;
};

// One mail in "Inbox", then two in "Sent", whose folder is made after the first file.
Tree inboxThenSent() {
    Tree tree{{{-1, 0x122, 0x122, 1},
               {0, 0x8022, 0x122, 2},
               {1, 0x8042, 0x8022, 3},
               {2, 0x200024, 0x8042, 10},
               {1, 0x8062, 0x8022, 4},
               {4, 0x200044, 0x8062, 11},
               {4, 0x200064, 0x8062, 12}},
              {{1, [] { return Folder(""); }},
               {2, [] { return Folder("Top of Personal Folders"); }},
               {3, [] { return Folder("Inbox"); }},
               {4, [] { return Folder("Sent"); }}}};
    for (const pst::BlockHandle block : {10, 11, 12})
        tree.items.push_back(
            {block, [block] {
                 return MailItemBuilder().subject("Mail " + std::to_string(block)).build();
             }});
    return tree;
}

void writeFile(const fs::path& path) {
    std::ofstream(path) << "in the way";
}

// A mailbox folder that cannot be made because of the destination (gone, or a file in its place)
// ends the save as a failing file does; one that cannot be made for a reason of its own name
// costs only its mails.
TEST(SaveOutputFailure, AFolderTheDestinationRefusesEndsASaveAsFiles) {
    struct Row {
        const char* name;
        void (*change)(const fs::path& dated);
        bool destination;
    };
    // The folders are made again from the dated folder down; what lies above it is not.
    const Row rows[] = {
        {"the destination gone", [](const fs::path& dated) { fs::remove_all(dated.parent_path()); },
         true},
        {"a file instead of the destination",
         [](const fs::path& dated) {
             fs::remove_all(dated.parent_path());
             writeFile(dated.parent_path());
         },
         true},
        {"a file in the folder's place",
         [](const fs::path& dated) { writeFile(dated / "Top of Personal Folders" / "Sent"); },
         false}};
    for (const SaveFormat format : kFileFormats) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(format) + " " + row.name);
            WrappedFilesRun wrapped(format,
                                    [&](int file, std::unique_ptr<store::OutputSink> output)
                                        -> std::unique_ptr<store::OutputSink> {
                                        if (file > 1)
                                            return output;
                                        return std::make_unique<ThenSink>(std::move(output), [&] {
                                            row.change(wrapped.run.dated());
                                        });
                                    });
            FilesRun& run = wrapped.run;
            run.run(inboxThenSent());
            EXPECT_EQ(run.result.counts.filesWritten, 1u);
            EXPECT_EQ(run.sink.trace.back(), "done");
            if (row.destination) {
                EXPECT_EQ(run.result.outcome, SaveOutcome::Failed);
                EXPECT_EQ(run.result.failure, SaveFailure::OutputFile);
                // The folder being made, and the system's words.
                EXPECT_EQ(run.result.failedFile, run.dated() / "Top of Personal Folders" / "Sent");
                EXPECT_EQ(run.result.reason.find(kDated), std::string::npos) << run.result.reason;
                EXPECT_EQ(run.result.counts.notWritten, 0u) << "the destination failed, not a mail";
                EXPECT_EQ(wrapped.files, 1) << "no file is tried after the failure";
            } else {
                EXPECT_EQ(run.result.outcome, SaveOutcome::CompletedWithItemsNotWritten);
                EXPECT_EQ(run.result.counts.notWritten, 2u);
                EXPECT_EQ(run.result.folderFailures.size(), 1u);
            }
        }
    }
}

// Pushes 2 GB through the writer: too slow for the sanitizer build, which runs the test above.
#if !VELMARQ_ASAN
TEST(SaveOutputFailure, TheAnsiLimitIsNamed) {
    TempDir dir;
    FailedSave run;
    SaveJob job;
    job.outputPath = dir.path() / "Big.pst";
    job.unicodeOutput = false;
    job.sessionOptions.cryptMethod = pst::NDB_CRYPT_NONE;
    bool wrapped = false;
    std::uint64_t end = 0;
    job.sessionOptions.wrapOutput = [&](std::unique_ptr<store::OutputSink> file) {
        wrapped = true;
        return std::make_unique<CountingSink>(std::move(file), end);
    };
    // 42 attachments of 50 MB cross the layout's 2 GB.
    runSave(run, MailsWithAttachments(42, 50u << 20), job);
    EXPECT_EQ(run.result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(run.result.failure, SaveFailure::AnsiSizeLimit);
    EXPECT_NE(run.result.reason.find("2 GB"), std::string::npos) << run.result.reason;
    ASSERT_TRUE(wrapped);
    EXPECT_GT(end, std::uint64_t{1} << 30);
    EXPECT_LE(end, std::uint64_t{2} << 30);
    EXPECT_GT(run.result.counts.written(), 30u);
    EXPECT_EQ(run.sink.trace.back(), "done");
    EXPECT_TRUE(dir.entries().empty());
}
#endif

}  // namespace
}  // namespace velmarq::engine::test
