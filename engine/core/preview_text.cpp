/*
 * Works out the code page of an HTML body, converts the body to UTF-8 and limits attachment names.
 * HtmlBodyText takes the item's own code page when there is one. Otherwise declaredCharset cuts
 * the name out of the raw bytes and CharsetToCodePage looks it up in kCharsets.
 * HtmlDeclaresCharset relies on the same cut, so the two agree on whether a name is there.
 */
#include "engine/core/preview_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "pst/text/utf16.h"

namespace velmarq::engine {
namespace {

// Names must be written in lower case, because they are searched for in lower-cased text.
struct CharsetName {
    std::string_view name;
    std::uint32_t codePage;
};

// Searched in this order, by substring: a longer name comes before any name it contains.
constexpr std::array<CharsetName, 39> kCharsets{{
    {"big5", 950},          {"euc-jp", 51932},      {"euc-kr", 51949},      {"gb2312", 936},
    {"hz-gb-2312", 52936},  {"iso-2022-jp", 50220}, {"iso-2022-kr", 50225}, {"iso-8859-15", 28605},
    {"iso-8859-1", 28591},  {"iso-8859-2", 28592},  {"iso-8859-3", 28593},  {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},  {"iso-8859-6", 28596},  {"iso-8859-7", 28597},  {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},  {"shift_jis", 932},     {"tis-620", 874},       {"utf-16", 1200},
    {"utf-7", 65000},       {"utf-8", 65001},       {"gb_2312-80", 936},    {"ks_c_5601-1987", 949},
    {"us-ascii", 20127},    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
    {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256},
    {"windows-1257", 1257}, {"windows-1258", 1258}, {"windows-874", 874},   {"windows-936", 936},
    {"koi8-r", 20866},      {"koi8-u", 21866},      {"gb2313", 936},
}};

constexpr std::uint32_t kUtf16CodePage = 1200;
constexpr std::size_t kMaxDisplayNameBytes = 248;

// Changes only A to Z, whatever the locale; bytes of UTF-8 sequences pass unchanged.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The name after the body's first "charset=", up to the next ">", white space trimmed; nothing
// when there is no such name.
std::optional<std::string_view> declaredCharset(std::span<const std::uint8_t> html) {
    // A view of the caller's bytes: the name returned points into the HTML and is valid only as
    // long as it.
    const std::string_view text(reinterpret_cast<const char*>(html.data()), html.size());
    constexpr std::string_view kKey = "charset=";
    const std::size_t key = text.find(kKey);
    if (key == std::string_view::npos)
        return std::nullopt;
    // Searching from the key skips any earlier ">". The key holds no ">" itself, so the length
    // below cannot drop under zero.
    const std::size_t close = text.find('>', key);
    if (close == std::string_view::npos)
        return std::nullopt;
    // For charset=utf-8"> with the key at 10 and the ">" at 24, this takes 24 - 10 - 8 = 6 bytes,
    // the closing quote included.
    std::string_view name = text.substr(key + kKey.size(), close - key - kKey.size());
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back()))
        name.remove_suffix(1);
    // A name of white space only counts as no declaration.
    if (name.empty())
        return std::nullopt;
    return name;
}

}  // namespace

std::uint32_t CharsetToCodePage(std::string_view charset) {
    const std::string lower = lowerAscii(charset);
    // Matching by substring lets a name keep quotes or a slash around it. Order matters: were
    // "iso-8859-1" tried before "iso-8859-15", the latter would give 28591 instead of 28605.
    for (const CharsetName& known : kCharsets)
        if (lower.find(known.name) != std::string::npos)
            return known.codePage;
    return pst::kCodePageUtf8;
}

std::uint32_t HtmlCharsetCodePage(std::span<const std::uint8_t> html) {
    const std::optional<std::string_view> name = declaredCharset(html);
    // 65001 can thus mean a declared UTF-8, an unknown name or no name at all.
    return name ? CharsetToCodePage(*name) : pst::kCodePageUtf8;
}

bool HtmlDeclaresCharset(std::span<const std::uint8_t> html) {
    // True for an unknown name as well, since only its presence is tested.
    return declaredCharset(html).has_value();
}

std::string HtmlBodyText(std::span<const std::uint8_t> html, std::int32_t internetCodePage,
                         const pst::CodePageConverter& converter) {
    // Zero and negative values count as not set and leave the choice to the body.
    const std::uint32_t codePage = internetCodePage > 0
                                       ? static_cast<std::uint32_t>(internetCodePage)
                                       : HtmlCharsetCodePage(html);
    // UTF-16 goes to its own decoder instead of the converter, whether the page came from the item
    // or from the body.
    if (codePage == kUtf16CodePage)
        return pst::utf16LeToUtf8(html);
    return converter.toUtf8(html, codePage);
}

std::string AttachmentDisplayName(std::string_view name) {
    // Counts bytes, not characters: 248 are kept, 249 give "Unknown". Replacing the whole name
    // avoids cutting a UTF-8 sequence in half.
    return name.size() > kMaxDisplayNameBytes ? std::string("Unknown") : std::string(name);
}

}  // namespace velmarq::engine
