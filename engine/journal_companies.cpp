/*
 * Builds one comma-separated text from a journal entry's stored company names. The value is split
 * into entries, each entry is decoded to UTF-8 and cut at its first NUL, and entries that end up
 * empty are left out.
 */
#include "engine/journal_companies.h"

#include <algorithm>

#include "engine/multi_value_strings.h"
#include "pst/core/endian.h"
#include "pst/text/utf16.h"

namespace velmarq::engine {
namespace {

std::string nameText(std::span<const std::uint8_t> bytes, const pst::DecodedItem& item,
                     const pst::CodePageConverter* ansiText) {
    std::string text;
    // Without a converter the bytes are read as UTF-16LE. With one, the message's internet code
    // page is offered only when above zero, next to the converter's default.
    if (ansiText) {
        const std::int32_t internet = item.pMessage ? item.pMessage->nInternetCodepage : 0;
        const std::uint32_t codePage = pst::chooseItemCodePage(
            std::nullopt, internet > 0 ? std::optional<std::uint32_t>(internet) : std::nullopt,
            ansiText->defaultCodePage());
        text = ansiText->toUtf8(bytes, codePage);
    } else {
        text = pst::utf16LeToUtf8(bytes);
    }
    // A name ends at its first NUL, as stored text does.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

}  // namespace

std::string JoinedCompanies(const pst::DecodedItem& item, const pst::CodePageConverter* ansiText) {
    if (!item.pJournal || !item.pJournal->pbCompanies)
        return {};
    const std::span<const std::uint8_t> value = item.pJournal->pbCompanies->bytes();
    const std::optional<std::uint32_t> count = pst::readLeAt<std::uint32_t>(value, 0);
    // The count is the value's first four bytes. One above the limit gives no names at all, not
    // the first few.
    if (!count || *count == 0 || *count > kMostCompanies)
        return {};
    std::string joined;
    for (const MultiValueString& entry : ParseMultiValueStrings(value)) {
        if (entry.bytes.empty())
            continue;
        const std::string name = nameText(entry.bytes, item, ansiText);
        if (name.empty())
            continue;
        joined += name;
        joined += ',';
    }
    // Each name was added with a comma after it, so "A,B," becomes "A,B". Commas that the last
    // name itself ends in are removed too.
    while (!joined.empty() && joined.back() == ',')
        joined.pop_back();
    return joined;
}

}  // namespace velmarq::engine
