// B-tree pages of every layout: trailers and the entries their counts describe.
#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmarq::fuzz::runProbe(velmarq::test::probeBtPages, {data, size});
    return 0;
}
