// A source whose reads fail partway through a job (a failing disk, a lost network mount), or
// that another program shortens, is not damage: the load and every save end as failed with the
// system's cause, and every item a save did not write is counted. The source's damage itself
// keeps being recovered around, but an item that lost properties to it is written in part.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/item_handle.h"
#include "pst/core/endian.h"
#include "pst/item/item_kind.h"
#include "pst/ndb/crc.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/layout.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/files/fake_pdf_document.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/source_faults.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::SourceFault;
using velmarq::test::SourceFaultScope;

constexpr const char* kFixture = "unicode/aspose-source-all-kinds.pst";

constexpr struct {
    const char* name;
    SourceFault fault;
} kFaults[] = {{"read error", SourceFault::ReadError}, {"shrunk", SourceFault::Shrink}};

struct Loaded {
    TreeLoadOutcome outcome = TreeLoadOutcome::Completed;
    std::size_t items = 0;
    std::string readFailure;
    bool jobDone = false;
    std::uint64_t reads = 0;
};

Loaded Load(ScannedPst& source, SourceFault fault, std::uint64_t goodReads, unsigned workers) {
    const SourceFaultScope faults(fault, goodReads);
    RecordingSink sink;
    JobControl control;
    Loaded out;
    out.outcome = source.load(sink, control, workers);
    out.items = sink.items.size();
    out.readFailure = control.sourceReadFailure;
    out.jobDone = !sink.trace.empty() && sink.trace.back() == "done";
    out.reads = faults.reads();
    return out;
}

// Without decode workers the reads come in one order, so a failure halfway through them cuts the
// listing short; with workers, the reads past halfway may all be of nodes decoded ahead that
// list nothing, and the load ends failed all the same.
TEST(SourceReadFaults, LoadEndsAsReadFailed) {
    for (const bool advance : {false, true}) {
        ScannedPst source(velmarq::test::fixturePath(kFixture), pst::Layout::unicode(), advance);
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
        for (const unsigned workers : {1u, 0u}) {
            const Loaded healthy =
                Load(source, SourceFault::ReadError, velmarq::test::kNeverFails, workers);
            ASSERT_EQ(healthy.outcome, TreeLoadOutcome::Completed);
            ASSERT_GT(healthy.items, 4u);
            for (const auto& f : kFaults) {
                for (const std::uint64_t goodReads : {std::uint64_t{0}, healthy.reads / 2}) {
                    SCOPED_TRACE(std::string(f.name) + " after " + std::to_string(goodReads) +
                                 " reads" + (advance ? ", Advance Scan" : ", normal scan") +
                                 (workers == 1 ? ", no workers" : ", workers"));
                    const Loaded loaded = Load(source, f.fault, goodReads, workers);
                    EXPECT_EQ(loaded.outcome, TreeLoadOutcome::ReadFailed);
                    EXPECT_EQ(loaded.readFailure, velmarq::test::SourceFaultText(f.fault));
                    if (workers == 1 || goodReads == 0)
                        EXPECT_LT(loaded.items, healthy.items);
                    else
                        EXPECT_LE(loaded.items, healthy.items);
                    EXPECT_TRUE(loaded.jobDone) << "the window is told the job ended";
                }
            }
        }
    }
}

constexpr struct {
    const char* name;
    SaveFormat format;
} kFormats[] = {
    {"PST", SAVE_ALL_PST}, {"MSG", SAVE_ALL_MSG},   {"EML", SAVE_ALL_EML},
    {"RTF", SAVE_ALL_RTF}, {"HTML", SAVE_ALL_HTML}, {"PDF", SAVE_ALL_PDF},
};

struct Saved {
    SaveJobResult result;
    std::uint64_t reads = 0;
    std::uint64_t accounted() const {
        return result.counts.written() + result.counts.writtenInPart + result.counts.notWritten;
    }
};

Saved Save(ScannedPst& source, SaveFormat format, const std::filesystem::path& dest,
           SourceFault fault, std::uint64_t goodReads) {
    const SourceFaultScope faults(fault, goodReads);
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = source.path();
    job.format = format;
    job.outputPath = dest / "mailbox Repaired.pst";
    job.startTime = {7, 3, 2024, 9, 5, 3};
    job.makePdfDocument = fakePdfFactory();
    Saved out;
    out.result = source.save(sink, job, control);
    out.reads = faults.reads();
    return out;
}

