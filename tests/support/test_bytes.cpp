#include "tests/support/test_bytes.h"

#include <random>
#include <string>

namespace velmarq::test {

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

std::vector<std::uint8_t> prose(std::size_t size) {
    static const std::string line = "Dear Ms. Velmar, the quarterly figures are attached. ";
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(line[(i * 7 / 5) % line.size()]);
    return out;
}

}  // namespace velmarq::test
