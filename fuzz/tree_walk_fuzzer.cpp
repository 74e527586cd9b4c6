// The "Advance Scan" over a whole file in memory, with each layout.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    velmarq::fuzz::runProbe(velmarq::test::probeTreeWalk, bytes,
                            velmarq::fuzz::inMemoryFile(bytes));
    return 0;
}
