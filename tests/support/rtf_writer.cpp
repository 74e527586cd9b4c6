/*
 * Builds RTF property values for tests, either stored uncompressed or from tokens a test picks one
 * by one. The writer collects literals and references and tracks how many bytes they decode to,
 * which fixes the write position that references are checked against and the end token needs.
 * Tokens become bytes when the contents are asked for.
 */
#include "tests/support/rtf_writer.h"

#include <cstdlib>

#include "pst/core/endian.h"
#include "pst/ndb/crc.h"
#include "pst/text/compressed_rtf.h"

namespace velmarq::test {

std::vector<std::uint8_t> UncompressedRtfValue(std::string_view rtf) {
    std::vector<std::uint8_t> value(16, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            value[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The first size leaves out its own four bytes but counts the other 12 of the header: 10 bytes
    // of text give 22 and 10. The last header field stays 0.
    put32(0, static_cast<std::uint32_t>(rtf.size() + 12));
    put32(4, static_cast<std::uint32_t>(rtf.size()));
    put32(8, 0x414C454D);  // "MELA"
    value.insert(value.end(), rtf.begin(), rtf.end());
    return value;
}

namespace {
constexpr std::uint64_t kInitialWritePosition = 207;
}

LzfuWriter& LzfuWriter::literal(std::string_view bytes) {
    for (const char c : bytes)
        tokens_.push_back({false, static_cast<std::uint8_t>(c)});
    decoded_ += bytes.size();
    return *this;
}

// Packs a 12-bit dictionary offset and the length less 2 into 16 bits: offset 0x10 and length 5
// give 0x103. The current write position is refused because it would read as the end token.
LzfuWriter& LzfuWriter::reference(unsigned offset, unsigned length) {
    if (offset > 0xFFF || offset == writePosition() || length < 2 || length > 17)
        std::abort();  // a test asked for a token the format cannot hold
    tokens_.push_back({true, static_cast<std::uint16_t>((offset << 4) | (length - 2))});
    decoded_ += length;
    return *this;
}

// A reference to the write position itself marks the end. After three literals that is 210, so the
// token is 0xD20; it decodes to nothing and leaves the count alone.
LzfuWriter& LzfuWriter::end() {
    tokens_.push_back({true, static_cast<std::uint16_t>(writePosition() << 4)});
    return *this;
}

unsigned LzfuWriter::writePosition() const {
    return static_cast<unsigned>((kInitialWritePosition + decoded_) % 4096);
}

std::vector<std::uint8_t> LzfuWriter::contents() const {
    std::vector<std::uint8_t> out;
    std::size_t controlAt = 0;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        // Each group of up to eight tokens is led by a control byte, written as 0 and filled in as
        // references follow, lowest bit first: two literals and a reference give 0x04.
        if (i % 8 == 0) {
            controlAt = out.size();
            out.push_back(0);
        }
        const Token& t = tokens_[i];
        if (t.isReference) {
            out[controlAt] |= static_cast<std::uint8_t>(1u << (i % 8));
            out.push_back(static_cast<std::uint8_t>(t.bits >> 8));
            out.push_back(static_cast<std::uint8_t>(t.bits & 0xFF));
        } else {
            out.push_back(static_cast<std::uint8_t>(t.bits));
        }
    }
    return out;
}

// Either size can be overridden to give a header that disagrees with the contents; the CRC still
// matches them.
std::vector<std::uint8_t> LzfuWriter::value(std::optional<std::uint32_t> compSize,
                                            std::optional<std::uint32_t> rawSize) const {
    const auto data = contents();
    return rtfValue(compSize.value_or(static_cast<std::uint32_t>(data.size() + 12)),
                    rawSize.value_or(static_cast<std::uint32_t>(decoded_)), pst::kRtfCompressed,
                    pst::ComputePstCrc(data), data);
}

std::vector<std::uint8_t> rtfValue(std::uint32_t compSize, std::uint32_t rawSize,
                                   std::uint32_t compType, std::uint32_t crc,
                                   const std::vector<std::uint8_t>& contents) {
    std::vector<std::uint8_t> out(pst::kRtfHeaderSize);
    pst::storeLe<std::uint32_t>(out, 0, compSize);
    pst::storeLe<std::uint32_t>(out, 4, rawSize);
    pst::storeLe<std::uint32_t>(out, 8, compType);
    pst::storeLe<std::uint32_t>(out, 12, crc);
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

}  // namespace velmarq::test
