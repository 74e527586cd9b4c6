// What the measurement programs share: a clock, the peak memory of the process, and the plain
// sequential read every measured pass is compared with.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmarq::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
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

}  // namespace velmarq::bench