TEST(SourceReadFaults, EverySaveFailsAndCountsWhatItDidNotWrite) {
    for (const bool advance : {false, true}) {
        ScannedPst source(velmarq::test::fixturePath(kFixture), pst::Layout::unicode(), advance);
        ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
        for (const auto& format : kFormats) {
            velmarq::test::TempDir healthyDest;
            const Saved healthy = Save(source, format.format, healthyDest.path(),
                                       SourceFault::ReadError, velmarq::test::kNeverFails);
            ASSERT_EQ(healthy.result.outcome, SaveOutcome::Completed) << format.name;
            ASSERT_GT(healthy.result.counts.written(), 2u) << format.name;
            for (const auto& f : kFaults) {
                SCOPED_TRACE(std::string(format.name) + ", " + f.name +
                             (advance ? ", Advance Scan" : ", normal scan"));
                velmarq::test::TempDir dest;
                const Saved saved =
                    Save(source, format.format, dest.path(), f.fault, healthy.reads / 2);
                const SaveJobResult& r = saved.result;
                EXPECT_EQ(r.outcome, SaveOutcome::Failed);
                EXPECT_EQ(r.failure, SaveFailure::SourceRead);
                EXPECT_EQ(r.reason, velmarq::test::SourceFaultText(f.fault));
                EXPECT_GT(r.counts.notRead, 0u);
                EXPECT_GE(r.counts.notWritten, r.counts.notRead);
                EXPECT_LT(r.counts.written(), healthy.result.counts.written());
                // Nothing the healthy save wrote goes missing from the counts.
                EXPECT_GE(saved.accounted(), healthy.accounted());
                if (format.format == SAVE_ALL_PST) {
                    EXPECT_FALSE(std::filesystem::exists(r.pstPath)) << r.pstPath;
                }
            }
        }
    }
}

// The first record of type PT_SYSTIME of the property context in the block at `ib` (its data, cb
// bytes, encoded as the file says) made to name a heap item the heap does not hold; the block's
// CRC made right again, so that only the value is lost. False when the context is not laid out
// as a single-page heap with a one-level property tree holding such a record.
bool LoseATimeValue(std::vector<std::uint8_t>& file, const pst::BlockRef& block,
                    pst::CryptMethod crypt) {
    if (block.ib + block.cb > file.size())
        return false;
    std::vector<std::uint8_t> data(file.begin() + static_cast<std::ptrdiff_t>(block.ib),
                                   file.begin() + static_cast<std::ptrdiff_t>(block.ib + block.cb));
    pst::DecodePstBlock(data, crypt, block.bid);
    const auto u16 = [&](std::size_t at) {
        return pst::readLeAt<std::uint16_t>(data, at).value_or(0);
    };
    const auto u32 = [&](std::size_t at) {
        return pst::readLeAt<std::uint32_t>(data, at).value_or(0);
    };
    if (data.size() < 12 || data[2] != 0xEC || data[3] != 0xBC)
        return false;
    const std::size_t map = u16(0);
    if (map + 4 > data.size())
        return false;
    const std::uint16_t allocations = u16(map);
    const auto item = [&](std::uint32_t hid) -> std::pair<std::size_t, std::size_t> {
        const std::uint32_t index = (hid >> 5) & 0x7FF;
        if ((hid & 0x1F) != 0 || (hid >> 16) != 0 || index == 0 || index > allocations ||
            map + 4 + 2 * (index + 1) > data.size())
            return {0, 0};
        return {u16(map + 4 + 2 * (index - 1)), u16(map + 4 + 2 * index)};
    };
    const auto [headerFrom, headerTo] = item(u32(4));
    if (headerTo < headerFrom + 8 || headerTo > data.size())
        return false;
    if (headerTo < headerFrom + 8 || headerTo > data.size() || data[headerFrom] != 0xB5 ||
        data[headerFrom + 3] != 0)
        return false;
    const auto [from, to] = item(u32(headerFrom + 4));
    for (std::size_t at = from; at + 8 <= to && to <= data.size(); at += 8) {
        if (u16(at + 2) != 0x0040)
            continue;
        const std::uint32_t missing = static_cast<std::uint32_t>(allocations + 5) << 5;
        std::memcpy(data.data() + at + 4, &missing, 4);  // little-endian hosts only
        pst::EncodePstBlock(data, crypt, block.bid);
        std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(block.ib));
        // Unicode trailer: cb, wSig, dwCRC, bid at the end of the 64-byte aligned slot.
        const std::uint64_t trailer = block.ib + (block.cb + 16 + 63) / 64 * 64 - 16;
        const std::uint32_t crc = pst::ComputePstCrc(data);
        std::memcpy(file.data() + trailer + 4, &crc, 4);
        return true;
    }
    return false;
}

