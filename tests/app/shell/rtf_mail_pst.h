// A small Unicode PST whose inbox holds a mail with only an RTF body (bold, italic, underline, a
// table and Cyrillic text in a Cyrillic font), stored uncompressed as mail programs may, and a
// plain-text mail with a Cc line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmarq::testing {

inline constexpr char kRtfMailSubject[] = "Quarterly figures (RTF)";
inline constexpr char kPlainMailSubject[] = "Plain text with a copy";

// The RTF document of the RTF mail.
std::string RtfMailDocument();

std::vector<std::uint8_t> RtfMailPst();

}  // namespace velmarq::testing
