// Copies of the sample files with bits flipped at random places (seeded, as the mutation sweep
// places its damage): from every copy, the normal scan lists at least every item the Advance Scan
// lists (kind and subject, counted as multisets), so that damage the file's own trees survive
// never costs the whole-file scan an item.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "tests/engine/load/fixture_load.h"
#include "tests/engine/load/listed_folders.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/mutation.h"
#include "tests/support/mutation_sweep.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::ItemBag;

constexpr std::uint64_t kCasesPerFile = 12;
constexpr std::uint64_t kFlippedBits = 100;

ItemBag listedBy(const std::string& path, const pst::Layout& layout, bool advance) {
    Loaded loaded;
    loadFile(path, layout, advance, loaded, /*decodeWorkers=*/1);
    ItemBag bag;
    for (const auto& [folder, item] : FiledBy(loaded.sink))
        bag.insert(item);
    return bag;
}

std::string describe(const ItemBag& items) {
    std::ostringstream out;
    for (const auto& [kind, subject] : items)
        out << "\n  kind " << kind << " \"" << subject << '"';
    return out.str();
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

        const ItemBag normal = listedBy(path, layout, false);
        const ItemBag advance = listedBy(path, layout, true);
        ItemBag missing;
        std::set_difference(advance.begin(), advance.end(), normal.begin(), normal.end(),
                            std::inserter(missing, missing.end()));
        EXPECT_TRUE(missing.empty())
            << name << " case " << c << " (seed 0x" << std::hex << seed << ", kept as " << path
            << "): the normal scan lists " << std::dec << normal.size()
            << " items, the Advance Scan " << advance.size() << "; missing:" << describe(missing);
        if (!missing.empty())
            dir.keep();
    }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, ScanRecallSweep,
                         ::testing::ValuesIn(velmarq::test::fixturePsts({"ansi", "unicode",
                                                                         "damaged", "flipped"})),
                         testName);

}  // namespace
}  // namespace velmarq::engine::test
