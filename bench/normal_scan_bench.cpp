// Measures the normal scan against a plain sequential read of the same file.
//
//   velmarq_bench_normal_scan [--size GB] [--layout ansi|unicode|4k] [--keep] [--file PATH]
//
// Without --file it writes a synthetic file of the given size (default 2 GB) into the temporary
// folder: data blocks of varied sizes holding mostly encoded or random (compressed-like) bytes,
// with node-tree leaf pages among them. It then reads the file once sequentially (which also
// warms the page cache), scans it with one thread and with all cores, and prints throughput,
// read calls, what was found, and memory.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "pst/ndb/block_trailer.h"
#include "pst/ndb/bt_page.h"
#include "pst/ndb/crypt.h"
#include "pst/ndb/header.h"
#include "pst/scan/normal_scan.h"

namespace {

using namespace velmarq;
using bench::Clock;
using bench::peakRssMb;
using bench::seconds;

// Streams a synthetic file to disk without holding it in memory.
void generate(const std::string& path, const pst::Layout& layout, std::uint64_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::mt19937_64 rng(42);
    pst::HeaderContents h;
    h.roots.cryptMethod = pst::NDB_CRYPT_PERMUTE;
    auto header = pst::encodeHeader(layout, h);
    header.resize(0x4800, 0);
    std::fwrite(header.data(), 1, header.size(), f);
    std::uint64_t at = header.size();

    std::vector<std::uint8_t> plain, out;
    std::vector<pst::NbtEntry> pending;
    std::uint64_t bid = 4, nid = 0x200024;
    while (at < size) {
        // A leaf page of the node tree every 40 blocks or so, page-aligned.
        if (pending.size() == layout.nbtLeafMax || (rng() % 40 == 0 && !pending.empty())) {
            const std::uint64_t pageAt =
                (at + layout.page.size - 1) / layout.page.size * layout.page.size;
            std::vector<std::uint8_t> pad(pageAt - at, 0);
            std::fwrite(pad.data(), 1, pad.size(), f);
            std::vector<std::uint8_t> page(layout.page.size, 0);
            for (std::uint32_t i = 0; i < pending.size(); ++i)
                pst::encodeNbtEntry(layout, page, i, pending[i]);
            pst::finishBtPage(layout, page, pageAt,
                              {static_cast<std::uint16_t>(pending.size()),
                               static_cast<std::uint16_t>(layout.nbtLeafMax),
                               static_cast<std::uint8_t>(layout.nbtEntrySize), 0, pst::kPtypeNbt,
                               pst::kPtypeNbt, 0, 0, bid | 1});
            std::fwrite(page.data(), 1, page.size(), f);
            at = pageAt + page.size();
            pending.clear();
        }
        const std::uint32_t cb = 64 + static_cast<std::uint32_t>(rng() % 8100);
        plain.resize(cb);
        // A third of the blocks are node data: heaps of mostly text, stored permuted, named by
        // node-tree entries. The rest stand for attachment and body data: random-looking bytes
        // (encoded or compressed), reached through sub-nodes only.
        const bool node = rng() % 3 == 0;
        for (auto& b : plain)
            b = node ? static_cast<std::uint8_t>('a' + rng() % 26)
                     : static_cast<std::uint8_t>(rng());
        if (node) {
            const std::uint8_t heap[] = {0x40, 0x00, 0xEC, 0xBC, 0x20, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0xB5, 0x02};
            std::copy(std::begin(heap), std::end(heap), plain.begin());
            pst::EncodePermute(plain);
            pending.push_back({nid, bid, 0, 0x8022});
            nid += 32;
        }
        out.assign(layout.blockSpan(cb), 0);
        pst::encodeBlock(layout, at, bid, plain, out);
        std::fwrite(out.data(), 1, out.size(), f);
        at += out.size();
        bid += 4;
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = bench::parseBenchArgs(argc, argv, "--size", 2.0);
    const pst::Layout& layout = *args.layout;
    const double gb = args.amount;
    const bool keep = args.keep;
    std::string file = args.file;
    const bool generated = file.empty();
    if (generated) {
        file = (std::filesystem::temp_directory_path() / "velmarq-scan-bench.pst").string();
        const auto start = Clock::now();
        generate(file, layout, static_cast<std::uint64_t>(gb * 1e9));
        std::printf("generated %s (%s) in %.1f s\n", file.c_str(), pst::layoutName(layout.kind),
                    seconds(start));
    }
    const double mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;

    const auto read = bench::plainRead(file);
    std::printf("plain sequential read: %.0f MB/s (%llu read calls)\n", mb / read.seconds,
                static_cast<unsigned long long>(read.calls));

    const unsigned cores = std::thread::hardware_concurrency();
    for (unsigned threads : {1u, cores}) {
        struct CountingSink : pst::ScanFindingsSink {
            std::uint64_t blocks = 0;
            void take(pst::ScanFindings&& f) override { blocks += f.blocks.size(); }
        } sink;
        platform::SourceFile source;
        source.open(file);
        platform::StopToken stop;
        const auto start = Clock::now();
        pst::ScanPstFile(source, layout, sink, stop, nullptr, {threads, 16ull << 20});
        std::printf("pass only, %2u thread(s): %.0f MB/s\n", threads, mb / seconds(start));
    }
    for (unsigned threads : {1u, cores}) {
        pst::PstScanIndex index(layout);
        platform::StopToken stop;
        const auto start = Clock::now();
        const auto report = pst::BuildScanIndex(file, index, stop, nullptr, {threads, 16ull << 20});
        const double s = seconds(start);
        const double perBlock = static_cast<double>(pst::BlockTable::kBytesPerBlock);
        std::printf(
            "scan, %2u thread(s): %.0f MB/s  (%.2f s; %llu read calls, %.0f per GB; %zu blocks, "
            "%llu "
            "pages, %llu entries, %zu nodes; index %.0f bytes per block)\n",
            threads, mb / s, s, static_cast<unsigned long long>(report.pass.readCalls),
            static_cast<double>(report.pass.readCalls) / (mb / 1000), index.blocks().size(),
            static_cast<unsigned long long>(report.pages),
            static_cast<unsigned long long>(report.entries), index.nodes().size(), perBlock);
    }
    std::printf("peak memory: %ld MB\n", peakRssMb());
    if (generated && !keep)
        std::filesystem::remove(file);
    return 0;
}
