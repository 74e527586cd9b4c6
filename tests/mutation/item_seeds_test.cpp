// The node decoder's small seeds (those of the item fuzz target): each is a file whose items
// decode with what they were given, as is the file the fuzz target makes of its input, which is
// small enough for a fuzzer to run hundreds a second; the mutation sweep damages the seeds as it
// does the sample files.
#include "tests/support/probes/item_seeds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/source_file.h"
#include "pst/detect/format_detection.h"
#include "pst/item/item_dump.h"
#include "pst/item/node_decoder.h"
#include "pst/scan/normal_scan.h"
#include "tests/support/mutation_sweep.h"
#include "tests/support/probes/probes.h"
#include "tests/support/temp_dir.h"

namespace velmarq::test {
namespace {

// What every seed of a content shows once decoded.
const struct {
    const char* content;
    const char* shown;
} kShown[] = {
    {"_mail", "Quarterly figures"},
    {"_contact", "Bob Builder"},
    {"_appointment", "Planning"},
};

// Every item the normal scan finds in the file, dumped.
std::string decodedItems(const std::string& path, std::size_t& nodes) {
    platform::StopToken stop;
    const auto detected = pst::DetectPstFormat(path, stop, nullptr);
    const pst::Layout* layout = pst::Layout::forKind(detected.kind, detected.unicode4kPages);
    EXPECT_NE(layout, nullptr) << "the header tells the layout";
    pst::PstScanIndex index(layout ? *layout : pst::Layout::unicode());
    pst::BuildScanIndex(path, index, stop, nullptr);
    platform::SourceFile file;
    EXPECT_TRUE(file.open(path));
    pst::BlockReader reader(file, index);
    pst::ItemDecodeSettings settings;
    settings.profile = {!index.layout().isAnsi(), false};
    std::string dump;
    const pst::NodeTree& tree = index.nodes();
    nodes = 0;
    for (pst::NodeIndex i = tree.first(); i != pst::kNoNode; i = tree.nextInPreorder(i)) {
        ++nodes;
        if (auto item = pst::DecodeTreeNode(reader, tree[i], settings))
            dump += pst::DumpDecodedItem(*item);
    }
    return dump;
}

TEST(ItemSeeds, SmallFilesWhoseItemsDecode) {
    const auto seeds = SmallItemSeeds();
    EXPECT_GE(seeds.size(), 9u);
    std::set<std::string> names;
    for (const ItemSeed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        EXPECT_TRUE(names.insert(seed.name).second);
        const auto input = ItemFuzzInput(seed);
        EXPECT_LE(input.size(), kItemFuzzMaxLength);
        TempDir dir;
        // The file, and the file the fuzz target makes of the seed's input.
        for (const auto& file : {seed.file, ItemFuzzFile(input)}) {
            std::size_t nodes = 0;
            const std::string dump = decodedItems(dir.write("seed.pst", file).string(), nodes);
            if (seed.name.ends_with("_mailbox")) {
                EXPECT_GE(nodes, 5u) << "store, map, root, folder, message";
                continue;
            }
            EXPECT_EQ(nodes, 1u);
            for (const auto& shown : kShown) {
                if (seed.name.ends_with(shown.content)) {
                    EXPECT_NE(dump.find(shown.shown), std::string::npos) << dump;
                }
            }
        }
    }
}

const MutationTarget kItemTargets[] = {
    {"normal scan and block access", probeNormalScan},
    {"sub-node lists", probeSubnodeLists},
    {"heap parser over node data", probeHeapNodes},
    {"item decoding", probeItemDecoding},
};

class ItemSeedSweep : public ::testing::TestWithParam<ItemSeed> {};

TEST_P(ItemSeedSweep, ParsersHoldTheirInvariants) {
    runMutationSweep(GetParam().name, GetParam().file, kItemTargets, mutationSettings());
}

std::string seedName(const ::testing::TestParamInfo<ItemSeed>& seed) {
    return seed.param.name;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ItemSeedSweep, ::testing::ValuesIn(SmallItemSeeds()), seedName);

}  // namespace
}  // namespace velmarq::test
