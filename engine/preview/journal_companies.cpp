/*
 * Reads the company names out of the raw multi-valued property and joins them. The count at the
 * front is checked before any entry is parsed: 49 is accepted, while 50, zero or a value too short
 * to hold the count gives an empty text.
 */
#include "engine/preview/journal_companies.h"

#include "engine/core/multi_value_strings.h"
#include "pst/core/endian.h"

namespace velmarq::engine {

std::string JoinedCompanies(const pst::DecodedItem& item, const pst::CodePageConverter* ansiText) {
    if (!item.pJournal || !item.pJournal->pbCompanies)
        return {};
    const std::span<const std::uint8_t> value = item.pJournal->pbCompanies->bytes();
    const std::optional<std::uint32_t> count = pst::readLeAt<std::uint32_t>(value, 0);
    if (!count || *count == 0 || *count > kMostCompanies)
        return {};
    std::string joined;
    for (const MultiValueString& entry : ParseMultiValueStrings(value)) {
        if (entry.bytes.empty())
            continue;
        const std::string name = MultiValueText(entry.bytes, item, ansiText);
        if (name.empty())
            continue;
        joined += name;
        joined += ',';
    }
    // Commas ending the last name go too: "A" and "B," build "A,B,," and return "A,B".
    while (!joined.empty() && joined.back() == ',')
        joined.pop_back();
    return joined;
}

}  // namespace velmarq::engine
