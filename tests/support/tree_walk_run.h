// Runs the "Advance Scan" on a file for a test, and states what an index holds in a form tests
// compare: block ids in list order, and one fact per node record.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "platform/scan_services.h"
#include "pst/index/tree_index.h"
#include "pst/ndb/bt_page.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/build_map.h"

namespace velmarq::test {

struct TreeWalkRun {
    explicit TreeWalkRun(const pst::Layout& layout) : index(layout) {}
    pst::PstTreeIndex index;
    pst::TreeWalkReport report;
};

std::unique_ptr<TreeWalkRun> runTreeWalk(const pst::Layout& layout,
                                         const std::filesystem::path& path,
                                         platform::ScanObserver* observer = nullptr,
                                         const platform::StopToken* stop = nullptr);
// Writes the bytes into a temporary folder first.
std::unique_ptr<TreeWalkRun> runTreeWalk(const pst::Layout& layout,
                                         const std::vector<std::uint8_t>& bytes,
                                         platform::ScanObserver* observer = nullptr,
                                         const platform::StopToken* stop = nullptr);

std::vector<std::uint64_t> blockIds(const pst::PstIndex& index);

// One node record: its id, the parent id it carries, its data block's id (0: none) and the id of
// the record it sits below (0: the top level).
struct NodeFact {
    std::uint64_t nid = 0;
    std::uint32_t nidParent = 0;
    std::uint64_t dataBid = 0;
    std::uint64_t parentRecord = 0;
    auto operator<=>(const NodeFact&) const = default;
};

// Every record of the index, sorted.
std::vector<NodeFact> nodeFacts(const pst::PstIndex& index);
// What a walk of a healthy file with these entries (and all their blocks) must give, sorted: each
// record below its parent's, or at the top level when its parent is 0, itself or absent.
std::vector<NodeFact> expectedFacts(const std::vector<pst::NbtEntry>& entries);

// Every record lies in the tree, once, below a parent whose child count is exact; no id twice.
void expectSoundTree(const pst::NodeTree& tree);

// The ids of every block the builder placed, ascending: the order of the block tree's leaves.
std::vector<std::uint64_t> blockIds(const BuildMap& map);
// The keys of the leaf entries below a page (its own when it is a leaf page).
std::set<std::uint64_t> leafKeysBelow(const BuildMap& map, const PlacedPage& page);

struct ExpectedWalk {
    std::vector<std::uint64_t> bids;
    std::vector<NodeFact> nodes;
};
// What a walk of a built file with these node entries must give when the leaf entries of one tree
// with the lost keys are not found: a lost block leaves its node without a block; a lost node
// leaves its children at the top level.
ExpectedWalk expectedWalkWithout(const BuildMap& map, const std::vector<pst::NbtEntry>& nodes,
                                 BTree tree, const std::set<std::uint64_t>& lost);

}  // namespace velmarq::test
