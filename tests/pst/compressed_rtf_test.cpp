// Compressed RTF: the worked examples of [MS-OXRTFCP] section 3, the sample values, token-level
// cases and damaged values (run under the sanitizers like every test).
#include "pst/text/compressed_rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pst/core/endian.h"
#include "tests/support/fixtures.h"
#include "tests/support/rtf_writer.h"
#include "tests/support/test_bytes.h"

namespace velmarq::pst {
namespace {

using test::LzfuWriter;

// [MS-OXRTFCP] 3.1.1: literals and references into the initial dictionary.
const std::vector<std::uint8_t> kSimpleExample = {
    0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xf1,
    0xc5, 0xc7, 0xa7, 0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32,
    0x35, 0x42, 0x32, 0x0a, 0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62,
    0x77, 0x05, 0xb0, 0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0};
const std::string kSimpleText = "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n";

// [MS-OXRTFCP] 3.1.2: a reference that reads bytes it is writing itself.
const std::vector<std::uint8_t> kCrossingExample = {
    0x1a, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xe2, 0xd4, 0x4b,
    0x51, 0x41, 0x00, 0x04, 0x20, 0x57, 0x58, 0x59, 0x5a, 0x0d, 0x6e, 0x7d, 0x01, 0x0e, 0xb0};
const std::string kCrossingText = "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}";

std::vector<std::uint8_t> withField(std::vector<std::uint8_t> value, std::size_t at,
                                    std::uint32_t field) {
    storeLe<std::uint32_t>(value, at, field);
    return value;
}

std::string bytesAsString(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(CompressedRtf, WorkedExamplesDecodeExactly) {
    for (const auto& [value, text] :
         {std::pair{kSimpleExample, kSimpleText}, std::pair{kCrossingExample, kCrossingText}}) {
        const auto decoded = DecodeCompressedRtf(value);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->rtf, text);
        EXPECT_EQ(decoded->storage, RtfStorage::Compressed);
        EXPECT_TRUE(decoded->complete);
        EXPECT_EQ(decoded->bracesAdded, 0u);
        EXPECT_TRUE(decoded->crcMatches);
        EXPECT_EQ(DecompressRtf(value), text);
        EXPECT_EQ(DecompressRtf64(value), text);
    }
}

// The sample text of LZFu.bin was written by a decoder whose initial dictionary holds LF CR at
// positions 168-169 instead of the CR LF of [MS-OXRTFCP] (the first worked example needs CR LF:
// its closing "\r\n" is a reference to 168). Every line break of LZFu.bin comes from such a
// reference, so the exact text has CR LF where the sample has LF CR, and differs nowhere else.
std::string withCrLf(std::string text) {
    for (std::size_t at = text.find("\n\r"); at != std::string::npos;
         at = text.find("\n\r", at + 2))
        text.replace(at, 2, "\r\n");
    return text;
}

TEST(CompressedRtf, SampleValuesDecodeToTheirText) {
    struct Case {
        const char* value;
        const char* text;
        RtfStorage storage;
        bool lineBreaksAsSpecified;
    };
    const Case cases[] = {
        {"rtf/LZFu.bin", "rtf/LZFu.rtf", RtfStorage::Compressed, true},
        {"rtf/MELA.bin", "rtf/MELA.rtf", RtfStorage::Uncompressed, false},
    };
    for (const auto& c : cases) {
        const auto value = test::readFixture(c.value);
        auto text = bytesAsString(test::readFixture(c.text));
        if (c.lineBreaksAsSpecified) {
            const auto fixed = withCrLf(text);
            EXPECT_NE(fixed, text) << "the sample has line breaks to correct";
            text = fixed;
        }
        ASSERT_FALSE(text.empty()) << c.text;
        const auto decoded = DecodeCompressedRtf(value);
        ASSERT_TRUE(decoded) << c.value;
        EXPECT_EQ(decoded->rtf, text) << c.value;
        EXPECT_EQ(decoded->storage, c.storage) << c.value;
        EXPECT_TRUE(decoded->complete) << c.value;
        EXPECT_TRUE(decoded->crcMatches) << c.value;
        EXPECT_EQ(DecompressRtf64(value), text) << c.value;
    }
}

// Token-level streams: what each decodes to, whether the end reference was reached and how
// many braces were added.
TEST(CompressedRtf, TokenStreams) {
    struct Case {
        const char* what;
        LzfuWriter stream;
        std::string rtf;
        bool complete;
        std::uint64_t bracesAdded;
    };
    const std::string eighteenA(18, 'A');
    const Case cases[] = {
        {"offset 0 length 6 copies the dictionary's start",
         LzfuWriter().reference(0, 6).literal("}").end(), "{\\rtf1}", true, 0},
        {"a reference overlapping its own output repeats one byte",
         LzfuWriter().literal("{A").reference(208, 17).literal("}").end(), "{" + eighteenA + "}",
         true, 0},
        {"the end reference stops the decoding",
         LzfuWriter().literal("{a}").end().literal("ignored"), "{a}", true, 0},
        {"literals up to the end reference are all kept",
         LzfuWriter().literal("{\\rtf1 literal tokens only}").end(), "{\\rtf1 literal tokens only}",
         true, 0},
        {"a complete stream with an open group is closed", LzfuWriter().reference(0, 6).end(),
         "{\\rtf1}", true, 1},
        {"a stream without an end reference is closed to depth 0",
         LzfuWriter().literal("{\\rtf1{\\b bold"), "{\\rtf1{\\b bold}}", false, 2},
        {"a stream without an end reference whose groups are closed gets nothing",
         LzfuWriter().literal("{\\rtf1 done}"), "{\\rtf1 done}", false, 0},
        {"escaped braces do not count", LzfuWriter().literal("{\\rtf1 \\{\\}\\\\}").end(),
         "{\\rtf1 \\{\\}\\\\}", true, 0},
        {"a dangling backslash would escape the closing brace", LzfuWriter().literal("{\\rtf1 x\\"),
         "{\\rtf1 x}", false, 1},
        {"no tokens at all", LzfuWriter(), "", false, 0},
    };
    for (const auto& c : cases) {
        const auto value = c.stream.value();
        const auto decoded = DecodeCompressedRtf(value);
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->rtf, c.rtf) << c.what;
        EXPECT_EQ(decoded->complete, c.complete) << c.what;
        EXPECT_EQ(decoded->bracesAdded, c.bracesAdded) << c.what;
        EXPECT_TRUE(decoded->crcMatches) << c.what;
        EXPECT_EQ(DecompressRtf64(value), decoded->rtf) << c.what;
    }
}

// The dictionary keeps the last 4096 bytes: after wrapping, a reference reads what was written,
// not the initial string.
TEST(CompressedRtf, DictionaryWrapsAt4096) {
    // 4096 - 207 bytes fill the dictionary up to its end; "xyz" then lands at positions 0 to 2.
    const std::string filler((4096 - 207), '.');
    LzfuWriter w;
    w.literal(filler).literal("xyz").reference(0, 3).end();
    EXPECT_EQ(DecompressRtf(w.value()), filler + "xyz" + "xyz");
}

TEST(CompressedRtf, HeaderDecidesWhetherThereIsAResult) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> value;
        bool result;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"shorter than the header",
         std::vector<std::uint8_t>(kSimpleExample.begin(), kSimpleExample.begin() + 15), false},
        {"header alone, LZFu", test::rtfValue(12, 0, kRtfCompressed, 0, {}), true},
        {"header alone, MELA", test::rtfValue(12, 0, kRtfUncompressed, 0, {}), true},
        {"COMPTYPE zero", withField(kSimpleExample, 8, 0), false},
        {"COMPTYPE byte-swapped LZFu", withField(kSimpleExample, 8, 0x4C5A4675), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeCompressedRtf(c.value).has_value(), c.result) << c.what;
}

