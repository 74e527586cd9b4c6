#include "tests/support/sha256.h"

#include <fstream>
#include <vector>

#include "bench/probe/sha256_hex.h"

namespace velmarq::test {

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    return bench::Sha256Hex(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Sha256OfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return Sha256Hex(bytes);
}

}  // namespace velmarq::test
