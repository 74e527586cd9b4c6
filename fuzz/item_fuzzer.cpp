// The node decoder over a whole file in memory: the normal scan's index, then every node decoded
// with both procedures' profiles.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    velmarq::fuzz::runProbe(velmarq::test::probeItemDecoding, bytes,
                            velmarq::fuzz::inMemoryFile(bytes));
    return 0;
}
