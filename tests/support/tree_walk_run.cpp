#include "tests/support/tree_walk_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "tests/support/probes/node_tree_check.h"
#include "tests/support/temp_dir.h"

namespace velmarq::test {

std::unique_ptr<TreeWalkRun> runTreeWalk(const pst::Layout& layout,
                                         const std::filesystem::path& path,
                                         platform::ScanObserver* observer,
                                         const platform::StopToken* stop) {
    auto run = std::make_unique<TreeWalkRun>(layout);
    const platform::StopToken never;
    run->report = pst::BuildTreeIndex(path.string(), run->index, stop ? *stop : never, observer);
    return run;
}

std::unique_ptr<TreeWalkRun> runTreeWalk(const pst::Layout& layout,
                                         const std::vector<std::uint8_t>& bytes,
                                         platform::ScanObserver* observer,
                                         const platform::StopToken* stop) {
    TempDir dir;
    return runTreeWalk(layout, dir.write("walked.pst", bytes), observer, stop);
}

std::vector<std::uint64_t> blockIds(const pst::PstIndex& index) {
    std::vector<std::uint64_t> out;
    for (pst::BlockHandle h = 0; h < index.blocks().size(); ++h)
        out.push_back(index.block(h).bid);
    return out;
}

std::vector<NodeFact> nodeFacts(const pst::PstIndex& index) {
    const pst::NodeTree& t = index.nodes();
    std::vector<NodeFact> out;
    for (pst::NodeIndex i = 0; i < t.size(); ++i) {
        const pst::NodeRecord& r = t[i];
        out.push_back({r.nid, r.nidParent,
                       r.dataBlock == pst::kNoBlock ? 0 : index.block(r.dataBlock).bid,
                       r.pParent == pst::kNoNode ? 0 : t[r.pParent].nid});
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<NodeFact> expectedFacts(const std::vector<pst::NbtEntry>& entries) {
    std::unordered_set<std::uint64_t> present;
    for (const auto& e : entries)
        present.insert(e.nid);
    std::vector<NodeFact> out;
    for (const auto& e : entries) {
        const bool below =
            e.nidParent != 0 && e.nidParent != e.nid && present.contains(e.nidParent);
        out.push_back({e.nid, e.nidParent, e.bidData, below ? e.nidParent : 0});
    }
    std::sort(out.begin(), out.end());
    return out;
}

void expectSoundTree(const pst::NodeTree& tree) {
    const auto shape = checkNodeTree(tree);
    EXPECT_EQ(shape.problem, "");
    EXPECT_EQ(shape.linked, tree.size()) << "every record lies in the tree";
    EXPECT_EQ(shape.duplicateNids, 0u);
}

std::vector<std::uint64_t> blockIds(const BuildMap& map) {
    std::vector<std::uint64_t> out;
    for (const auto& b : map.blocks)
        out.push_back(b.bid);
    std::sort(out.begin(), out.end());
    return out;
}

std::set<std::uint64_t> leafKeysBelow(const BuildMap& map, const PlacedPage& page) {
    std::set<std::uint64_t> keys;
    std::vector<const PlacedPage*> pending{&page};
    while (!pending.empty()) {
        const PlacedPage* p = pending.back();
        pending.pop_back();
        if (p->cLevel == 0)
            keys.insert(p->keys.begin(), p->keys.end());
        for (std::size_t child : p->children)
            pending.push_back(&map.pages[child]);
    }
    return keys;
}

ExpectedWalk expectedWalkWithout(const BuildMap& map, const std::vector<pst::NbtEntry>& nodes,
                                 BTree tree, const std::set<std::uint64_t>& lost) {
    ExpectedWalk out;
    out.bids = blockIds(map);
    std::vector<pst::NbtEntry> remaining;
    if (tree == BTree::Block) {
        std::erase_if(out.bids, [&](std::uint64_t bid) { return lost.contains(bid); });
        for (pst::NbtEntry e : nodes) {
            if (lost.contains(e.bidData))
                e.bidData = 0;
            remaining.push_back(e);
        }
    } else {
        for (const auto& e : nodes)
            if (!lost.contains(e.nid))
                remaining.push_back(e);
    }
    out.nodes = expectedFacts(remaining);
    return out;
}

}  // namespace velmarq::test
