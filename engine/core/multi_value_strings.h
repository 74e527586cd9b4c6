// A stored multi-valued string value: a 32-bit count, one 32-bit offset per string, then the
// strings, each running to the next string's offset (the last to the end of the value). Every
// reader of such a value goes through this one parser.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pst/item/decoded_item.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

struct MultiValueString {
    std::uint32_t index = 0;              // the string's place in the stored list
    std::span<const std::uint8_t> bytes;  // its stored bytes, inside the value
};

// The strings whose span lies inside the value, after the offset table, in stored order; a string
// whose offset or end falls outside is left out, the rest are kept. Nothing when the value is too
// short for its count and offset table. Empty strings are kept: callers decide on them.
std::vector<MultiValueString> ParseMultiValueStrings(std::span<const std::uint8_t> value);

// One stored string as UTF-8: UTF-16 text, or with `ansiText` 8-bit text in the item's internet
// code page (else the converter's default). It ends at its first NUL, as stored text does.
std::string MultiValueText(std::span<const std::uint8_t> bytes, const pst::DecodedItem& item,
                           const pst::CodePageConverter* ansiText);

}  // namespace velmarq::engine
