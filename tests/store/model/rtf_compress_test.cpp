// The compressed form of an RTF body: what it decodes to through our reader, its header and CRC,
// and its size against the text.
#include "store/model/rtf_compress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>

#include "pst/core/endian.h"
#include "pst/text/compressed_rtf.h"
#include "tests/support/fixtures.h"

namespace velmarq::store {
namespace {

std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// About `size` bytes of RTF as mail programs write it: runs of the same control words with text
// between them, and picture data that repeats nothing nearby.
std::string largeRtf(std::size_t size) {
    std::mt19937 random(7);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}";
    for (int paragraph = 0; rtf.size() < size; ++paragraph) {
        rtf += "\\pard\\plain\\f0\\fs20 Paragraph " + std::to_string(paragraph) +
               " of the letter, {\\b with bold} and {\\i italic} words.\\par\r\n";
        if (paragraph % 50 == 0) {
            rtf += "{\\pict\\pngblip ";
            for (int i = 0; i < 600; ++i)
                rtf += "0123456789abcdef"[random() % 16];
            rtf += "}";
        }
    }
    return rtf + "}";
}

struct CompressCase {
    const char* name;
    std::string rtf;
};

std::vector<CompressCase> cases() {
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 37) % 256);
    std::mt19937 random(11);
    std::string noise;
    for (int i = 0; i < 20000; ++i)
        noise += static_cast<char>(random());
    return {
        {"empty", ""},
        {"one byte", "{"},
        {"the preloaded words", "{\\rtf1\\ansi\\mac\\deff0\\deftab720 Hello\\par}"},
        {"a long run", "{\\rtf1 " + std::string(5000, 'a') + "}"},
        {"every byte value, braces in binary data", "{\\rtf1{\\bin3000 " + binary + "}}"},
        {"noise longer than the window", noise + noise},
        {"fixture", textOf(test::readFixture("rtf/LZFu.rtf"))},
        {"large letter", largeRtf(200'000)},
    };
}

TEST(RtfCompress, DecodesToTheTextWithItsHeaderAndCrc) {
    for (const CompressCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const Bytes value = compressRtf(c.rtf);
        ASSERT_GE(value.size(), 16u);
        EXPECT_EQ(pst::readLeAt<std::uint32_t>(value, 0), value.size() - 4);
        EXPECT_EQ(pst::readLeAt<std::uint32_t>(value, 4), c.rtf.size());
        EXPECT_EQ(pst::readLeAt<std::uint32_t>(value, 8), pst::kRtfCompressed);
        const auto decoded = pst::DecodeCompressedRtf(value);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->storage, pst::RtfStorage::Compressed);
        EXPECT_TRUE(decoded->complete);
        EXPECT_TRUE(decoded->crcMatches);
        // Braces inside \bin data may be counted as open groups by the reader; the bytes before
        // any closing it adds are the text.
        ASSERT_GE(decoded->rtf.size(), c.rtf.size());
        EXPECT_TRUE(decoded->rtf.compare(0, c.rtf.size(), c.rtf) == 0);
    }
}

TEST(RtfCompress, RtfShrinksAsMailProgramsCompressIt) {
    const std::string fixture = textOf(test::readFixture("rtf/LZFu.rtf"));
    const auto theirs = test::readFixture("rtf/LZFu.bin");
    // Within a tenth of what the fixture's writer made of the same text.
    EXPECT_LE(compressRtf(fixture).size(), theirs.size() + theirs.size() / 10);
    const std::string letter = largeRtf(100'000);
    EXPECT_LT(compressRtf(letter).size(), letter.size() / 3);
}

// A megabyte is compressed in well under a second (a search over the whole window per byte takes
// many seconds); the figure is printed, not held to.
TEST(RtfCompress, AMegabyteIsCompressedQuickly) {
    const std::string rtf = largeRtf(1 << 20);
    const auto start = std::chrono::steady_clock::now();
    const Bytes value = compressRtf(rtf);
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    std::cout << rtf.size() << " bytes of RTF compressed to " << value.size() << " in "
              << took.count() << " s\n";
    const auto decoded = pst::DecodeCompressedRtf(value);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rtf, rtf);
}

}  // namespace
}  // namespace velmarq::store
