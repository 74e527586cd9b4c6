// Text from a damaged or hostile mailbox made one clean line before it becomes a header's value,
// whichever file format shows it.
#pragma once

#include <string>
#include <string_view>

namespace velmarq::store {

// The text without CR, LF and other control characters (C0, DEL and C1), so that a value can
// never start a header line of its own; blanks at both ends trimmed. Malformed UTF-8 becomes
// U+FFFD, so that GMime always gets UTF-8.
std::string cleanHeaderText(std::string_view text);
// The same without the trimming, for a value whose blanks at the ends are part of it.
std::string cleanHeaderLine(std::string_view text);

}  // namespace velmarq::store
