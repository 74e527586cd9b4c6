// The node decoder over a whole file in memory: the normal scan's index, then every node decoded
// with both procedures' profiles. An input is a file's blocks and pages after a byte that picks
// the layout, whose header the target puts in front (tests/support/probes/item_seeds.h); its
// seeds are those item_seeds writes. Whole sample files would make each input a scan of megabytes.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_probe.h"
#include "tests/support/probes/item_seeds.h"
#include "tests/support/probes/probes.h"

// Inputs no longer than the seeds need, unless -max_len says otherwise: libFuzzer would otherwise
// take the longest file of the corpus as the bound.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static std::string maxLen = "-max_len=" + std::to_string(velmarq::test::kItemFuzzMaxLength);
    const bool given = std::any_of(args.begin(), args.end(), [](const char* arg) {
        return std::string_view(arg).starts_with("-max_len=");
    });
    if (given || args.empty())
        return 0;
    args.insert(args.begin() + 1, maxLen.data());
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file =
        velmarq::test::ItemFuzzFile(std::span<const std::uint8_t>(data, size));
    velmarq::fuzz::runProbe(velmarq::test::probeItemDecoding, file,
                            velmarq::fuzz::inMemoryFile(file));
    return 0;
}
