// The heap parser over heap pages cut from the input, with sub-nodes and a name-to-id map taken
// from the same bytes.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmarq::fuzz::runProbe(velmarq::test::probeHeapBytes, {data, size});
    return 0;
}