// Each item of the save by node id, with what the save did with it.
std::map<std::uint64_t, ItemSaveResult> SaveByNode(ScannedPst& source,
                                                   const std::filesystem::path& output,
                                                   SaveJobResult& result) {
    RecordingSink sink;
    JobControl control;
    SaveJob job;
    job.sourcePath = source.path();
    job.outputPath = output;
    job.startTime = {7, 3, 2024, 9, 5, 3};
    result = source.save(sink, job, control);
    std::map<std::uint64_t, ItemSaveResult> out;
    for (const ItemDoneRecord& item : sink.items)
        if (const pst::NodeRecord* node = ResolveItemHandle(source.index(), item.item);
            node && item.save)
            out[node->nid] = *item.save;
    return out;
}

TEST(SourceReadFaults, AnItemThatLostAValueIsWrittenInPart) {
    const std::string fixture = "unicode/iped-test_sample.pst";
    ScannedPst healthy(velmarq::test::fixturePath(fixture), pst::Layout::unicode(), false);
    ASSERT_EQ(healthy.scan(), platform::ScanOutcome::Ok);
    RecordingSink listed;
    JobControl control;
    ASSERT_EQ(healthy.load(listed, control), TreeLoadOutcome::Completed);

    std::vector<std::uint8_t> file = velmarq::test::readFixture(fixture);
    std::uint64_t damagedNid = 0;
    for (const ItemDoneRecord& item : listed.items) {
        if (item.kind != pst::ITEM_KIND_APPOINTMENT)
            continue;
        const pst::NodeRecord* node = ResolveItemHandle(healthy.index(), item.item);
        if (node && node->dataBlock != pst::kNoBlock &&
            LoseATimeValue(file, healthy.index().block(node->dataBlock),
                           healthy.index().cryptMethod())) {
            damagedNid = node->nid;
            break;
        }
    }
    ASSERT_NE(damagedNid, 0u) << "no appointment to damage";

    velmarq::test::TempDir dir;
    SaveJobResult before;
    const auto healthySaved = SaveByNode(healthy, dir.path() / "healthy.pst", before);
    ASSERT_EQ(healthySaved.at(damagedNid).status, ItemSaveStatus::Written);

    ScannedPst damaged(dir.write("damaged.pst", file), pst::Layout::unicode(), false);
    ASSERT_EQ(damaged.scan(), platform::ScanOutcome::Ok);
    SaveJobResult after;
    const auto damagedSaved = SaveByNode(damaged, dir.path() / "damaged-saved.pst", after);
    // The save goes on, and is not told as a whole one.
    EXPECT_EQ(after.outcome, SaveOutcome::CompletedWithItemsNotWritten);
    EXPECT_EQ(after.counts.writtenInPart, before.counts.writtenInPart + 1);
    ASSERT_EQ(damagedSaved.size(), healthySaved.size());
    for (const auto& [nid, save] : damagedSaved) {
        if (nid != damagedNid) {
            EXPECT_EQ(save.status, healthySaved.at(nid).status) << nid;
            continue;
        }
        EXPECT_EQ(save.status, ItemSaveStatus::WrittenInPart);
        EXPECT_EQ(save.leftOut,
                  std::vector<std::string>{"properties: some could not be read from the source"});
    }
}

}  // namespace
}  // namespace velmarq::engine::test
