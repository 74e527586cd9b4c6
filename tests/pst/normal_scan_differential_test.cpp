// The fast scan (large reads, several threads, range CRCs) against the literal one-step-at-a-time
// reference: the same block copies in the same order and the same node tree, on real files and
// on seeded damaged variants of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pst/scan/normal_scan.h"
#include "tests/support/fixtures.h"
#include "tests/support/reference_scan.h"
#include "tests/support/temp_dir.h"

namespace velmarq::pst {
namespace {

using test::RefBlock;
using test::RefNode;

RefBlock refOf(const BlockRef& b) {
    return {b.bid, b.ib, b.cb, b.crcFails, b.sigFails};
}

// The index keeps its blocks in id order: one group per id, the first accepted copy first.
std::vector<std::vector<RefBlock>> groupsOf(const PstScanIndex& index) {
    std::vector<std::vector<RefBlock>> out;
    const BlockTable& table = index.blocks();
    for (BlockHandle h = 0; h < table.size(); ++h) {
        if (table.withId(table[h].bid).front() != h)
            continue;  // not the first of its id
        std::vector<RefBlock> group{refOf(table[h])};
        for (BlockHandle c : index.alternativeCopies(h))
            group.push_back(refOf(table[c]));
        out.push_back(group);
    }
    return out;
}

std::vector<RefNode> treeOf(const PstScanIndex& index) {
    std::vector<RefNode> out;
    const NodeTree& t = index.nodes();
    for (NodeIndex i = t.first(); i != kNoNode; i = t.nextInPreorder(i)) {
        int depth = 0;
        for (NodeIndex p = t[i].pParent; p != kNoNode; p = t[p].pParent)
            ++depth;
        RefNode r{t[i].nid, t[i].nidParent,
                  depth,    t[i].dataBlock != kNoBlock,
                  {},       t[i].subnodeBlock != kNoBlock,
                  {}};
        if (r.hasData)
            r.data = refOf(index.block(t[i].dataBlock));
        if (r.hasSub)
            r.sub = refOf(index.block(t[i].subnodeBlock));
        out.push_back(r);
    }
    return out;
}

// Returns how many block ids have alternative copies, so callers can show the damage mattered.
int expectSameAsReference(const std::string& path, const Layout& layout, const std::string& what) {
    PstScanIndex index(layout);
    platform::StopToken stop;
    // Small segments and several threads, so that merging in file order is exercised.
    const auto report = BuildScanIndex(path, index, stop, nullptr, {4, 64 * 1024});
    const auto ref = test::referenceScan(path, layout);
    EXPECT_NE(report.outcome, platform::ScanOutcome::OpenFailed) << what;
    auto refGroups = ref.blockGroups;
    std::ranges::sort(refGroups, {}, [](const auto& group) { return group.front().bid; });
    EXPECT_EQ(groupsOf(index), refGroups) << what;
    EXPECT_EQ(treeOf(index), ref.tree) << what;
    EXPECT_EQ(index.cryptMethod(), ref.cryptGuess) << what;
    int withCopies = 0;
    for (const auto& g : ref.blockGroups)
        withCopies += g.size() > 1;
    return withCopies;
}

TEST(NormalScanDifferential, RealFiles) {
    for (const auto& name : test::fixturePsts({"ansi", "unicode", "damaged", "flipped"}))
        expectSameAsReference(test::fixturePath(name).string(),
                              name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode(), name);
}

// Damage that makes scans interesting: pages and blocks copied elsewhere (stale copies), ranges
// zeroed or filled with noise, entries shuffled.
TEST(NormalScanDifferential, SeededDamagedVariants) {
    constexpr std::uint64_t kSeed = 0x5CA11ED;
    test::TempDir dir;
    int variant = 0, withCopies = 0;
    for (const auto& name : test::fixturePsts({"ansi", "unicode"})) {
        const auto original = test::readFixture(name);
        const Layout& layout = name.starts_with("ansi/") ? Layout::ansi() : Layout::unicode();
        for (int round = 0; round < 6; ++round, ++variant) {
            std::mt19937_64 rng(kSeed + static_cast<std::uint64_t>(variant));
            auto bytes = original;
            const std::size_t n = bytes.size();
            for (int k = 0; k < 8; ++k) {
                const std::size_t len = 64 + rng() % 4096;
                const std::size_t from = rng() % (n - len), to = (rng() % (n - len)) / 64 * 64;
                switch (rng() % 3) {
                    case 0:  // a stale copy of some stretch, block-aligned
                        std::copy_n(original.begin() + static_cast<std::ptrdiff_t>(from / 64 * 64),
                                    len, bytes.begin() + static_cast<std::ptrdiff_t>(to));
                        break;
                    case 1:
                        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), len, 0);
                        break;
                    default:
                        for (std::size_t i = 0; i < len; ++i)
                            bytes[from + i] = static_cast<std::uint8_t>(rng());
                }
            }
            if (round == 5)
                bytes.resize(n - rng() % (n / 2));  // truncated as well
            const auto path = dir.write("v" + std::to_string(variant) + ".pst", bytes);
            withCopies += expectSameAsReference(
                path.string(), layout,
                name + " variant " + std::to_string(round) + " seed " +
                    std::to_string(kSeed + static_cast<std::uint64_t>(variant)));
        }
    }
    EXPECT_GT(withCopies, 20) << "the variants should hold alternative block copies";
}

}  // namespace
}  // namespace velmarq::pst
