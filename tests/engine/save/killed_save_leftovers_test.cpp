// A save killed while it writes a mail as a file, with a large attachment held in a content file
// of its own: the hidden files it leaves (the mail's temporary file inside its dated folder, the
// content file beside the output) are removed by the next save into the same destination, and
// nothing else there is touched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "store/pst/leftover_files.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kBudget = std::uint64_t{1} << 20;

// Writes what it is given, then kills its process: a save killed in the middle of a file.
class KillingSink : public store::OutputSink {
  public:
    explicit KillingSink(std::unique_ptr<store::OutputSink> inner) : inner_(std::move(inner)) {}
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        inner_->writeAt(offset, bytes);
        inner_->sync();
        ::kill(::getpid(), SIGKILL);
    }
    void sync() override { inner_->sync(); }
    void commit() override { inner_->commit(); }
    void discard() noexcept override { inner_->discard(); }

  private:
    std::unique_ptr<store::OutputSink> inner_;
};

SaveJobResult Save(const fs::path& source, SaveFormat format, const fs::path& destination,
                   SaveStartTime start, const store::OutputWrap& wrap = {}) {
    ScannedPst scanned(source, pst::Layout::unicode(), false);
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = source.string();
    job.format = format;
    job.outputPath = destination / "mailbox Repaired.pst";
    job.startTime = start;
    job.maxBytesPerNode = kBudget;
    job.sessionOptions.wrapOutput = wrap;
    return scanned.save(sink, job, control);
}

// The hidden files of saves under folder, relative to it: temporary files and content files.
std::set<std::string> HiddenSaveFiles(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (store::ParseTemporaryName(name) || name.starts_with(".velmarq-content"))
            found.insert(fs::relative(entry.path(), folder).string());
    }
    return found;
}

TEST(KilledSaveLeftovers, TheNextSaveRemovesAKilledFileSavesHiddenFiles) {
    velmarq::test::TempDir dir;
    const fs::path source = dir.path() / "source.pst";
    SaveMailWithAttachment(source, "large", "large.bin",
                           velmarq::test::noise(3 * kBudget + 12345, 7));
    for (const SaveFormat format : {SAVE_ALL_MSG, SAVE_ALL_EML}) {
        SCOPED_TRACE(format == SAVE_ALL_MSG ? "MSG" : "EML");
        const fs::path destination = dir.path() / (format == SAVE_ALL_MSG ? "msg" : "eml");
        fs::create_directories(destination);
        const SaveStartTime killedAt{7, 3, 2024, 9, 5, 3};
        const pid_t child = ::fork();
        if (child == 0) {
            Save(source, format, destination, killedAt,
                 [](std::unique_ptr<store::OutputSink> inner) {
                     return std::make_unique<KillingSink>(std::move(inner));
                 });
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // What the kill left: the mail's file, not yet under its name, in the dated folder, and
        // the attachment's content beside the output.
        const std::set<std::string> left = HiddenSaveFiles(destination);
        ASSERT_EQ(left.size(), 2u);
        const fs::path dated = destination / "repaired {7_3_2024_9_5_3}";
        bool inDated = false;
        bool content = false;
        for (const std::string& name : left) {
            inDated |= name.starts_with(dated.filename().string() + "/");
            content |= fs::path(name).filename().string().starts_with(".velmarq-content");
        }
        EXPECT_TRUE(inDated);
        EXPECT_TRUE(content);

        // Files that are no dead save's: one of this process, still running, and the user's own.
        const auto self = store::RunningProcess(::getpid());
        ASSERT_TRUE(self);
        std::string live = store::TemporaryNamePattern("x.msg", *self);
        live.replace(live.size() - store::kTemporarySuffixLength - 6, 6, "Ab12Cd");
        velmarq::test::writeFile(dated / live, {1, 2, 3});
        velmarq::test::writeFile(dated / ".notes.part", {1});
        velmarq::test::writeFile(destination / ".velmarq-content-Ab12Cd", {1});

        const SaveJobResult later = Save(source, format, destination, {8, 3, 2024, 9, 5, 3});
        ASSERT_EQ(later.outcome, SaveOutcome::Completed) << later.reason;
        EXPECT_EQ(HiddenSaveFiles(destination),
                  (std::set<std::string>{dated.filename().string() + "/" + live,
                                         ".velmarq-content-Ab12Cd"}));
        EXPECT_TRUE(fs::exists(dated / ".notes.part"));
    }
}

}  // namespace
}  // namespace velmarq::engine::test
