#include "store/model/html_body.h"

#include <algorithm>
#include <array>

#include "store/model/utf.h"

namespace velmarq::store {
namespace {

// Code pages whose bytes 0x00 to 0x7F are ASCII (Windows, ISO 8859, the CJK multi-byte pages,
// KOI8, Mac Roman, ISO-2022-JP in its initial state), sorted.
constexpr std::array<std::int32_t, 40> kAsciiCompatible{
    437,   850,   852,   866,   874,   932,   936,   949,   950,   1250,
    1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  10000, 20127,
    20866, 21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598,
    28599, 28603, 28605, 50220, 50221, 50222, 51932, 51936, 51949, 54936};

bool keepsAsciiBytes(std::int32_t codePage) {
    return std::binary_search(kAsciiCompatible.begin(), kAsciiCompatible.end(), codePage);
}

}  // namespace

std::string rewriteMetaCharset(std::string_view html, std::string_view charset) {
    const std::string upper = utf::asciiUpper(html);
    std::string out;
    std::size_t copied = 0;
    std::size_t pos = 0;
    while ((pos = upper.find("<META", pos)) != std::string::npos) {
        std::size_t end = upper.find('>', pos);
        if (end == std::string::npos)
            end = upper.size();
        std::size_t at = std::string_view(upper).substr(pos, end - pos).find("CHARSET");
        if (at != std::string::npos) {
            at += pos + 7;
            while (at < end && (upper[at] == ' ' || upper[at] == '='))
                ++at;
            if (at < end && (upper[at] == '"' || upper[at] == '\''))
                ++at;
            std::size_t valueEnd = at;
            while (valueEnd < end && upper[valueEnd] != '"' && upper[valueEnd] != '\'' &&
                   upper[valueEnd] != ';' && upper[valueEnd] != ' ' && upper[valueEnd] != '/')
                ++valueEnd;
            out.append(html.substr(copied, at - copied));
            out.append(charset);
            copied = valueEnd;
        }
        pos = end;
    }
    out.append(html.substr(copied));
    return out;
}

EncodedHtml encodeHtmlBody(std::string_view html, std::int32_t requestedCodePage) {
    if (requestedCodePage == kCodePageUtf8 ||
        (keepsAsciiBytes(requestedCodePage) && utf::isAscii(html)))
        return {Bytes(html.begin(), html.end()), requestedCodePage};
    const std::string text = rewriteMetaCharset(utf::sanitize(html), "utf-8");
    return {Bytes(text.begin(), text.end()), kCodePageUtf8};
}

}  // namespace velmarq::store
