// The bytes of an HTML body (PR_HTML) and the code page they are in (PR_INTERNET_CPID).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/model/prop_value.h"

namespace velmarq::store {

inline constexpr std::int32_t kCodePageUtf8 = 65001;

struct EncodedHtml {
    Bytes bytes;
    std::int32_t codePage;
};

// HTML text (UTF-8) as body bytes. Kept in the requested code page when its bytes are the same
// there: the page is UTF-8, or the text is ASCII and the page is one whose ASCII range is ASCII.
// Otherwise the body is UTF-8 (no character is lost) and every <meta> charset declaration is
// rewritten to utf-8, so that the bytes, the declaration and the code page agree.
EncodedHtml encodeHtmlBody(std::string_view html, std::int32_t requestedCodePage);

// The charset value of every <meta> tag replaced; the rest of the text as it was.
std::string rewriteMetaCharset(std::string_view html, std::string_view charset);

}  // namespace velmarq::store