// MELA returns the bytes after the header, as many as RAWSIZE says and the value holds.
TEST(CompressedRtf, UncompressedValues) {
    const std::vector<std::uint8_t> body = {'{', '\\', 'r', 't', 'f', '1', ' ', 'x', '}'};
    struct Case {
        const char* what;
        std::uint32_t compSize;
        std::uint32_t rawSize;
        std::uint32_t crc;
        std::string rtf;
        bool complete;
        bool crcMatches;
    };
    const Case cases[] = {
        {"RAWSIZE equal to the body", 21, 9, 0, "{\\rtf1 x}", true, true},
        {"RAWSIZE shorter: cut there", 21, 4, 0, "{\\rt", true, true},
        {"RAWSIZE 0", 21, 0, 0, "", true, true},
        {"RAWSIZE beyond the value", 21, 0xFFFFFFFF, 0, "{\\rtf1 x}", false, true},
        {"COMPSIZE ignored", 0xFFFFFFFF, 9, 0, "{\\rtf1 x}", true, true},
        {"a CRC other than 0 is reported only", 21, 9, 0x1234, "{\\rtf1 x}", true, false},
    };
    for (const auto& c : cases) {
        const auto value = test::rtfValue(c.compSize, c.rawSize, kRtfUncompressed, c.crc, body);
        const auto decoded = DecodeCompressedRtf(value);
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->storage, RtfStorage::Uncompressed) << c.what;
        EXPECT_EQ(decoded->rtf, c.rtf) << c.what;
        EXPECT_EQ(decoded->complete, c.complete) << c.what;
        EXPECT_EQ(decoded->bracesAdded, 0u) << c.what;
        EXPECT_EQ(decoded->crcMatches, c.crcMatches) << c.what;
    }
}

