#include "store/rtf/rtf_fonts.h"

#include "pst/text/code_page.h"

namespace velmarq::store {
namespace {

struct CharsetPage {
    std::int32_t charset;
    std::uint32_t codePage;
};

// Character sets 1 (default) and 2 (symbol) name no code page: the document's own holds.
constexpr CharsetPage kCharsetPages[] = {
    {0, 1252},   {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002}, {83, 10005},
    {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029}, {89, 10007}, {128, 932},
    {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
    {177, 1255}, {178, 1256}, {179, 1256}, {180, 1256}, {181, 1255}, {186, 1257}, {204, 1251},
    {222, 874},  {238, 1250}, {254, 437},  {255, 850},
};

std::optional<std::uint32_t> convertible(std::int64_t codePage) {
    if (codePage <= 0 || codePage > 0xFFFF)
        return std::nullopt;
    const auto page = static_cast<std::uint32_t>(codePage);
    if (!pst::iconvNameOfCodePage(page))
        return std::nullopt;
    return page;
}

}  // namespace

std::optional<std::uint32_t> codePageOfCharset(std::int32_t charset) {
    for (const auto& entry : kCharsetPages)
        if (entry.charset == charset)
            return convertible(entry.codePage);
    return std::nullopt;
}

void RtfFontTable::define(std::int32_t font) {
    defining_ = font;
    if (fonts_.size() < kMaxFonts)
        fonts_.try_emplace(font);
}

RtfFontTable::Entry* RtfFontTable::current() {
    if (!defining_)
        return nullptr;
    const auto found = fonts_.find(*defining_);
    return found == fonts_.end() ? nullptr : &found->second;
}

void RtfFontTable::setCharset(std::int32_t charset) {
    if (Entry* entry = current())
        entry->fromCharset = codePageOfCharset(charset);
}

void RtfFontTable::setCodePage(std::int32_t codePage) {
    if (Entry* entry = current())
        entry->fromCodePage = convertible(codePage);
}

std::optional<std::uint32_t> RtfFontTable::codePage(std::int32_t font) const {
    const auto found = fonts_.find(font);
    if (found == fonts_.end())
        return std::nullopt;
    const Entry& entry = found->second;
    return entry.fromCodePage ? entry.fromCodePage : entry.fromCharset;
}

}  // namespace velmarq::store
