// Copies of the sample files with bits flipped at random places (seeded, as the mutation sweep
// places its damage): from every copy, the normal scan lists at least every item the Advance Scan
// lists (items told by their node ids: a damaged copy may decode to another kind or subject in
// one scan than in the other), so that damage the file's own trees survive never costs the
// whole-file scan an item.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/engine/load/fixture_load.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/mutation.h"
#include "tests/support/mutation_sweep.h"
#include "tests/support/reader_items.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

// Listed items by node id, with what the listing said of them.
using Listed = std::map<std::uint64_t, velmarq::test::KindAndSubject>;

constexpr std::uint64_t kCasesPerFile = 40;
constexpr std::uint64_t kFlippedBits = 100;

Listed listedBy(const std::string& path, const pst::Layout& layout, bool advance) {
    Loaded loaded;
    loadFile(path, layout, advance, loaded, /*decodeWorkers=*/1);
    Listed listed;
    for (const ItemDoneRecord& item : loaded.sink.items)
        listed[item.item.nid] = {item.kind, item.subject.value_or("")};
    return listed;
}

class ScanRecallSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(ScanRecallSweep, NormalScanListsWhatTheAdvanceScanLists) {
    const std::string& name = GetParam();
    const std::vector<std::uint8_t> original = velmarq::test::readFixture(name);
    ASSERT_FALSE(original.empty());
    const pst::Layout& layout = LayoutOfFixture(name);
    const velmarq::test::MutationSettings settings = velmarq::test::mutationSettings();
    velmarq::test::TempDir dir;
    for (std::uint64_t c = 0; c < kCasesPerFile; ++c) {
        const std::uint64_t seed = velmarq::test::mutationCaseSeed(settings.baseSeed, name, c);
        velmarq::test::SeededRandom random(seed);
        std::vector<std::uint8_t> bytes = original;
        velmarq::test::flipBits(bytes, random, kFlippedBits);
        const std::string path = dir.write("case" + std::to_string(c) + ".pst", bytes).string();

        const Listed normal = listedBy(path, layout, false);
        const Listed advance = listedBy(path, layout, true);
        std::ostringstream missing;
        for (const auto& [nid, item] : advance)
            if (!normal.contains(nid))
                missing << "\n  node 0x" << std::hex << nid << std::dec << ", kind " << item.first
                        << " \"" << item.second << '"';
        EXPECT_TRUE(missing.str().empty())
            << name << " case " << c << " (seed 0x" << std::hex << seed << ", kept as " << path
            << "): the normal scan lists " << std::dec << normal.size()
            << " items, the Advance Scan " << advance.size() << "; missing:" << missing.str();
        if (!missing.str().empty())
            dir.keep();
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ScanRecallSweep,
                         ::testing::ValuesIn(velmarq::test::fixturePsts({"ansi", "unicode",
                                                                         "damaged", "flipped"})),
                         [](const auto& param) { return velmarq::test::testNameOf(param.param); });

}  // namespace
}  // namespace velmarq::engine::test
