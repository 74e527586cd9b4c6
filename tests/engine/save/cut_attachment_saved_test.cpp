// An attachment's data tree as the normal scan finds it: every data block is found, one whose
// signature happens to be 0 too, and the attachment is saved whole; with a block lost, what was
// read is saved and the item is reported as written in part, never as written whole. Both the
// in-memory read and the read block by block into a file of its own (content past the decode
// budget) are checked.
#include <gtest/gtest.h>

#include <algorithm>

#include "pst/core/endian.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/xblock.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/saved_file_readers.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

const pst::Layout& kLayout = pst::Layout::unicode();
// Enough content for some 25 data blocks under one XBLOCK.
constexpr std::size_t kContentSize = 200'000;
// The decode budget that sends the content through a file of its own.
constexpr std::uint64_t kSmallBudget = 64 * 1024;

struct Source {
    velmarq::test::TempDir dir;
    std::vector<std::uint8_t> content = velmarq::test::noise(kContentSize, 11);
    fs::path pst = dir.path() / "source.pst";
};

void Build(Source& source) {
    SaveMailWithAttachment(source.pst, "cut", "large.bin", source.content);
}

// The attachment's data blocks in order, as the scan of the intact file placed them.
std::vector<pst::BlockRef> ContentLeaves(const Source& source) {
    ScannedPst scanned(source.pst, kLayout, false);
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    const std::vector<std::uint8_t> bytes = velmarq::test::readFile(source.pst);
    const pst::PstIndex& index = scanned.index();
    for (std::size_t h = 0; h < index.blocks().size(); ++h) {
        const pst::BlockRef& ref = index.blocks()[static_cast<pst::BlockHandle>(h)];
        if ((ref.bid & 2) == 0 || ref.ib + ref.cb > bytes.size())
            continue;
        auto tree = pst::parseXBlock(kLayout, std::span(bytes).subspan(ref.ib, ref.cb));
        if (!tree || tree->cLevel != pst::kXBlockLevel || tree->lcbTotal != kContentSize)
            continue;
        std::vector<pst::BlockRef> leaves;
        for (std::uint64_t child : tree->children)
            leaves.push_back(index.block(index.findBlock(child)));
        return leaves;
    }
    ADD_FAILURE() << "no XBLOCK holds the attachment";
    return {};
}

std::size_t TrailerAt(const pst::BlockRef& block) {
    return static_cast<std::size_t>(block.ib + kLayout.blockSpan(block.cb) - kLayout.trailer.size);
}

// Moves the block past the end of the file, to a place where its signature is 0, and clears
// its old place. Returns the new place.
std::uint64_t MoveToZeroSignature(std::vector<std::uint8_t>& bytes, const pst::BlockRef& block) {
    const std::uint64_t span = kLayout.blockSpan(block.cb);
    std::uint64_t at = (bytes.size() + 63) / 64 * 64;
    while (pst::ComputeSig(at, block.bid) != 0)
        at += 64;  // found within 4 MB: the signature's halves line up once per 64 windows
    bytes.resize(at + span, 0);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(block.ib), span,
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
    pst::storeLe<std::uint16_t>(bytes, at + span - kLayout.trailer.size + kLayout.trailer.wSig, 0);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(block.ib), span, std::uint8_t{0});
    return at;
}

SaveJobResult SaveAsPst(const fs::path& source, const fs::path& output, std::uint64_t budget) {
    ScannedPst scanned(source, kLayout, false);
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = source.string();
    job.format = SAVE_ALL_PST;
    job.outputPath = output;
    job.startTime = {7, 3, 2024, 9, 5, 3};
    if (budget != 0)
        job.maxBytesPerNode = budget;
    return scanned.save(sink, job, control);
}

// The content of the one attachment of the one item the saved file holds.
std::vector<std::uint8_t> SavedContent(const fs::path& saved) {
    const SavedFileReading reading = ReadSavedFile(saved, kLayout, false);
    EXPECT_TRUE(reading.scanned);
    if (reading.items.size() != 1 || reading.items[0].item.pAttachments.size() != 1 ||
        !reading.items[0].item.pAttachments[0].pbData) {
        ADD_FAILURE() << "the saved file lacks the item or its attachment";
        return {};
    }
    const auto bytes = reading.items[0].item.pAttachments[0].pbData->bytes();
    return {bytes.begin(), bytes.end()};
}

