// The RTF reader, as text and as a page to show: the input as RTF, and the RTF of a compressed
// value at its start.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmarq::fuzz::runProbe(velmarq::test::probeRtfReader, {data, size});
    return 0;
}
