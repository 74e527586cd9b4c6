// Compressed-RTF values built token by token, so that tests can say exactly which literals and
// dictionary references a stream holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmarq::test {

// An RTF value stored uncompressed ("MELA"): its header, then the text as it is.
std::vector<std::uint8_t> UncompressedRtfValue(std::string_view rtf);

class LzfuWriter {
  public:
    // Literal tokens, one per byte.
    LzfuWriter& literal(std::string_view bytes);
    // A reference to `length` (2 to 17) dictionary bytes from `offset` (0 to 4095, not the write
    // position: that would be the end reference).
    LzfuWriter& reference(unsigned offset, unsigned length);
    // The end reference: a reference to the current write position.
    LzfuWriter& end();

    // How many bytes the tokens so far decode to.
    std::uint64_t decodedSize() const { return decoded_; }
    // Where the dictionary's next byte goes.
    unsigned writePosition() const;

    // The control bytes and tokens, without the header.
    std::vector<std::uint8_t> contents() const;
    // Header and contents. By default COMPSIZE counts the contents plus 12, RAWSIZE is the
    // decoded size and the CRC is that of the contents.
    std::vector<std::uint8_t> value(std::optional<std::uint32_t> compSize = std::nullopt,
                                    std::optional<std::uint32_t> rawSize = std::nullopt) const;

  private:
    struct Token {
        bool isReference;
        std::uint16_t bits;  // the literal byte, or the reference as stored
    };
    std::vector<Token> tokens_;
    std::uint64_t decoded_ = 0;
};

// A value with the given header fields followed by `contents`.
std::vector<std::uint8_t> rtfValue(std::uint32_t compSize, std::uint32_t rawSize,
                                   std::uint32_t compType, std::uint32_t crc,
                                   const std::vector<std::uint8_t>& contents);

}  // namespace velmarq::test
