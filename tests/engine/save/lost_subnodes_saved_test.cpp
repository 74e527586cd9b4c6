// A mail whose sub-node tree cannot be read (its block lost, or not a list any more) keeps what
// its own context holds, and each save, through either scan, writes it and reports it as written
// in part with that reason: never counted whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "pst/item/item_kind.h"
#include "pst/ndb/node_id.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

const pst::Layout& kLayout = pst::Layout::unicode();
constexpr const char* kSubnodesLost =
    "sub-nodes: the attachments and values kept in them could not be read from the source";

// The sub-node block of the file's one message, as the scan of the intact file placed it.
pst::BlockRef MessageSubnodeBlock(const fs::path& pst) {
    ScannedPst scanned(pst, kLayout, false);
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    const pst::NodeTree& nodes = scanned.index().nodes();
    for (pst::NodeIndex i = 0; i < nodes.size(); ++i)
        if (pst::nidType(nodes[i].nid) == pst::NidType::NormalMessage &&
            nodes[i].subnodeBlock != pst::kNoBlock)
            return scanned.index().block(nodes[i].subnodeBlock);
    ADD_FAILURE() << "no message with sub-nodes";
    return {};
}

SaveJobResult Save(const fs::path& source, bool advance, SaveFormat format, const fs::path& out) {
    ScannedPst scanned(source, kLayout, advance);
    EXPECT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = source.string();
    job.format = format;
    job.outputPath = out / "saved.pst";
    job.startTime = {7, 3, 2024, 9, 5, 3};
    return scanned.save(sink, job, control);
}

TEST(LostSubnodesSaved, TheMailIsWrittenInPartWithTheReason) {
    velmarq::test::TempDir dir;
    const fs::path source = dir.path() / "source.pst";
    SaveMailWithAttachment(source, "lost sub-nodes", "a.bin", velmarq::test::noise(3000, 5));
    const pst::BlockRef block = MessageSubnodeBlock(source);
    ASSERT_GT(block.cb, 0u);
    const std::vector<std::uint8_t> intact = velmarq::test::readFile(source);

    const struct {
        const char* name;
        std::size_t from, count;  // the bytes cleared
        std::uint8_t value;
        bool normalScan;  // also checked through the normal scan
    } damages[] = {
        // Data and trailer: the file's block tree still lists the block. The normal scan, which
        // finds no such block, cannot tell it from a sub-node block it never found in a sound
        // file (a sample has such nodes), so that case is the "Advance Scan"'s only.
        {"block cleared", static_cast<std::size_t>(block.ib),
         static_cast<std::size_t>(kLayout.blockSpan(block.cb)), 0, false},
        {"not a list", static_cast<std::size_t>(block.ib), 2, 0x7F, true},
    };
    for (const auto& damage : damages)
        for (const bool advance : {false, true})
            for (const SaveFormat format : {SAVE_ALL_PST, SAVE_ALL_EML}) {
                if (!advance && !damage.normalScan)
                    continue;
                SCOPED_TRACE(std::string(damage.name) + (advance ? ", Advance Scan" : "") +
                             (format == SAVE_ALL_PST ? ", PST" : ", EML"));
                std::vector<std::uint8_t> bytes = intact;
                std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(damage.from), damage.count,
                            damage.value);
                const fs::path file = dir.path() / "damaged.pst";
                velmarq::test::writeFile(file, bytes);
                const fs::path out = dir.path() / ("out-" + std::to_string(advance) + "-" +
                                                   std::to_string(format) + damage.name);
                fs::create_directories(out);

                const SaveJobResult result = Save(file, advance, format, out);
                EXPECT_EQ(result.outcome, SaveOutcome::CompletedWithItemsNotWritten)
                    << result.reason;
                EXPECT_EQ(result.counts.writtenInPart, 1u);
                EXPECT_EQ(result.counts.writtenByKind[pst::ITEM_KIND_MAIL], 0u);
                ASSERT_EQ(result.items.size(), 1u);
                EXPECT_EQ(result.items[0].subject, "lost sub-nodes");
                EXPECT_EQ(result.items[0].result.status, ItemSaveStatus::WrittenInPart);
                const auto& leftOut = result.items[0].result.leftOut;
                EXPECT_NE(std::find(leftOut.begin(), leftOut.end(), kSubnodesLost), leftOut.end())
                    << ::testing::PrintToString(leftOut);
            }
}

}  // namespace
}  // namespace velmarq::engine::test
