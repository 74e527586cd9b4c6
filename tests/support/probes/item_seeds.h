// Small files for the node decoder's fuzz target and the mutation test: a few blocks and pages
// each, one item or a small mailbox, in each layout.
//
// The fuzz target's input is such a file without its first 0x4800 bytes (the header and the space
// before the first block, which the normal scan does not read): one byte that picks the layout,
// then the blocks and pages. The target puts the layout's header back in front, so that a fuzzer
// spends its mutations on the structures rather than on zeros.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmarq::test {

struct ItemSeed {
    std::string name;         // letters, digits and '_'
    std::uint8_t layout = 0;  // the fuzz input's first byte
    std::vector<std::uint8_t> file;
};

std::vector<ItemSeed> SmallItemSeeds();

// The fuzz target's input for a seed, and the whole file an input stands for.
std::vector<std::uint8_t> ItemFuzzInput(const ItemSeed& seed);
std::vector<std::uint8_t> ItemFuzzFile(std::span<const std::uint8_t> input);

// Above the longest input of the seeds: the fuzz target's default -max_len.
inline constexpr std::size_t kItemFuzzMaxLength = 16384;

}  // namespace velmarq::test
