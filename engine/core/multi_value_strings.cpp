/*
 * Splits a stored multi-valued string into spans and turns one such span into UTF-8 text. The
 * spans point into the caller's buffer, which must outlive them.
 */
#include "engine/core/multi_value_strings.h"

#include <algorithm>

#include "pst/core/endian.h"
#include "pst/text/utf16.h"

namespace velmarq::engine {

std::vector<MultiValueString> ParseMultiValueStrings(std::span<const std::uint8_t> value) {
    std::vector<MultiValueString> strings;
    const auto count = pst::readLeAt<std::uint32_t>(value, 0);
    if (!count)
        return strings;
    // Computed in 64 bits: a damaged count cannot wrap the table size.
    const std::uint64_t tableEnd = 4 + 4 * std::uint64_t{*count};
    // Past this check every offset read in the loop lies inside the value, so those reads are
    // dereferenced without a test. A count of 2 puts the table's end at 12.
    if (tableEnd > value.size())
        return strings;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t begin = *pst::readLeAt<std::uint32_t>(value, 4 + 4 * std::size_t{i});
        const std::uint64_t end = i + 1 < *count
                                      ? *pst::readLeAt<std::uint32_t>(value, 8 + 4 * std::size_t{i})
                                      : value.size();
        // In a 20-byte value, offsets 12 and 15 give the spans 12 to 15 and 15 to 20. Were the
        // second offset 5, both strings would go: one ends before it begins, the other begins
        // inside the table.
        if (begin < tableEnd || end < begin || end > value.size())
            continue;
        // The stored index goes along, because skipped strings make the position in the result
        // differ from it.
        strings.push_back({i, value.subspan(begin, end - begin)});
    }
    return strings;
}

std::string MultiValueText(std::span<const std::uint8_t> bytes, const pst::DecodedItem& item,
                           const pst::CodePageConverter* ansiText) {
    std::string text;
    if (ansiText) {
        const std::int32_t internet = item.pMessage ? item.pMessage->nInternetCodepage : 0;
        const std::uint32_t codePage = pst::chooseItemCodePage(
            std::nullopt, internet > 0 ? std::optional<std::uint32_t>(internet) : std::nullopt,
            ansiText->defaultCodePage());
        text = ansiText->toUtf8(bytes, codePage);
    } else {
        text = pst::utf16LeToUtf8(bytes);
    }
    // Without a NUL, find gives npos and the minimum keeps the whole text.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

}  // namespace velmarq::engine
