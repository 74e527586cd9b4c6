// Text as pango takes it for one line: pango stops at the first invalid UTF-8 byte and breaks
// lines at control characters, and a mail's text may have both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmarq::platform {

// The most bytes of one text laid out; the rest is dropped, so that a damaged mail cannot make
// one line cost minutes.
inline constexpr std::size_t kMaxPdfTextBytes = 1 << 20;

// Valid UTF-8 (each malformed byte becomes U+FFFD, surrogates included) without control
// characters other than tab, and without the line and paragraph separators U+2028 and U+2029;
// non-characters (U+FFFE, U+FDD0 ...) become U+FFFD; at most kMaxPdfTextBytes.
std::string PdfLineText(std::string_view text);

}  // namespace velmarq::platform
