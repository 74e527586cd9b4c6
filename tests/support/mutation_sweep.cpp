#include "tests/support/mutation_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/crash_note.h"
#include "tests/support/mutation.h"
#include "tests/support/temp_dir.h"

namespace velmarq::test {

namespace {

void overrideFromEnvironment(const char* name, std::uint64_t& value) {
    if (const char* text = std::getenv(name); text && *text)
        value = std::strtoull(text, nullptr, 0);
}

// Runs every target on one file; a broken invariant is a test failure naming the case.
bool probeCase(const std::string& what, const ProbeInput& input,
               std::span<const MutationTarget> targets) {
    const CrashNote note(what);
    bool ok = true;
    for (const MutationTarget& target : targets) {
        ProbeReport report;
        target.probe(input, report);
        if (!report.ok()) {
            ADD_FAILURE() << what << "\n" << target.name << ":\n" << report.text();
            ok = false;
        }
    }
    return ok;
}

}  // namespace

MutationSettings mutationSettings() {
    MutationSettings settings;
    overrideFromEnvironment("VELMARQ_MUTATION_SEED", settings.baseSeed);
    overrideFromEnvironment("VELMARQ_MUTATION_CASES", settings.casesPerFile);
    return settings;
}

void runMutationSweep(const std::string& seedName, const std::vector<std::uint8_t>& original,
                      std::span<const MutationTarget> targets, const MutationSettings& settings) {
    TempDir dir;
    std::string stem = seedName;
    std::replace(stem.begin(), stem.end(), '/', '_');
    // The seed file itself is probed whole; each case then probes what its damage changed.
    const auto seedPath = dir.write(stem, original);
    if (!probeCase("the undamaged " + seedName, {original, seedPath.string(), std::nullopt},
                   targets)) {
        dir.keep();
        return;
    }
    for (std::uint64_t n = 0; n < settings.casesPerFile; ++n) {
        const std::uint64_t seed = mutationCaseSeed(settings.baseSeed, seedName, n);
        SeededRandom random(seed);
        std::vector<std::uint8_t> bytes = original;
        const auto mutations = mutateBytes(bytes, random);
        // Saved before any parser reads it: a crash leaves the file behind.
        const auto path = dir.write(stem + ".case" + std::to_string(n), bytes);
        const std::string what = "mutation case " + std::to_string(n) + " of " + seedName +
                                 " (base seed " + hex(settings.baseSeed) + ", case seed " +
                                 hex(seed) + "): " + describeMutations(mutations) + "; saved as " +
                                 path.string();
        if (!probeCase(what, {bytes, path.string(), changedRanges(original, bytes)}, targets)) {
            dir.keep();
            return;
        }
        std::filesystem::remove(path);
    }
}

}  // namespace velmarq::test
