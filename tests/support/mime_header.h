// The text of a header as a mail reader writes it: folded lines joined and RFC 2047 encoded words
// ("=?charset?B|Q?...?=") decoded to UTF-8. Words in UTF-8, US-ASCII and ISO-8859-1 are decoded;
// others stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace velmarq::test {

// The value of the first header called name ("Subject") in the message's header block; empty
// when there is none.
std::string HeaderValue(std::string_view message, std::string_view name);

// The value with its encoded words decoded; blanks between two encoded words are dropped.
std::string DecodeEncodedWords(std::string_view value);

}  // namespace velmarq::test
