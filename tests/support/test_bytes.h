// Contents for synthetic blocks: reproducible noise (stands for encoded or compressed data) and
// prose (compresses well, as message bodies do).
#pragma once

#include <cstdint>
#include <vector>

namespace velmarq::test {

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> prose(std::size_t size);

}  // namespace velmarq::test
