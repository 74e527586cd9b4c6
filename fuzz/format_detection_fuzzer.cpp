// Format detection over a file in memory. Bytes below the sampling start are never examined: they
// stay zero and the input begins where sampling does, so that every input byte lands where
// detection looks.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_probe.h"
#include "pst/detect/format_detection.h"
#include "tests/support/probes/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(velmarq::pst::kDetectionStart + size);
    std::copy_n(data, size, bytes.begin() + velmarq::pst::kDetectionStart);
    velmarq::fuzz::runProbe(velmarq::test::probeFormatDetection, bytes,
                            velmarq::fuzz::inMemoryFile(bytes));
    return 0;
}
