// Runs a probe on one fuzzer input; a broken invariant becomes a crash that libFuzzer keeps.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "tests/support/probes/probe_support.h"

namespace velmarq::fuzz {

using Probe = void (*)(const test::ProbeInput&, test::ProbeReport&);

inline void runProbe(Probe probe, std::span<const std::uint8_t> bytes, std::string path = {}) {
    test::ProbeReport report;
    probe({bytes, std::move(path), std::nullopt}, report);
    if (!report.ok()) {
        std::fprintf(stderr, "%s", report.text().c_str());
        std::abort();
    }
}

// For parsers that open a path: the bytes become the whole content of an anonymous memory file,
// reached through /proc/self/fd, whose path is returned. One file serves every input.
inline const std::string& inMemoryFile(std::span<const std::uint8_t> bytes) {
    static const auto file = [] {
        const int fd = ::memfd_create("velmarq-fuzz", MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return std::pair{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    const auto length = static_cast<ssize_t>(bytes.size());
    if (::ftruncate(file.first, 0) != 0 ||
        ::pwrite(file.first, bytes.data(), bytes.size(), 0) != length) {
        std::perror("writing the memory file");
        std::abort();
    }
    return file.second;
}

}  // namespace velmarq::fuzz
