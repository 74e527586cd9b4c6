// An attachment larger than one node's decode budget is read block by block into a file of its
// own and saved whole: into a new PST (read back by our reader), as MSG (olefile) and as EML
// (Python's email package). The budget is set small here; the save's default is the same rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/saved_file_readers.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kBudget = std::uint64_t{1} << 20;

struct LargeSource {
    velmarq::test::TempDir dir;
    std::vector<std::uint8_t> content = velmarq::test::noise(3 * kBudget + 12345, 7);
    fs::path pst = dir.path() / "source.pst";
};

void Build(LargeSource& source) {
    SaveMailWithAttachment(source.pst, "large", "large.bin", source.content);
}

SaveJobResult SaveWithSmallBudget(const LargeSource& source, SaveFormat format,
                                  const fs::path& output) {
    ScannedPst scanned(source.pst, pst::Layout::unicode(), false);
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = source.pst.string();
    job.format = format;
    job.outputPath = output;
    job.startTime = {7, 3, 2024, 9, 5, 3};
    job.maxBytesPerNode = kBudget;
    return scanned.save(sink, job, control);
}

std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            out.push_back(entry.path());
    return out;
}

// Nothing of the content's temporary file stays beside the output.
void ExpectNoContentFileLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".velmarq-content"))
            << entry.path();
}

TEST(LargeAttachmentSaved, IntoAPstWhole) {
    LargeSource source;
    Build(source);
    const fs::path out = source.dir.path() / "out";
    fs::create_directories(out);
    const SaveJobResult result = SaveWithSmallBudget(source, SAVE_ALL_PST, out / "saved.pst");
    ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
    EXPECT_EQ(result.counts.writtenInPart, 0u);
    ExpectNoContentFileLeft(out);

    const SavedFileReading reading = ReadSavedFile(result.pstPath, pst::Layout::unicode(), false);
    ASSERT_TRUE(reading.scanned);
    ASSERT_EQ(reading.items.size(), 1u);
    const pst::DecodedItem& back = reading.items[0].item;
    ASSERT_EQ(back.pAttachments.size(), 1u);
    ASSERT_TRUE(back.pAttachments[0].pbData);
    EXPECT_EQ(velmarq::test::Sha256Hex(back.pAttachments[0].pbData->bytes()),
              velmarq::test::Sha256Hex(source.content));
}

TEST(LargeAttachmentSaved, AsMsgAndEmlWhole) {
    LargeSource source;
    Build(source);
    const std::string digest = velmarq::test::Sha256Hex(source.content);
    for (const auto& [format, extension] : {std::pair{SAVE_ALL_MSG, std::string(".msg")},
                                            std::pair{SAVE_ALL_EML, std::string(".eml")}}) {
        SCOPED_TRACE(extension);
        const fs::path out = source.dir.path() / ("out" + extension);
        fs::create_directories(out);
        const SaveJobResult result = SaveWithSmallBudget(source, format, out / "saved");
        ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
        EXPECT_EQ(result.counts.writtenInPart, 0u);
        ExpectNoContentFileLeft(out);
        const std::vector<fs::path> files = FilesEndingIn(result.repairedFolder, extension);
        ASSERT_EQ(files.size(), 1u);
        if (format == SAVE_ALL_MSG) {
            const std::vector<MsgListing> listings = ListMsgFiles(files, out / "olefile");
            ASSERT_EQ(listings.size(), 1u);
            ASSERT_EQ(listings[0].error, "");
            const std::string stream = "__attach_version1.0_#00000000/__substg1.0_37010102";
            ASSERT_TRUE(listings[0].streams.count(stream));
            EXPECT_EQ(listings[0].streams.at(stream), digest);
        } else {
            const std::vector<EmlFacts> facts = ReadEmlFiles(files, out / "email");
            ASSERT_EQ(facts.size(), 1u);
            ASSERT_EQ(facts[0].error, "");
            EXPECT_EQ(facts[0].values("m.2", "sha256"), std::vector<std::string>{digest});
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
