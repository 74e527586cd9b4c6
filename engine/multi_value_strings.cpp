/*
 * Splits a multi-value property into its strings: a count, a table of offsets from the value's
 * start, then the text.
 */
#include "engine/multi_value_strings.h"

#include "pst/core/endian.h"

namespace velmarq::engine {

std::vector<MultiValueString> ParseMultiValueStrings(std::span<const std::uint8_t> value) {
    std::vector<MultiValueString> strings;
    const auto count = pst::readLeAt<std::uint32_t>(value, 0);
    if (!count)
        return strings;
    // Computed in 64 bits: a damaged count cannot wrap the table size.
    const std::uint64_t tableEnd = 4 + 4 * std::uint64_t{*count};
    if (tableEnd > value.size())
        return strings;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // With count 2, offsets 12 and 17 and 20 bytes, the strings are bytes 12-16 and 17-19.
        const std::uint64_t begin = *pst::readLeAt<std::uint32_t>(value, 4 + 4 * std::size_t{i});
        const std::uint64_t end = i + 1 < *count
                                      ? *pst::readLeAt<std::uint32_t>(value, 8 + 4 * std::size_t{i})
                                      : value.size();
        // A bad entry is skipped alone; the others keep their index.
        if (begin < tableEnd || end < begin || end > value.size())
            continue;
        strings.push_back({i, value.subspan(begin, end - begin)});
    }
    return strings;
}

}  // namespace velmarq::engine