struct BudgetCase {
    const char* what;
    std::uint64_t budget;  // 0: the save's default
};
constexpr BudgetCase kBudgets[] = {{"read whole", 0}, {"read into a file", kSmallBudget}};

TEST(CutAttachmentSaved, BlockWithZeroSignatureIsFoundAndSavedWhole) {
    Source source;
    Build(source);
    const std::vector<pst::BlockRef> leaves = ContentLeaves(source);
    ASSERT_GE(leaves.size(), 20u);
    const pst::BlockRef moved = leaves[leaves.size() / 2];
    std::vector<std::uint8_t> bytes = velmarq::test::readFile(source.pst);
    const std::uint64_t at = MoveToZeroSignature(bytes, moved);
    const fs::path file = source.dir.path() / "zero-signature.pst";
    velmarq::test::writeFile(file, bytes);

    ScannedPst scanned(file, kLayout, false);
    ASSERT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    for (const pst::BlockRef& leaf : leaves) {
        const pst::BlockHandle h = scanned.index().findBlock(leaf.bid);
        ASSERT_NE(h, pst::kNoBlock) << "block " << leaf.bid;
        EXPECT_EQ(scanned.index().block(h).ib, leaf.bid == moved.bid ? at : leaf.ib);
    }

    const std::string digest = velmarq::test::Sha256Hex(source.content);
    for (const BudgetCase& c : kBudgets) {
        SCOPED_TRACE(c.what);
        const fs::path out = source.dir.path() / ("out-" + std::to_string(c.budget));
        fs::create_directories(out);
        const SaveJobResult result = SaveAsPst(file, out / "saved.pst", c.budget);
        ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
        EXPECT_EQ(result.counts.writtenInPart, 0u);
        EXPECT_EQ(velmarq::test::Sha256Hex(SavedContent(result.pstPath)), digest);
    }
}

TEST(CutAttachmentSaved, LostBlockMakesTheItemWrittenInPart) {
    Source source;
    Build(source);
    const std::vector<pst::BlockRef> leaves = ContentLeaves(source);
    ASSERT_GE(leaves.size(), 20u);
    const std::size_t lost = leaves.size() / 2;
    std::vector<std::uint8_t> bytes = velmarq::test::readFile(source.pst);
    const std::size_t trailer = TrailerAt(leaves[lost]);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(trailer), kLayout.trailer.size,
                std::uint8_t{0});
    const fs::path file = source.dir.path() / "lost-block.pst";
    velmarq::test::writeFile(file, bytes);

    const struct {
        BudgetCase budget;
        std::string leftOut;
    } cases[] = {
        {kBudgets[0], "attachment large.bin: only part of it could be read from the source"},
        {kBudgets[1], "attachment large.bin: its content could not be read from the source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget.what);
        const fs::path out = source.dir.path() / ("out-" + std::to_string(c.budget.budget));
        fs::create_directories(out);
        const SaveJobResult result = SaveAsPst(file, out / "saved.pst", c.budget.budget);
        EXPECT_EQ(result.counts.writtenInPart, 1u);
        // A mail that lost part of an attachment is never a whole save.
        EXPECT_EQ(result.outcome, SaveOutcome::CompletedWithItemsNotWritten);
        ASSERT_EQ(result.items.size(), 1u);
        EXPECT_EQ(result.items[0].result.status, ItemSaveStatus::WrittenInPart);
        EXPECT_EQ(result.items[0].result.leftOut, std::vector<std::string>{c.leftOut});
        // What is kept is the content's own start, never other bytes.
        const SavedFileReading reading = ReadSavedFile(result.pstPath, kLayout, false);
        ASSERT_EQ(reading.items.size(), 1u);
        const auto& attachments = reading.items[0].item.pAttachments;
        if (c.budget.budget == 0) {
            ASSERT_EQ(attachments.size(), 1u);
            ASSERT_TRUE(attachments[0].pbData);
            const auto kept = attachments[0].pbData->bytes();
            std::size_t expected = 0;
            for (std::size_t i = 0; i < lost; ++i)
                expected += leaves[i].cb;
            ASSERT_EQ(kept.size(), expected);
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), source.content.begin()));
        } else {
            EXPECT_TRUE(attachments.empty());
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
