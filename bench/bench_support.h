// What the measurement programs share: a clock, the peak memory of the process, and the plain
// sequential read every measured pass is compared with.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pst/ndb/layout.h"

namespace velmarq::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// User and system time of the process so far.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long currentRssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

inline long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct ReadResult {
    double seconds;
    std::uint64_t calls;
};

// Reads the whole file in 8 MB calls (which also warms the page cache).
inline ReadResult plainRead(const std::string& path) {
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buf(8 << 20);
    std::uint64_t calls = 0;
    while (::read(fd, buf.data(), buf.size()) > 0)
        ++calls;
    ::close(fd);
    return {seconds(start), calls};
}

// The options every measurement program takes: --layout ansi|unicode|4k, --file PATH (measure
// that file instead of generating one), --keep (leave the generated file), and one amount (its
// flag named by the program, e.g. --size or --nodes).
struct BenchArgs {
    std::string file;
    const pst::Layout* layout = &pst::Layout::unicode();
    bool keep = false;
    double amount = 0;
};

inline BenchArgs parseBenchArgs(int argc, char** argv, std::string_view amountFlag,
                                double defaultAmount) {
    BenchArgs args;
    args.amount = defaultAmount;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == amountFlag && hasValue) {
            args.amount = std::stod(argv[++i]);
        } else if (a == "--layout" && hasValue) {
            const std::string_view name = argv[++i];
            args.layout = name == "ansi" ? &pst::Layout::ansi()
                          : name == "4k" ? &pst::Layout::unicode4k()
                                         : &pst::Layout::unicode();
        } else if (a == "--file" && hasValue) {
            args.file = argv[++i];
        } else if (a == "--keep") {
            args.keep = true;
        }
    }
    return args;
}

}  // namespace velmarq::bench
