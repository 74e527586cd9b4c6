// The companies of a journal entry (0x8539), a multi-valued string, as the one text the preview
// dialog shows: the non-empty names joined by ",", trailing commas removed.
#pragma once

#include <optional>
#include <string>

#include "pst/item/decoded_item.h"
#include "pst/text/code_page.h"

namespace velmarq::engine {

// More names than this mark a damaged list: none is shown.
inline constexpr std::uint32_t kMostCompanies = 49;

// Names are UTF-16 text, or with `ansiText` 8-bit text of the item's code page.
std::string JoinedCompanies(const pst::DecodedItem& item, const pst::CodePageConverter* ansiText);

}  // namespace velmarq::engine
