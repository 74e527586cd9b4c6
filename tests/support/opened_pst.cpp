#include "tests/support/opened_pst.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"

namespace velmarq::test {

OpenedPst::OpenedPst(PstBuilder& builder, bool treeIndex,
                     const std::vector<std::uint64_t>& leaveOut) {
    bytes = builder.build();
    map = builder.map();
    open(treeIndex, leaveOut);
}

OpenedPst::OpenedPst(std::vector<std::uint8_t> fileBytes, const BuildMap& buildMap, bool treeIndex,
                     const std::vector<std::uint64_t>& leaveOut)
    : bytes(std::move(fileBytes)), map(buildMap) {
    open(treeIndex, leaveOut);
}

void OpenedPst::open(bool treeIndex, const std::vector<std::uint64_t>& leaveOut) {
    const pst::Layout& layout = *map.layout;
    if (treeIndex)
        index = std::make_unique<pst::PstTreeIndex>(layout);
    else
        index = std::make_unique<pst::PstScanIndex>(layout);
    index->setCryptMethod(map.cryptMethod);
    for (const auto& b : map.blocks) {
        if (std::find(leaveOut.begin(), leaveOut.end(), b.bid) != leaveOut.end())
            continue;
        if (treeIndex)
            static_cast<pst::PstTreeIndex&>(*index).appendBlock(b.bid, b.ib, b.cb);
        else
            static_cast<pst::PstScanIndex&>(*index).fileBlock(b.bid, b.ib, b.cb);
    }
    EXPECT_TRUE(file.open(dir.write("f.pst", bytes).string()));
}

pst::NodeIndex OpenedPst::addNode(std::uint64_t nid, std::uint64_t bidData, std::uint64_t bidSub) {
    pst::NodeRecord r;
    r.nid = nid;
    r.dataBlock = bidData ? index->findBlock(bidData) : pst::kNoBlock;
    r.subnodeBlock = bidSub ? index->findBlock(bidSub) : pst::kNoBlock;
    return index->nodes().appendTopLevel(r);
}

}  // namespace velmarq::test
