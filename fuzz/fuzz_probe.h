// Runs a probe on one fuzzer input; a broken invariant becomes a crash that libFuzzer keeps.
#pragma once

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

}  // namespace velmarq::fuzz
