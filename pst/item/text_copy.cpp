#include "pst/item/text_copy.h"

#include <algorithm>
#include <optional>

#include "pst/ltp/property_types.h"
#include "pst/text/utf16.h"

namespace velmarq::pst {

namespace {

constexpr std::uint16_t PT_MV_STRING8 = 0x101E;
constexpr std::uint16_t kMessageCodePage = 0x3FFD;
constexpr std::uint16_t kInternetCodePage = 0x3FDE;

const CodePageConverter& converterOf(const TextContext& text) {
    static const CodePageConverter fallback;
    return text.converter ? *text.converter : fallback;
}

std::string fromUtf16(std::span<const std::uint8_t> value) {
    std::size_t end = value.size() & ~std::size_t{1};
    for (std::size_t i = 0; i + 1 < value.size(); i += 2)
        if (value[i] == 0 && value[i + 1] == 0) {
            end = i;
            break;
        }
    return utf16LeToUtf8(value.first(end));
}

std::string from8Bit(std::span<const std::uint8_t> value, const TextContext& text) {
    const auto nul = std::find(value.begin(), value.end(), std::uint8_t{0});
    const auto bytes = value.first(static_cast<std::size_t>(nul - value.begin()));
    return converterOf(text).toUtf8(bytes, text.codePage);
}

std::optional<std::uint32_t> codePageCell(const PropertyRow& row, std::uint16_t id) {
    const PropertyCell* c = row.find(id);
    if (!c || c->state != ValueState::Present || c->value.size() < 4)
        return std::nullopt;
    return ZeroExtended32(c->value);
}

}  // namespace

std::string CopyTextAsUtf8(std::span<const std::uint8_t> value, std::uint16_t type,
                           const TextContext& text) {
    if (type == PT_UNICODE || type == PT_MV_UNICODE)
        return fromUtf16(value);
    if (type == PT_STRING8 || type == PT_MV_STRING8)
        return from8Bit(value, text);
    return looksLikeUtf16Le(value) ? fromUtf16(value) : from8Bit(value, text);
}

TextContext ItemTextContext(const PropertyRow& row, const CodePageConverter* converter) {
    TextContext text{converter, kDefaultCodePage};
    const std::uint32_t fallback = converterOf(text).defaultCodePage();
    text.codePage = chooseItemCodePage(codePageCell(row, kMessageCodePage),
                                       codePageCell(row, kInternetCodePage), fallback);
    return text;
}

std::uint32_t ZeroExtended32(std::span<const std::uint8_t> value) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, value.size()); ++i)
        v |= std::uint32_t{value[i]} << (8 * i);
    return v;
}

std::uint16_t ZeroExtended16(std::span<const std::uint8_t> value) {
    return static_cast<std::uint16_t>(
        ZeroExtended32(value.first(std::min<std::size_t>(2, value.size()))));
}

}  // namespace velmarq::pst
