// Scans one file with the normal scan and with the "Advance Scan" and compares what they found:
// the time and peak memory of each, and the nodes of each type (messages, folders, attachments,
// ...) as distinct node ids, with the message ids that only one of them found.
//
//   velmarq_bench_scan_compare --file PATH [--layout unicode|ansi|4k]
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "bench/bench_support.h"
#include "pst/ndb/node_id.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"

namespace {

using namespace velmarq;

// Distinct node ids by type.
std::map<pst::NidType, std::set<std::uint64_t>> byType(const pst::PstIndex& index) {
    std::map<pst::NidType, std::set<std::uint64_t>> out;
    const auto& nodes = index.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::uint64_t nid = nodes[static_cast<pst::NodeIndex>(i)].nid;
        out[pst::nidType(nid)].insert(nid);
    }
    return out;
}

std::size_t countOnlyIn(const std::set<std::uint64_t>& a, const std::set<std::uint64_t>& b) {
    std::size_t n = 0;
    for (const auto nid : a)
        n += b.count(nid) == 0;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = bench::parseBenchArgs(argc, argv, "--size", 0);
    if (args.file.empty()) {
        std::fprintf(stderr, "usage: velmarq_bench_scan_compare --file PATH [--layout ...]\n");
        return 2;
    }
    const double mb = static_cast<double>(std::filesystem::file_size(args.file)) / 1e6;
    const double read = bench::plainRead(args.file).seconds;
    std::printf("file %.0f MB; sequential read %.1f s (%.0f MB/s)\n", mb, read, mb / read);
    const platform::StopToken stop;

    // Runs one scan into a fresh index and gives back its nodes by type.
    const auto run = [&](const char* name, auto& index, auto scan) {
        const auto start = bench::Clock::now();
        const auto report = scan(args.file, index, stop, nullptr);
        const double s = bench::seconds(start);
        std::printf(
            "%s: %.1f s (%.0f MB/s), outcome %d, %zu blocks, %zu node records, "
            "peak memory so far %ld MB\n",
            name, s, mb / s, static_cast<int>(report.outcome), index.blocks().size(),
            index.nodes().size(), bench::peakRssMb());
        return byType(index);
    };
    pst::PstScanIndex scanIndex(*args.layout);
    auto scanned =
        run("normal scan", scanIndex, [](auto&&... a) { return pst::BuildScanIndex(a...); });
    scanIndex.reset();
    pst::PstTreeIndex treeIndex(*args.layout);
    auto walked =
        run("advance scan", treeIndex, [](auto&&... a) { return pst::BuildTreeIndex(a...); });
    std::printf("%8s %12s %12s %12s %12s\n", "nid type", "normal", "advance", "only normal",
                "only advance");
    std::set<pst::NidType> types;
    for (const auto& [t, ids] : scanned)
        types.insert(t);
    for (const auto& [t, ids] : walked)
        types.insert(t);
    bool same = true;
    for (const auto t : types) {
        const auto& a = scanned[t];
        const auto& b = walked[t];
        const std::size_t onlyA = countOnlyIn(a, b), onlyB = countOnlyIn(b, a);
        if (t == pst::NidType::NormalMessage)
            same = onlyA == 0 && onlyB == 0;
        std::printf("%8s %12zu %12zu %12zu %12zu\n",
                    ("0x" + std::to_string(static_cast<int>(t))).c_str(), a.size(), b.size(), onlyA,
                    onlyB);
    }
    std::printf("message nodes: normal %zu, advance %zu; %s\n",
                scanned[pst::NidType::NormalMessage].size(),
                walked[pst::NidType::NormalMessage].size(),
                same ? "the same message node ids" : "the message node ids differ");
    return same ? 0 : 1;
}
