// The damage the mutation test deals: reproducible from its seed, never growing the file, every
// kind reached; and the note a crash prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/support/crash_note.h"
#include "tests/support/mutation.h"

namespace velmarq::test {
namespace {

// A stand-in for a seed file.
std::vector<std::uint8_t> noise(std::size_t size) {
    SeededRandom random(size);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random.next());
    return bytes;
}

TEST(Mutator, SplitMixIsPinned) {
    // The published first outputs for seed 0: seeds printed by old failures stay valid.
    SeededRandom random(0);
    EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
}

TEST(Mutator, ACaseIsReproducedByItsSeed) {
    const auto original = noise(20000);
    std::set<std::uint64_t> seeds;
    for (std::uint64_t n = 0; n < 50; ++n) {
        const std::uint64_t seed = mutationCaseSeed(1, "unicode/a.pst", n);
        seeds.insert(seed);
        auto first = original;
        auto second = original;
        SeededRandom a(seed), b(seed);
        const auto made = describeMutations(mutateBytes(first, a));
        EXPECT_EQ(made, describeMutations(mutateBytes(second, b))) << n;
        EXPECT_EQ(first, second) << n;
        EXPECT_NE(first, original) << n << ": " << made;
        EXPECT_LE(first.size(), original.size()) << n << ": " << made;
    }
    EXPECT_EQ(seeds.size(), 50u);
    EXPECT_NE(mutationCaseSeed(1, "unicode/a.pst", 0), mutationCaseSeed(1, "unicode/b.pst", 0));
    EXPECT_NE(mutationCaseSeed(1, "unicode/a.pst", 0), mutationCaseSeed(2, "unicode/a.pst", 0));
}

TEST(Mutator, EveryKindOccursAndTinyFilesSurvive) {
    std::set<MutationKind> kinds;
    for (std::uint64_t n = 0; n < 300; ++n) {
        SeededRandom random(n);
        auto bytes = noise(1 + n % 5);  // down to a single byte
        for (const Mutation& m : mutateBytes(bytes, random))
            kinds.insert(m.kind);
    }
    EXPECT_EQ(kinds.size(), 8u);
}

TEST(Mutator, ChangedRangesJoinNearbyBytesAndCountCutBytes) {
    const auto original = noise(10000);
    auto mutated = original;
    mutated[10] ^= 1;
    mutated[50] ^= 1;      // joins the first: less than 64 bytes apart
    mutated[5000] ^= 1;    // a range of its own
    mutated.resize(9000);  // 9000..10000 were cut off
    const auto ranges = changedRanges(original, mutated);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].begin, 10u);
    EXPECT_EQ(ranges[0].end, 51u);
    EXPECT_EQ(ranges[1].begin, 5000u);
    EXPECT_EQ(ranges[1].end, 5001u);
    EXPECT_EQ(ranges[2].begin, 9000u);
    EXPECT_EQ(ranges[2].end, 10000u);
    EXPECT_TRUE(changedRanges(original, original).empty());
}

std::vector<std::uint64_t> windows(const ProbeInput& input, std::uint64_t first,
                                   std::uint64_t window) {
    std::vector<std::uint64_t> out;
    forEachWindow(input, first, 16, window, [&](std::uint64_t at) { out.push_back(at); });
    return out;
}

TEST(Mutator, OnlyWindowsReachingAChangeAreVisited) {
    const auto bytes = noise(200);
    const ProbeInput whole{bytes, "", std::nullopt};
    EXPECT_EQ(windows(whole, 4, 12).size(), 13u) << "4, 20, ... 196";
    const ProbeInput unchanged{bytes, "", std::vector<ByteRange>{}};
    EXPECT_TRUE(windows(unchanged, 4, 12).empty());

    const ProbeInput one{bytes, "", std::vector<ByteRange>{{100, 101}}};
    EXPECT_EQ(windows(one, 4, 12), (std::vector<std::uint64_t>{100}));
    EXPECT_EQ(windows(one, 8, 24), (std::vector<std::uint64_t>{88}));
    // Ranges whose windows overlap visit each position once; a range past the end visits the
    // windows the cut reaches.
    const ProbeInput two{bytes, "", std::vector<ByteRange>{{20, 30}, {40, 41}, {195, 300}}};
    EXPECT_EQ(windows(two, 0, 32), (std::vector<std::uint64_t>{0, 16, 32, 176, 192}));
}

TEST(CrashNoteDeathTest, ADyingProcessNamesItsCase) {
    // The sanitizer's memory watch runs a thread: fork only a freshly started child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const CrashNote note("case 7 of unicode/a.pst");
            std::abort();
        },
        "died during case 7 of unicode/a.pst");
}

}  // namespace
}  // namespace velmarq::test
