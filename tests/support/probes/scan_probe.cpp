#include <string>

#include "pst/detect/format_detection.h"
#include "pst/ndb/block_reader.h"
#include "pst/scan/normal_scan.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

// Node records whose blocks are read back: enough to reach every structure of the sample files
// while keeping a sanitized sweep of thousands of files short.
constexpr std::size_t kRecordsRead = 300;

void checkBlocks(const pst::PstScanIndex& index, std::uint64_t fileSize, ProbeReport& report) {
    const pst::Layout& layout = index.layout();
    for (pst::BlockHandle h = 0; h < index.blocks().size(); ++h) {
        const pst::BlockRef& b = index.block(h);
        if (b.ib == 0 || b.ib % layout.blockAlignment != 0 || b.cb < 16 || b.cb > 8180 ||
            b.ib + b.cb > fileSize)
            report.fail("normal scan", "a block filed outside the rules", b.ib);
    }
}

void checkTree(const pst::NodeTree& tree, ProbeReport& report) {
    std::size_t visited = 0;
    for (pst::NodeIndex i = tree.first(); i != pst::kNoNode && visited <= tree.size();
         i = tree.nextInPreorder(i)) {
        ++visited;
        std::uint32_t children = 0;
        for (pst::NodeIndex c = tree[i].pFirstChild; c != pst::kNoNode && children <= tree.size();
             c = tree[c].pNext)
            ++children;
        if (children != tree[i].cChildren)
            report.fail("normal scan", "a child count that disagrees with the children", i);
    }
    if (visited != tree.size())
        report.fail("normal scan",
                    "a pre-order walk visits " + std::to_string(visited) + " of " +
                        std::to_string(tree.size()) + " records",
                    0);
}

void readEveryBlock(platform::SourceFile& file, const pst::PstScanIndex& index,
                    ProbeReport& report) {
    pst::BlockReader reader(file, index);
    const pst::NodeTree& tree = index.nodes();
    std::size_t read = 0;
    for (pst::NodeIndex i = tree.first(); i != pst::kNoNode && read < kRecordsRead;
         i = tree.nextInPreorder(i), ++read) {
        const pst::NodeRecord& r = tree[i];
        for (pst::BlockHandle h : {r.dataBlock, r.subnodeBlock}) {
            if (h == pst::kNoBlock)
                continue;
            const pst::BlockRef& b = index.block(h);
            const auto one = reader.ReadScannedBlock(b.ib, b.cb, true, false, b.bid);
            if (one.size() > std::max<std::size_t>(b.cb, pst::BlockReader::kMaxInflatedBlock))
                report.fail("block access", "a single block grew beyond its limit", b.ib);
            const auto whole = reader.ReadScannedBlock(b.ib, b.cb, true, true, b.bid);
            if (whole.size() > pst::BlockReader::kMaxTreeBytes)
                report.fail("block access", "a data tree beyond its limit", b.ib);
            reader.FirstLeafBlock(h);
        }
    }
}

}  // namespace

void probeNormalScan(const ProbeInput& input, ProbeReport& report) {
    platform::StopToken stop;
    const auto detected = pst::DetectPstFormat(input.path, stop, nullptr);
    const pst::Layout* layout = pst::Layout::forKind(detected.kind, detected.unicode4kPages);
    if (!layout)
        layout = &pst::Layout::unicode();
    pst::PstScanIndex index(*layout);
    // One thread and small segments: merging in file order is exercised, and sanitized runs stay
    // cheap.
    const auto scan = pst::BuildScanIndex(input.path, index, stop, nullptr, {1, 64 * 1024});
    if (scan.outcome == platform::ScanOutcome::OpenFailed) {
        report.fail("normal scan", "the saved file could not be opened", 0);
        return;
    }
    if ((scan.outcome == platform::ScanOutcome::Ok) == index.empty())
        report.fail("normal scan", "an outcome that disagrees with the index", 0);
    checkBlocks(index, input.bytes.size(), report);
    checkTree(index.nodes(), report);
    platform::SourceFile file;
    if (file.open(input.path))
        readEveryBlock(file, index, report);
}

}  // namespace velmarq::test
