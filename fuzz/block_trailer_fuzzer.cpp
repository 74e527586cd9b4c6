// Block trailers of every layout at each 16-byte grid position.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmarq::fuzz::runProbe(velmarq::test::probeBlockTrailers, {data, size});
    return 0;
}