// Damaged sizes in the header change neither what is read nor what comes out.
TEST(CompressedRtf, DamagedSizeFieldsAreOnlyHints) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> value;
        bool crcMatches;
    };
    const Case cases[] = {
        {"COMPSIZE larger than the value", withField(kSimpleExample, 0, 0xFFFFFFFF), false},
        {"COMPSIZE 0", withField(kSimpleExample, 0, 0), false},
        {"COMPSIZE 17", withField(kSimpleExample, 0, 17), false},
        {"RAWSIZE 0", withField(kSimpleExample, 4, 0), true},
        {"RAWSIZE 0xFFFFFFFF", withField(kSimpleExample, 4, 0xFFFFFFFF), true},
        {"CRC wrong", withField(kSimpleExample, 12, 0), false},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeCompressedRtf(c.value);
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->rtf, kSimpleText) << c.what;
        EXPECT_TRUE(decoded->complete) << c.what;
        EXPECT_EQ(decoded->crcMatches, c.crcMatches) << c.what;
    }
}

// The decoded text without the braces the decoder added.
std::string withoutAddedBraces(const RtfDecoding& d) {
    return d.rtf.substr(0, d.rtf.size() - d.bracesAdded);
}

// Every cut of the examples, inside references included: the decoder reads nothing past the cut
// (the sanitizers watch), and what it gives is the start of the full text.
TEST(CompressedRtf, CutValuesGiveAPrefixOfTheText) {
    for (const auto& [value, text] :
         {std::pair{kSimpleExample, kSimpleText}, std::pair{kCrossingExample, kCrossingText},
          std::pair{test::readFixture("rtf/LZFu.bin"),
                    withCrLf(bytesAsString(test::readFixture("rtf/LZFu.rtf")))}}) {
        for (std::size_t cut = kRtfHeaderSize; cut < value.size(); ++cut) {
            const std::vector<std::uint8_t> part(value.begin(), value.begin() + cut);
            const auto decoded = DecodeCompressedRtf(part);
            ASSERT_TRUE(decoded) << cut;
            EXPECT_FALSE(decoded->complete) << cut;
            const std::string kept = withoutAddedBraces(*decoded);
            EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << cut;
            EXPECT_EQ(openRtfGroups(decoded->rtf), 0u) << cut;
        }
    }
    // Cut between the two bytes of the first reference: nothing decoded.
    const std::vector<std::uint8_t> inside(kSimpleExample.begin(), kSimpleExample.begin() + 18);
    EXPECT_EQ(DecompressRtf(inside), "");
}

