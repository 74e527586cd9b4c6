// Compressed-RTF values: the input as one value, and every value whose COMPTYPE appears in it.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmarq::fuzz::runProbe(velmarq::test::probeCompressedRtf, {data, size});
    return 0;
}
