#include "pst/scan/range_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "pst/ndb/crc.h"

namespace velmarq::pst {
namespace {

// Every way of computing it, as far as this processor has them (the slower ones always).
class RangeCrcMethods : public ::testing::TestWithParam<RangeCrc::Method> {};
INSTANTIATE_TEST_SUITE_P(Methods, RangeCrcMethods,
                         ::testing::Values(RangeCrc::Method::Tables, RangeCrc::Method::Clmul,
                                           RangeCrc::Method::WideClmul));

TEST_P(RangeCrcMethods, EqualsTheDirectCrcOfEveryRange) {
    std::mt19937_64 rng(99);
    std::vector<std::uint8_t> data(2 * RangeCrc::kMaxRange + 37);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    RangeCrc crc(GetParam());
    crc.reset(data);
    for (int i = 0; i < 20000; ++i) {
        const std::size_t start = (rng() % (data.size() / 64)) * 64;
        const std::size_t len =
            std::min<std::size_t>(rng() % (RangeCrc::kMaxRange + 1), data.size() - start);
        ASSERT_EQ(crc.range(start, start + len), ComputePstCrc(std::span(data).subspan(start, len)))
            << start << "+" << len;
    }
    EXPECT_EQ(crc.range(0, 0), 0u);
    EXPECT_EQ(crc.range(64, 64 + RangeCrc::kMaxRange),
              ComputePstCrc(std::span(data).subspan(64, RangeCrc::kMaxRange)));
}

// The fast multiplication agrees with zlib's, including at the extremes.
TEST(RangeCrc, MultiplicationAgreesWithZlib) {
    std::mt19937 rng(5);
    std::vector<std::uint32_t> values = {1, 0x80000000u, 0xFFFFFFFFu, 0xEDB88320u};
    for (int i = 0; i < 2000; ++i)
        values.push_back(static_cast<std::uint32_t>(rng()));
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        ASSERT_EQ(RangeCrc::multiply(values[i], values[i + 1]),
                  static_cast<std::uint32_t>(crc32_combine_op(values[i + 1], 0, values[i])))
            << std::hex << values[i] << " * " << values[i + 1];
}

}  // namespace
}  // namespace velmarq::pst
