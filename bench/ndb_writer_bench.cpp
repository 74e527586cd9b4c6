// Measures the PST writer's block layer against a plain sequential write of the same amount.
//
//   velmarq_bench_ndb_writer [--size MB] [--dir PATH] [--keep]
//
// Writes a store's block layer of the given size (default 1,024 MB) the way the messaging layer
// will: per message a property-context block of a few hundred bytes to a few kilobytes, a body of
// 1 to 40 KB, now and then a table block, and for one message in four attachments of 1 KB to
// 1 MB streamed as data trees, all under a sub-node block; a node entry per message. It prints the
// throughput, the writer's own bookkeeping and the process's memory as the file grows (it must stay
// flat: the blocks' bytes are streamed to the file, not held), then the same for a plain write of
// as many bytes with 1 MB writes and one fsync.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "pst/core/endian.h"
#include "store/pst/ndb_writer.h"
#include "store/pst/write_error.h"

namespace {

using namespace velmarq;
using bench::Clock;
using bench::cpuSeconds;
using bench::currentRssMb;
using bench::peakRssMb;
using bench::seconds;

// Bytes to draw block contents from: text-like and random halves, so that no two blocks need
// their own generation.
std::vector<std::uint8_t> makePool(std::size_t size) {
    std::vector<std::uint8_t> pool(size);
    std::mt19937_64 rng(7);
    const char* words[] = {"the ", "message ", "recovered ", "folder ", "Outlook ", "and ", "of "};
    std::size_t i = 0;
    while (i < size / 2) {
        const char* w = words[rng() % 7];
        for (; *w && i < size / 2; ++w)
            pool[i++] = static_cast<std::uint8_t>(*w);
    }
    for (; i < size; ++i)
        pool[i] = static_cast<std::uint8_t>(rng());
    return pool;
}

// An SLBLOCK over (nid, bidData) pairs: built here, as the layer above will build it.
std::vector<std::uint8_t> slBlock(const std::vector<std::pair<std::uint32_t, std::uint64_t>>& e) {
    std::vector<std::uint8_t> out(8 + e.size() * 24, 0);
    out[0] = 0x02;
    pst::storeLe<std::uint16_t>(out, 2, static_cast<std::uint16_t>(e.size()));
    for (std::size_t i = 0; i < e.size(); ++i) {
        pst::storeLe<std::uint64_t>(out, 8 + 24 * i, e[i].first);
        pst::storeLe<std::uint64_t>(out, 16 + 24 * i, e[i].second);
    }
    return out;
}

struct Result {
    double seconds = 0;
    double cpuSeconds = 0;
    std::uint64_t bytes = 0;
};

Result writeStore(const std::filesystem::path& path, std::uint64_t target) {
    const auto pool = makePool(16 << 20);
    std::mt19937_64 rng(42);
    auto slice = [&](std::size_t n) {
        const std::size_t at = rng() % (pool.size() - n);
        return std::span<const std::uint8_t>(pool.data() + at, n);
    };
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    auto writer = store::NdbWriter::create(path, pst::Layout::unicode(), pst::NDB_CRYPT_PERMUTE);
    std::uint64_t messages = 0, attachments = 0, nextReport = 128ull << 20;
    std::uint32_t nid = 0x200024;
    std::printf("%10s %10s %10s %10s %8s\n", "MB placed", "blocks", "nodes", "messages", "RSS MB");
    while (writer->bytesPlaced() < target) {
        // A message: its property context, a body of 1 to 40 KB, now and then a table block,
        // and for one message in four one to three attachments of 1 KB to 1 MB.
        const std::uint64_t pc = writer->addDataBlock(slice(300 + rng() % 3500));
        std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
        entries.push_back({0x8005u, writer->addValue(slice(1024 + rng() % 40000))});
        if (rng() % 8 == 0)
            writer->addDataBlock(slice(8176));  // a table context's rows
        if (rng() % 4 == 0) {
            const int count = 1 + static_cast<int>(rng() % 3);
            for (int a = 0; a < count; ++a) {
                const std::size_t size = 1024u << (rng() % 10);  // spread over three decades
                const std::size_t n = size + rng() % size;
                auto stream = writer->beginValue();
                for (std::size_t done = 0; done < n;) {
                    const std::size_t piece = std::min<std::size_t>(n - done, 64 * 1024);
                    stream.append(slice(piece));
                    done += piece;
                }
                entries.push_back({0x8025u + 32u * static_cast<std::uint32_t>(a), stream.finish()});
                ++attachments;
            }
        }
        std::vector<std::uint64_t> refs;
        for (const auto& e : entries)
            refs.push_back(e.second);
        const std::uint64_t sub = writer->addInternalBlock(slBlock(entries), refs);
        writer->addNode({nid, pc, sub, 0x8022});
        nid += 32;
        ++messages;
        if (writer->bytesPlaced() >= nextReport) {
            std::printf("%10llu %10zu %10zu %10llu %8ld\n",
                        static_cast<unsigned long long>(writer->bytesPlaced() >> 20),
                        writer->blockCount(), writer->nodeCount(),
                        static_cast<unsigned long long>(messages), currentRssMb());
            std::fflush(stdout);
            nextReport += 128ull << 20;
        }
    }
    writer->finalize();
    Result r;
    r.seconds = seconds(start);
    r.cpuSeconds = cpuSeconds() - cpuStart;
    r.bytes = std::filesystem::file_size(path);
    std::printf("messages %llu, attachments %llu, blocks %zu, nodes %zu\n",
                static_cast<unsigned long long>(messages),
                static_cast<unsigned long long>(attachments), writer->blockCount(),
                writer->nodeCount());
    return r;
}

Result writePlain(const std::filesystem::path& path, std::uint64_t size) {
    std::vector<std::uint8_t> chunk(1 << 20, 0x5A);
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    for (std::uint64_t done = 0; done < size; done += chunk.size())
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
            std::perror("write");
            std::exit(1);
        }
    ::fsync(fd);
    ::close(fd);
    return {seconds(start), cpuSeconds() - cpuStart, size};
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t sizeMb = 1024;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc)
            sizeMb = std::stoull(argv[++i]);
        else if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--size MB] [--dir PATH] [--keep]\n", argv[0]);
            return 2;
        }
    }
    const auto store = dir / ("velmarq-bench-" + std::to_string(::getpid()) + ".pst");
    const auto plain = dir / ("velmarq-bench-" + std::to_string(::getpid()) + ".plain");
    try {
        const Result w = writeStore(store, sizeMb << 20);
        const long peak = peakRssMb();
        std::printf(
            "PST writer:  %8.1f MB in %6.2f s = %7.1f MB/s (CPU %5.2f s), peak RSS %ld MB\n",
            w.bytes / 1048576.0, w.seconds, w.bytes / 1048576.0 / w.seconds, w.cpuSeconds, peak);
        const Result p = writePlain(plain, w.bytes);
        std::printf("plain write: %8.1f MB in %6.2f s = %7.1f MB/s (CPU %5.2f s)\n",
                    p.bytes / 1048576.0, p.seconds, p.bytes / 1048576.0 / p.seconds, p.cpuSeconds);
    } catch (const store::PstWriteError& e) {
        std::fprintf(stderr, "writing failed: %s\n", e.what());
        return 1;
    }
    std::filesystem::remove(plain);
    if (!keep)
        std::filesystem::remove(store);
    else
        std::printf("kept %s\n", store.c_str());
    return 0;
}
