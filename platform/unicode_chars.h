// Code points of UTF-8 text, for the filters that make text from a mailbox safe to name files
// with and to draw.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmarq::platform {

// The length of the well-formed UTF-8 sequence at the start of s and its code point, or 0 when
// the first byte does not start one (overlong forms, surrogates and values above U+10FFFF are not
// well formed).
std::size_t DecodeUtf8Char(std::string_view s, char32_t& code);

// U+FDD0 to U+FDEF and the last two code points of every plane (U+FFFE, U+FFFF, U+1FFFE ...).
bool IsNonCharacter(char32_t code);

// The characters that change the direction text is shown in: the marks, the embeddings and
// overrides, and the isolates. A name holding them can show as another name.
bool IsBidiControl(char32_t code);

}  // namespace velmarq::platform
