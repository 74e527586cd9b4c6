// The mutation sweep: damaged copies of a seed file, each saved before it is read, run through
// every target; a broken invariant is a test failure that names the case, its seed and the saved
// file, and a crash prints the same before the process dies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/probes/probe_support.h"

namespace velmarq::test {

// A parser as the sweep sees it: a name for messages and the probe that runs it.
struct MutationTarget {
    const char* name;
    void (*probe)(const ProbeInput& input, ProbeReport& report);
};

struct MutationSettings {
    std::uint64_t baseSeed = 0x56454C4D41525131ull;  // "VELMARQ1"
    std::uint64_t casesPerFile = 80;
};

// The fixed settings, unless VELMARQ_MUTATION_SEED or VELMARQ_MUTATION_CASES are set to explore
// further by hand (decimal or 0x-prefixed).
MutationSettings mutationSettings();

// Runs settings.casesPerFile cases on the seed file (seedName names it in messages and seeds the
// cases). The first failing case ends the sweep and its file stays in its temporary folder.
void runMutationSweep(const std::string& seedName, const std::vector<std::uint8_t>& original,
                      std::span<const MutationTarget> targets, const MutationSettings& settings);

}  // namespace velmarq::test
