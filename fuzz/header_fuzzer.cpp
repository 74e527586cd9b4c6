// The file header, read with each layout.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmarq::fuzz::runProbe(velmarq::test::probeHeader, {data, size});
    return 0;
}
