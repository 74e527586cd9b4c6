// Texts read back from a message: the HTML body as text, and the plain body, derived from the
// HTML one when only HTML was put (so that a PDF or text part of an HTML mail is not empty).
#pragma once

#include <optional>
#include <string>

#include "store/model/mapi_message.h"

namespace velmarq::store {

// PR_HTML as UTF-8 text (malformed bytes replaced), or nothing.
std::optional<std::string> htmlTextOf(const MapiMessage& message);
// PR_BODY, or the text of PR_HTML (htmlToText), or nothing.
std::optional<std::string> bodyTextOf(const MapiMessage& message);

}  // namespace velmarq::store
