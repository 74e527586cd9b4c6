// Every attachment of the real sample files after a save into a new PST, through both scans, as an
// independent reader sees it: pffexport's attachment files of each item in the saved file are
// those of the same item in the source, byte for byte (equal SHA-256, so equal sizes too). The
// comparison needs no decoder of ours, so a content our reader misreads cannot hide here.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "tests/engine/save/sample_scans.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/reader_details.h"
#include "tests/support/reader_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

using ItemKey = std::pair<std::uint32_t, std::string>;  // kind and subject
using Digests = std::multiset<std::string>;             // one item's attachment files
// The attachments of each item of one kind and subject. A scan may recover an older copy of an
// item beside it, which the save keeps too: copies count once.
using ItemAttachments = std::set<Digests>;

std::map<ItemKey, ItemAttachments> attachmentsByItem(const velmarq::test::ReaderItems& items) {
    std::map<ItemKey, ItemAttachments> out;
    for (const auto& item : items.items)
        out[{item.kind, item.subject}].insert(item.attachmentDigests);
    return out;
}

std::string describe(const ItemKey& key, const ItemAttachments& want, const ItemAttachments& got) {
    std::ostringstream text;
    text << "kind " << key.first << " \"" << key.second << "\"\n";
    const auto list = [&](const char* side, const ItemAttachments& items) {
        for (const Digests& item : items) {
            text << "  " << side << " item with " << item.size() << " attachment file(s)\n";
            for (const auto& d : item)
                text << "    " << d << "\n";
        }
    };
    list("source", want);
    list("saved", got);
    return text.str();
}

class SaveAttachmentsReal : public ::testing::TestWithParam<SampleScan> {};

INSTANTIATE_TEST_SUITE_P(Samples, SaveAttachmentsReal,
                         ::testing::ValuesIn(WithPffexportItems(SampleScans({"ansi", "unicode"}))),
                         SampleScanName);
INSTANTIATE_TEST_SUITE_P(Offline, SaveAttachmentsReal, ::testing::ValuesIn(OfflineSampleScans()),
                         SampleScanName);

TEST_P(SaveAttachmentsReal, EveryAttachmentKeepsEveryByte) {
    const SampleScan& c = GetParam();
    const SampleSavedWhole sample(c);
    ASSERT_EQ(sample.source.scan(), platform::ScanOutcome::Ok);
    ASSERT_EQ(sample.result.outcome, SaveOutcome::Completed) << sample.result.reason;

    const auto before =
        velmarq::test::PffexportItems(sample.sourcePath, sample.dir.path() / "source");
    ASSERT_TRUE(before.succeeded) << "pffexport fails on " << sample.sourcePath;
    const auto after =
        velmarq::test::PffexportItems(sample.result.pstPath, sample.dir.path() / "saved");
    ASSERT_TRUE(after.succeeded) << "pffexport fails on " << sample.result.pstPath;

    const std::map<ItemKey, ItemAttachments> want = attachmentsByItem(before);
    ASSERT_FALSE(want.empty()) << "pffexport lists no item of " << sample.sourcePath;
    const std::map<ItemKey, ItemAttachments> got = attachmentsByItem(after);
    std::size_t compared = 0;
    for (const auto& [key, items] : want) {
        const auto saved = got.find(key);
        const ItemAttachments none;
        const ItemAttachments& savedItems = saved == got.end() ? none : saved->second;
        EXPECT_EQ(items, savedItems) << describe(key, items, savedItems);
        for (const Digests& item : items)
            compared += item.size();
    }
    std::cout << c.fixture << (c.advance ? " (Advance Scan)" : "") << ": " << compared
              << " attachment file(s) compared\n";
}

// The samples the comparisons with pffexport leave out are those, and only those, in which it
// lists no item.
TEST(SampleReaders, OnlyTheSamplesLeftOutListNoItem) {
    std::vector<std::string> samples = velmarq::test::fixturePsts({"ansi", "unicode"});
    for (const SampleScan& offline : OfflineSampleScans())
        samples.push_back(offline.fixture);
    ASSERT_FALSE(samples.empty());
    velmarq::test::TempDir dir;
    int run = 0;
    for (const std::string& sample : samples) {
        SCOPED_TRACE(sample);
        const auto listed = velmarq::test::PffexportItems(velmarq::test::fixturePath(sample),
                                                          dir.path() / std::to_string(++run));
        ASSERT_TRUE(listed.succeeded);
        EXPECT_EQ(listed.items.empty(), PffexportListsNoItem(sample));
    }
}

}  // namespace
}  // namespace velmarq::engine::test
