#include "pst/ndb/crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace velmarq::pst {
namespace {

std::vector<std::uint8_t> parseHex(const std::vector<std::uint8_t>& text) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(Crypt, TableIsThePublishedOne) {
    const auto published = parseHex(test::readFixture("format/mpbbcrypt.hex"));
    ASSERT_EQ(published.size(), 768u);
    EXPECT_TRUE(std::equal(published.begin(), published.end(), kMpbbCrypt.begin()));
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(kMpbbCrypt[512 + kMpbbCrypt[b]], b) << "the third part inverts the first";
}

// The heap signatures of a property and a table context, as they read once permuted: a typo in
// the table or in these patterns shows here.
TEST(Crypt, PermutedHeapPatterns) {
    struct Case {
        std::vector<std::uint8_t> plain, permuted;
    };
    const Case cases[] = {
        {{0xEC, 0xBC}, {0xFF, 0x93}}, {{0x20, 0x00}, {0x4C, 0x41}}, {{0xB5, 0x02}, {0xA6, 0x13}},
        {{0xEC, 0x7C}, {0xFF, 0x1C}}, {{0x40, 0x00}, {0xAA, 0x41}}, {{0xB5, 0x04}, {0xA6, 0xA8}},
    };
    for (auto c : cases) {
        auto bytes = c.plain;
        EncodePermute(bytes);
        EXPECT_EQ(bytes, c.permuted);
        DecodePstBlock(bytes, NDB_CRYPT_PERMUTE, 0);
        EXPECT_EQ(bytes, c.plain);
    }
}

// Permutation works on 64 bytes at once where the processor can, then on pairs of bytes and a
// byte tail: every value lands in every place of each, at every length and start.
TEST(Crypt, PermuteIsTheTableAtEveryPlace) {
    std::vector<std::uint8_t> all(256 + 64);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t start = 0; start < 9; ++start)
        for (std::size_t size = 0; start + size <= all.size(); size += size < 40 ? 1 : 37) {
            std::vector<std::uint8_t> bytes(
                all.begin() + static_cast<std::ptrdiff_t>(start),
                all.begin() + static_cast<std::ptrdiff_t>(start + size));
            const std::vector<std::uint8_t> plain = bytes;
            EncodePermute({bytes.data(), bytes.size()});
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(bytes[i], kMpbbCrypt[plain[i]]) << start << " " << size << " " << i;
            DecodePermute({bytes.data(), bytes.size()});
            ASSERT_EQ(bytes, plain) << start << " " << size;
        }
}

TEST(Crypt, DecodeInvertsEncodeForEveryMethodAndManyKeys) {
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> bids = {0, 1, 4, 0xFFFF, 0x10000, 0xFFFFFFFF, 0x1'0000'0004ull};
    for (int i = 0; i < 200; ++i)
        bids.push_back(rng());
    for (CryptMethod method : {NDB_CRYPT_NONE, NDB_CRYPT_PERMUTE, NDB_CRYPT_CYCLIC, CryptMethod{7}})
        for (std::uint64_t bid : bids) {
            std::vector<std::uint8_t> plain(rng() % 600);
            for (auto& b : plain)
                b = static_cast<std::uint8_t>(rng());
            auto bytes = plain;
            EncodePstBlock(bytes, method, bid);
            if (method == NDB_CRYPT_PERMUTE || method == NDB_CRYPT_CYCLIC) {
                if (plain.size() > 16) {
                    EXPECT_NE(bytes, plain);
                }
            } else {
                EXPECT_EQ(bytes, plain) << "an unknown method leaves the bytes alone";
            }
            DecodePstBlock(bytes, method, bid);
            ASSERT_EQ(bytes, plain) << int(method) << " bid " << bid;
        }
}

TEST(Crypt, CyclicKeyIsTheLowThirtyTwoBitsOfTheBid) {
    std::vector<std::uint8_t> a(64, 0x5A), b(64, 0x5A), c(64, 0x5A);
    DecodePstBlock(a, NDB_CRYPT_CYCLIC, 0x7'1234'5678ull);
    DecodePstBlock(b, NDB_CRYPT_CYCLIC, 0x1234'5678ull);
    DecodeCyclic(c, 0x1234'5678u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // The key word advances per byte: equal input bytes do not give equal output bytes.
    EXPECT_NE(a[0], a[1]);
}

}  // namespace
}  // namespace velmarq::pst
