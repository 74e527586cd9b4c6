#include "platform/scan_services.h"
#include "pst/core/endian.h"
#include "pst/index/tree_index.h"
#include "pst/ndb/header.h"
#include "pst/scan/tree_page_walker.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/probes/node_tree_check.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

using platform::ScanOutcome;
using pst::TreePageWalker;

// What every index the walk leaves must be, whatever the file: a sound tree of unique ids below
// the root bound, linked to blocks of the list, and blocks with ids below the bound.
void checkIndex(const char* scope, const pst::PstTreeIndex& index, ProbeReport& report) {
    const auto shape = checkNodeTree(index.nodes());
    if (!shape.problem.empty())
        report.fail(scope, shape.problem, 0);
    if (shape.linked != index.nodes().size())
        report.fail(scope, "records outside the tree", 0);
    if (shape.duplicateNids != 0)
        report.fail(scope, "a node id with two records", 0);
    const auto& blocks = index.blocks();
    for (pst::BlockHandle h = 0; h < blocks.size(); ++h)
        if (blocks[h].bid == 0 || blocks[h].bid >= TreePageWalker::kRootBound)
            report.fail(scope, "block id " + hex(blocks[h].bid) + " taken", 0);
    const pst::NodeTree& t = index.nodes();
    for (pst::NodeIndex i = 0; i < t.size(); ++i) {
        const pst::NodeRecord& r = t[i];
        if (r.nid == 0 || r.nid >= TreePageWalker::kRootBound)
            report.fail(scope, "node id " + hex(r.nid) + " taken", 0);
        for (const pst::BlockHandle h : {r.dataBlock, r.subnodeBlock})
            if (h != pst::kNoBlock && h >= blocks.size())
                report.fail(scope, "a record linked to no block of the list", 0);
    }
}

// The outcome agrees with what the index holds, and with the header for the header's outcomes.
void checkOutcome(const char* scope, const ProbeInput& input, const pst::TreeWalkReport& r,
                  const pst::PstTreeIndex& index, ProbeReport& report) {
    const bool blocks = index.blocks().size() > 0;
    const bool nodes = !index.empty();
    bool agrees = false;
    switch (r.outcome) {
        case ScanOutcome::NotPst:
            agrees =
                !blocks && !nodes && pst::readLeAt<std::uint32_t>(input.bytes, 0) != pst::kPstMagic;
            break;
        case ScanOutcome::Corrupt:
            agrees = !blocks;
            break;
        case ScanOutcome::Empty:
            agrees = blocks && !nodes;
            break;
        case ScanOutcome::Ok:
            agrees = blocks && nodes;
            break;
        case ScanOutcome::OpenFailed:
        case ScanOutcome::Stopped:
        case ScanOutcome::ReadFailed:  // the input is read whole: never expected
            break;
    }
    if (!agrees)
        report.fail(scope,
                    "outcome " + std::to_string(static_cast<int>(r.outcome)) + " with " +
                        std::to_string(index.blocks().size()) + " blocks and " +
                        std::to_string(index.nodes().size()) + " nodes",
                    0);
}

}  // namespace

void probeTreeWalk(const ProbeInput& input, ProbeReport& report) {
    for (const pst::Layout* layout : everyLayout()) {
        const char* scope = pst::layoutName(layout->kind);
        pst::PstTreeIndex index(*layout);
        const platform::StopToken stop;
        const auto r = pst::BuildTreeIndex(input.path, index, stop, nullptr);
        checkOutcome(scope, input, r, index, report);
        checkIndex(scope, index, report);
        // Each page offset on the grid inside the file is walked at most once per way and tree,
        // and each intermediate page walk tries at most two walks per entry; plus the roots.
        const std::uint64_t grid = input.bytes.size() / layout->page.size + 1;
        const std::uint64_t bound = 2 * (2 + 2 * grid * 2 * layout->btEntryMax);
        if (r.pagesRead > bound)
            report.fail(scope, std::to_string(r.pagesRead) + " page reads", 0);
    }
}

}  // namespace velmarq::test
