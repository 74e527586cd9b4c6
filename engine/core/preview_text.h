// Text rules the previews share: the code page of an HTML body and its text as UTF-8, and the
// name shown for an attachment. Decoded item text is UTF-8 already and needs no conversion.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pst/text/code_page.h"

namespace velmarq::engine {

// The Windows code page of a charset name: the first known name found anywhere in the
// lower-cased text; 65001 when none is.
std::uint32_t CharsetToCodePage(std::string_view charset);

// The code page an HTML body declares: the text between its first "charset=" and the next ">",
// white space trimmed, through CharsetToCodePage; 65001 when there is no such text.
std::uint32_t HtmlCharsetCodePage(std::span<const std::uint8_t> html);

// Whether the body declares a charset by that same rule: false when it has no "charset=" followed
// by a name before the next ">", where HtmlCharsetCodePage falls back to 65001.
bool HtmlDeclaresCharset(std::span<const std::uint8_t> html);

// The HTML body as UTF-8: read in the item's internet code page (0x3FDE) when that is positive,
// else in the page the body declares.
std::string HtmlBodyText(std::span<const std::uint8_t> html, std::int32_t internetCodePage,
                         const pst::CodePageConverter& converter);

// The name an attachment is shown under: its name, or "Unknown" when that is longer than 248
// bytes.
std::string AttachmentDisplayName(std::string_view name);

}  // namespace velmarq::engine
