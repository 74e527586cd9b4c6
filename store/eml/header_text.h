// Checks and clean-ups for text taken from a message before it becomes part of a MIME header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/model/clean_text.h"

namespace velmarq::store::eml {

// "type/subtype" in lower case when the text is one token, a slash and another token (RFC 2045),
// else nothing.
std::optional<std::string> validMimeType(std::string_view text);

// The id without its angle brackets when the text is one message id ("<left@right>", the brackets
// optional, more "@" in the left part allowed) of printable ASCII, else nothing.
std::optional<std::string> validMessageId(std::string_view text);

// The valid message ids of a list separated by blanks or commas, each in angle brackets.
std::vector<std::string> validMessageIds(std::string_view text);

// The whole value as RFC 2047 "B" words in UTF-8, folded between words. For values that a MIME
// reader would otherwise decode: text that itself looks like an encoded word stays literal.
std::string encodedWords(std::string_view utf8);

// A parameter in RFC 2231 form, UTF-8 and percent-encoded, cut into numbered sections on lines of
// their own: "\n name*0*=utf-8''...;\n name*1*=...". Each section holds whole characters.
std::string rfc2231Parameter(std::string_view name, std::string_view utf8);

}  // namespace velmarq::store::eml
