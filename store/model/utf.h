// The few UTF-8 and UTF-16 steps the model needs itself (one-off entry ids, HTML entities, the
// subject prefix). Malformed UTF-8 never stops a conversion: each bad byte becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmarq::store::utf {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at pos, advancing pos past it (by one byte for a malformed sequence).
char32_t decodeNext(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t codePoint);
// Little-endian UTF-16, without a terminator.
void appendUtf16Le(std::vector<std::uint8_t>& out, std::string_view text);
// The text with every malformed sequence replaced.
std::string sanitize(std::string_view text);
bool isAscii(std::string_view text);
// Upper case of the letters a to z only.
std::string asciiUpper(std::string_view text);
// Equality ignoring the case of the letters A to Z only.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace velmarq::store::utf
