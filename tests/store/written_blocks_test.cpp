// The writer's list of stored blocks: each entry read back whole from its place, ids implied by
// it, across the chunks the list grows by.
#include "store/pst/written_blocks.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

pst::BbtEntry entryFor(std::size_t i) {
    const std::uint64_t bid = 4 + 4 * i;
    const bool internal = i % 3 == 0;
    return {internal ? bid | 2 : bid, 0x4400 + 64 * i + (std::uint64_t{i % 7} << 33),
            static_cast<std::uint16_t>(i % 8177), static_cast<std::uint16_t>(1 + i % 5),
            static_cast<std::uint16_t>(i % 11)};
}

TEST(WrittenBlocks, EntriesComeBackWholeAcrossChunks) {
    WrittenBlocks blocks;
    constexpr std::size_t kCount = 3 * 4096 + 5;
    for (std::size_t i = 0; i < kCount; ++i)
        blocks.add(entryFor(i));
    ASSERT_EQ(blocks.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        const pst::BbtEntry want = entryFor(i), got = blocks[i];
        ASSERT_EQ(std::tie(got.bid, got.ib, got.cb, got.cRef, got.cbInflated),
                  std::tie(want.bid, want.ib, want.cb, want.cRef, want.cbInflated))
            << i;
    }
    ++*blocks.refCountOf(entryFor(4097).bid);
    EXPECT_EQ(blocks[4097].cRef, entryFor(4097).cRef + 1);
}

TEST(WrittenBlocks, OnlyTheIdsHandedOutHaveCounts) {
    WrittenBlocks blocks;
    blocks.add({6, 0x4400, 10, 1, 0});  // internal
    blocks.add({8, 0x4440, 10, 1, 0});  // data
    EXPECT_NE(blocks.refCountOf(6), nullptr);
    EXPECT_NE(blocks.refCountOf(8), nullptr);
    for (const std::uint64_t bid : {0ull, 2ull, 4ull, 7ull, 9ull, 10ull, 12ull, ~0ull - 1})
        EXPECT_EQ(blocks.refCountOf(bid), nullptr) << bid;
    // Ids come one after another.
    EXPECT_THROW(blocks.add({16, 0x4480, 10, 1, 0}), std::invalid_argument);
    EXPECT_THROW(blocks.add({13, 0x4480, 10, 1, 0}), std::invalid_argument);
    blocks.add({14, 0x4480, 10, 1, 0});
    EXPECT_EQ(blocks.size(), 3u);
}

// Older chunks wait in a scratch file: every entry and every count changed before or after its
// chunk went there comes back as a list kept in memory gives it, and the folder stays empty.
TEST(WrittenBlocks, ChunksPutAsideComeBackWithTheirCountsChanged) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::filesystem::path folder;
        std::uint64_t fileLimit;
        std::size_t inMemoryAtTheEnd;
    };
    const Case cases[] = {
        {"a scratch file", dir.path(), 0, 1},
        {"a folder that takes no file", dir.path() / "missing", 0, 7},
        {"a scratch file that fills up after two chunks", dir.path(), 2 * 4096 * 16 + 100, 5},
    };
    constexpr std::size_t kCount = 6 * 4096 + 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenBlocks blocks;
        blocks.spillTo(c.folder, 1);
        std::optional<velmarq::test::FileSizeLimit> limit;
        if (c.fileLimit != 0)
            limit.emplace(c.fileLimit);
        std::map<std::size_t, int> added;  // place -> counts added
        const auto addReference = [&](std::size_t i) {
            std::uint16_t* count = blocks.refCountOf(entryFor(i).bid);
            ASSERT_NE(count, nullptr) << i;
            ++*count;
            ++added[i];
        };
        for (std::size_t i = 0; i < kCount; ++i) {
            blocks.add(entryFor(i));
            addReference(i);        // at once, as a node names its block
            if (i % 1000 == 999) {  // later, in chunks put aside meanwhile, some twice
                addReference(i / 3);
                addReference(i / 3);
                addReference(i - 900);
            }
        }
        EXPECT_EQ(blocks.chunksInMemory(), c.inMemoryAtTheEnd);
        // A wrong kind of id finds nothing, in the file as in memory.
        EXPECT_EQ(blocks.refCountOf(entryFor(3).bid ^ 2), nullptr);
        EXPECT_EQ(blocks.refCountOf(entryFor(kCount - 3).bid ^ 2), nullptr);
        for (std::size_t i = 0; i < kCount; ++i) {
            const pst::BbtEntry want = entryFor(i), got = blocks[i];
            const auto cRef = static_cast<std::uint16_t>(want.cRef + added[i]);
            ASSERT_EQ(std::tie(got.bid, got.ib, got.cb, got.cRef, got.cbInflated),
                      std::tie(want.bid, want.ib, want.cb, cRef, want.cbInflated))
                << i;
            ASSERT_EQ(*std::as_const(blocks).refCountOf(want.bid), cRef) << i;
        }
    }
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace velmarq::store
