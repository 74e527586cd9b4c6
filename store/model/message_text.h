// Texts read back from a message: the HTML body as text, the RTF body, the HTML shown (stored or
// encapsulated in the RTF), and the plain body, derived from the HTML or RTF one when only those
// were put (so that a PDF or text part is not empty).
#pragma once

#include <optional>
#include <string>

#include "store/model/mapi_message.h"

namespace velmarq::store {

// PR_HTML as UTF-8 text (malformed bytes replaced), or nothing.
std::optional<std::string> htmlTextOf(const MapiMessage& message);
// The RTF of PR_RTF_COMPRESSED (stored either way), or nothing.
std::optional<std::string> rtfTextOf(const MapiMessage& message);
// The HTML a mail shows: PR_HTML as text, else the HTML its RTF body encapsulates (\fromhtml1),
// as it was before encapsulation. Nothing for a plain or text-encapsulating RTF body.
std::optional<std::string> htmlOrEncapsulatedHtmlOf(const MapiMessage& message);
// PR_BODY, or the text of PR_HTML (htmlToText), or the text of the RTF body: its encapsulated
// HTML as text, its encapsulated text, else its visible text. Nothing when none is there.
std::optional<std::string> bodyTextOf(const MapiMessage& message);

}  // namespace velmarq::store
