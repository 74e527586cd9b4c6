// Writes the item fuzz target's seeds, as its inputs, into a folder: item_seeds FOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/probes/item_seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: item_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& seed : velmarq::test::SmallItemSeeds()) {
        const auto input = velmarq::test::ItemFuzzInput(seed);
        std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
            return 1;
        }
    }
    return 0;
}
