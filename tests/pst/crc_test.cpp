#include "pst/ndb/crc.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string_view>
#include <vector>

#include "pst/core/endian.h"
#include "tests/support/fixtures.h"

namespace velmarq::pst {
namespace {

// The definition, one byte at a time with the standard reflected table: the reference the fast
// implementation must equal.
std::uint32_t referenceCrc(std::span<const std::uint8_t> data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::uint8_t b : data)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(PstCrc, KnownValues) {
    EXPECT_EQ(ComputePstCrc({}), 0u);
    EXPECT_EQ(ComputePstCrc(bytesOf("123456789")), 0x2DFD2D88u);
    EXPECT_EQ(referenceCrc(bytesOf("123456789")), 0x2DFD2D88u);
    const std::array<std::uint8_t, 16> zeros{};
    EXPECT_EQ(ComputePstCrc(zeros), 0u) << "a zeroed block with dwCRC 0 passes";
}

// Every length 0..300 at every misalignment 0..7 gives the byte-at-a-time result.
TEST(PstCrc, EqualsReferenceForEveryLengthAndAlignment) {
    std::mt19937 rng(20261212);
    std::vector<std::uint8_t> buffer(300 + 8);
    for (auto& b : buffer)
        b = static_cast<std::uint8_t>(rng());
    for (std::size_t misalign = 0; misalign < 8; ++misalign)
        for (std::size_t len = 0; len <= 300; ++len) {
            auto range = std::span<const std::uint8_t>(buffer).subspan(misalign, len);
            ASSERT_EQ(ComputePstCrc(range), referenceCrc(range)) << len << "@" << misalign;
        }
}

// CRCs stored by Outlook in real pages and blocks: pages cover the bytes before their
// PAGETRAILER, blocks their cb data bytes (compressed 4 KB blocks: the stored bytes).
TEST(PstCrc, MatchesRealPagesAndBlocks) {
    struct Case {
        const char* fragment;
        std::size_t covered;
        std::size_t crcAt;
    };
    const Case cases[] = {
        {"fragments/index_node.1", 500, 508},    // ANSI page
        {"fragments/index_node.2", 496, 500},    // Unicode page
        {"fragments/index_node.3", 4072, 4076},  // 4 KB page
        {"fragments/data_block.1", 1384, 1408 - 12 + 8},
        {"fragments/data_block.2", 3128, 3200 - 16 + 4},
        {"fragments/data_block.3", 7992, 8192 - 24 + 4},
    };
    for (const auto& c : cases) {
        const auto bytes = test::readFixture(c.fragment);
        ASSERT_GE(bytes.size(), c.crcAt + 4) << c.fragment;
        const auto stored = loadLe<std::uint32_t>(bytes.data() + c.crcAt);
        EXPECT_EQ(ComputePstCrc(std::span(bytes).first(c.covered)), stored) << c.fragment;
    }
}

}  // namespace
}  // namespace velmarq::pst