// Noise after a valid header: any output is at most 8 times the input (plus closing braces),
// whatever RAWSIZE claims.
TEST(CompressedRtf, NoiseStaysWithinTheExpansionBound) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const auto noise = test::noise(seed * 37, seed);
        for (const std::uint32_t rawSize : {0u, 100u, 0xFFFFFFFFu}) {
            const auto value = test::rtfValue(0xFFFFFFFF, rawSize, kRtfCompressed, 0, noise);
            const auto decoded = DecodeCompressedRtf(value);
            ASSERT_TRUE(decoded);
            EXPECT_LE(decoded->rtf.size() - decoded->bracesAdded, 8 * noise.size()) << seed;
            EXPECT_EQ(DecompressRtf64(value), decoded->rtf);
        }
    }
}

// A long stream of maximal references with RAWSIZE 0: the output grows to its full size.
TEST(CompressedRtf, OutputGrowsBeyondRawSize) {
    LzfuWriter w;
    w.literal("{x");
    for (int i = 0; i < 20000; ++i)  // the byte before the write position: "x" again and again
        w.reference((w.writePosition() + 4095) % 4096, 17);
    w.literal("}").end();
    const auto decoded = DecodeCompressedRtf(w.value(std::nullopt, 0));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rtf, "{" + std::string(w.decodedSize() - 2, 'x') + "}");
    EXPECT_TRUE(decoded->complete);
}

// A picture of brace bytes in binary form: a complete document gains no brace, and one cut after
// the picture is closed as its groups stand.
TEST(CompressedRtf, BinaryDataHoldsNoGroups) {
    std::string picture;
    for (int i = 0; i < 300; ++i)
        picture += i % 3 == 0 ? '}' : '{';
    picture += std::string("\x00\\", 2);
    const std::string document = "{\\rtf1{\\*\\pict\\wmetafile8\\bin" +
                                 std::to_string(picture.size()) + " " + picture + "}\\par}";
    const auto complete = DecodeCompressedRtf(LzfuWriter().literal(document).end().value());
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->rtf, document);
    EXPECT_EQ(complete->bracesAdded, 0u);

    const std::string cut = document.substr(0, document.size() - 5);  // before "\par}"
    const auto part = DecodeCompressedRtf(LzfuWriter().literal(cut).value());
    ASSERT_TRUE(part);
    EXPECT_EQ(part->rtf, cut + "}");
    EXPECT_EQ(part->bracesAdded, 1u);
}

TEST(CompressedRtf, OpenGroupsCount) {
    struct Case {
        const char* rtf;
        std::uint64_t open;
    };
    const Case cases[] = {
        {"", 0},
        {"{", 1},
        {"{{}", 1},
        {"}{", 1},
        {"\\{", 0},
        {"\\\\{", 1},
        {"{\\}", 1},
        {"{\\'7b}", 0},
        {"}}}", 0},
        {"{\\rtf1{\\b x}", 1},
        {"{\\b{", 2},  // a control word's end is no escape
        // The N bytes after \binN (and its blank) are data, not groups.
        {"{\\bin4 {{{}}", 0},
        {"{\\bin2{{}", 0},
        {"{\\bin3 \\{{}", 0},
        {"{\\bin0 {}", 1},
        {"{\\bin10 {{", 1},  // at most to the end
        {"{\\bin-3 {", 2},
        {"{\\binary{", 2},
        {"{\\bin", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openRtfGroups(c.rtf), c.open) << c.rtf;
}

}  // namespace
}  // namespace velmarq::pst
