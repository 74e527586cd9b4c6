// Measures the "Advance Scan" (the walk of a file's own block and node B-trees) on a large store.
//
//   velmarq_bench_tree_walk [--nodes N] [--layout ansi|unicode|4k] [--keep] [--file PATH]
//
// Without --file it builds a synthetic store of N nodes (default 1,000,000) in a thousand folders,
// every node with a data block of its own, so that both trees hold N entries; the file is built
// in a child process, so that the builder's memory does not count as the walk's. It then reads
// the file once sequentially (which also warms the page cache), walks it, and prints the time,
// the page reads, what was found and the peak memory of the walking process.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/pst_builder.h"
#include "tests/support/synthetic_store.h"

namespace {

using namespace velmarq;
using bench::Clock;
using bench::peakRssMb;
using bench::seconds;

void build(const std::string& path, const pst::Layout& layout, std::uint32_t nodes) {
    test::PstBuilder builder(layout, pst::NDB_CRYPT_PERMUTE);
    test::addLargeStore(builder, nodes, 1000, 0);
    const auto bytes = builder.build();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// Builds in a child process: its peak memory stays out of this one's.
void buildApart(const std::string& path, const pst::Layout& layout, std::uint32_t nodes) {
    const pid_t child = ::fork();
    if (child == 0) {
        build(path, layout, nodes);
        std::_Exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "building %s failed\n", path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = bench::parseBenchArgs(argc, argv, "--nodes", 1'000'000);
    const pst::Layout& layout = *args.layout;
    const auto nodes = static_cast<std::uint32_t>(args.amount);
    const bool keep = args.keep;
    std::string file = args.file;
    const bool generated = file.empty();
    if (generated) {
        file = (std::filesystem::temp_directory_path() / "velmarq-tree-walk-bench.pst").string();
        const auto start = Clock::now();
        buildApart(file, layout, nodes);
        std::printf("built %s (%s, %u nodes) in %.1f s\n", file.c_str(),
                    pst::layoutName(layout.kind), nodes, seconds(start));
    }
    const double size = static_cast<double>(std::filesystem::file_size(file));
    const double read = bench::plainRead(file).seconds;
    std::printf("file %.0f MB; sequential read %.3f s (%.0f MB/s)\n", size / 1e6, read,
                size / 1e6 / read);

    const long before = peakRssMb();
    pst::PstTreeIndex index(layout);
    const platform::StopToken stop;
    const auto start = Clock::now();
    const auto report = pst::BuildTreeIndex(file, index, stop, nullptr);
    const double walk = seconds(start);
    std::printf(
        "walk %.3f s: outcome %d, %llu page reads, %zu blocks, %zu nodes, %llu at the top "
        "level for want of their parent\n",
        walk, static_cast<int>(report.outcome), static_cast<unsigned long long>(report.pagesRead),
        index.blocks().size(), index.nodes().size(),
        static_cast<unsigned long long>(report.orphansAtTopLevel));
    std::printf("%.0f ns per node; peak memory %ld MB (%ld MB before the walk)\n",
                walk * 1e9 / static_cast<double>(index.nodes().size() ? index.nodes().size() : 1),
                peakRssMb(), before);
    if (generated && !keep)
        std::filesystem::remove(file);
    return report.outcome == platform::ScanOutcome::Ok ? 0 : 1;
}
