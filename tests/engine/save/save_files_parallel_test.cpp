// A save as files whose files are written on threads of their own ends where a save on one
// thread ends: at a failure of the destination in one file, or at a stop, every file made past
// that point is taken back, and the reports, counts and files left are those of one thread.
#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "tests/engine/save/files_run.h"
#include "tests/engine/save/inbox_mails.h"
#include "tests/support/failing_sink.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::OutputSink;
using velmarq::test::PstWriteError;

constexpr std::size_t kMails = 12;

// Refuses to publish the file that holds the marker, as a full disk would: whichever thread
// writes it and whenever, it is always the same mail's file that fails.
class FailingOnMarker : public OutputSink {
  public:
    FailingOnMarker(std::unique_ptr<OutputSink> inner, std::string marker)
        : inner_(std::move(inner)), marker_(std::move(marker)) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        seen_.append(bytes.begin(), bytes.end());
        inner_->writeAt(offset, bytes);
    }
    void sync() override { inner_->sync(); }
    void commit() override {
        std::string wide;
        for (const char c : marker_)
            wide += std::string{c, '\0'};
        if (seen_.find(marker_) != std::string::npos || seen_.find(wide) != std::string::npos)
            throw PstWriteError("injected failure", ENOSPC);
        inner_->commit();
    }
    void discard() noexcept override { inner_->discard(); }

  private:
    std::unique_ptr<OutputSink> inner_;
    std::string marker_;
    std::string seen_;
};

enum class End { Whole, DiskFullAtMail3, StopAfterTwo };

struct Ended {
    SaveJobResult result;
    std::vector<std::string> trace;
    std::vector<std::string> listing;
};

Ended saveWith(SaveFormat format, End end, unsigned workers) {
    FilesRun run(format);
    run.workers = workers;
    if (end == End::DiskFullAtMail3)
        run.job.sessionOptions.wrapOutput = [](std::unique_ptr<OutputSink> output) {
            return std::make_unique<FailingOnMarker>(std::move(output), "Mail 3");
        };
    if (end == End::StopAfterTwo)
        run.sink.stopAfterItems(run.control, 2);
    run.run(MailsWithAttachments(kMails, 4096));
    Ended ended{run.result, run.sink.trace, run.listing()};
    // The reason names the file; the destination is a fresh folder each run.
    const std::string dest = run.dest.path().string();
    if (const auto at = ended.result.reason.find(dest); at != std::string::npos)
        ended.result.reason.erase(at, dest.size());
    return ended;
}

std::size_t filesIn(const std::vector<std::string>& listing) {
    std::size_t files = 0;
    for (const std::string& entry : listing)
        files += entry.back() != '/';
    return files;
}

TEST(SaveFilesParallel, EndsWhereOneThreadEnds) {
    struct Row {
        const char* name;
        End end;
        SaveOutcome outcome;
        std::uint64_t files;
    };
    const Row rows[] = {
        {"whole", End::Whole, SaveOutcome::Completed, kMails},
        {"disk full at the fourth mail", End::DiskFullAtMail3, SaveOutcome::Failed, 3},
        {"stopped after the second mail", End::StopAfterTwo, SaveOutcome::Stopped, 2}};
    for (const SaveFormat format : {SAVE_ALL_MSG, SAVE_ALL_EML, SAVE_ALL_RTF, SAVE_ALL_HTML}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(format) + " " + row.name);
            const Ended one = saveWith(format, row.end, 1);
            const Ended eight = saveWith(format, row.end, 8);
            EXPECT_EQ(one.result.outcome, row.outcome);
            EXPECT_EQ(eight.result.outcome, row.outcome);
            EXPECT_EQ(one.result.counts.filesWritten, row.files);
            EXPECT_EQ(eight.result.counts.filesWritten, row.files);
            EXPECT_EQ(filesIn(eight.listing), row.files) << "files past the end are taken back";
            EXPECT_EQ(one.listing, eight.listing);
            EXPECT_EQ(one.trace, eight.trace);
            EXPECT_EQ(one.result.counts.written(), eight.result.counts.written());
            EXPECT_EQ(one.result.reason, eight.result.reason);
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
