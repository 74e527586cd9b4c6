// A distribution list's members kept as one-off entry ids ([MS-OXCDATA] 2.2.5.1) in a
// multi-valued binary value (0x8054): a count, one offset per entry, then the entries.
#pragma once

#include <cstdint>
#include <span>

#include "pst/item/decoded_item.h"
#include "pst/item/text_copy.h"

namespace velmarq::pst {

// Appends one member per entry that carries the one-off provider UID, to the UTF-16 or the 8-bit
// list by the entry's flags. Every entry is bounded by the next entry's offset (when that lies
// after it) and by the value's end; a string that runs into the bound ends there. Any non-empty
// string is kept. A count of 256 or more, or one the value cannot hold, lists nothing.
void ParseOneOffEntryList(std::span<const std::uint8_t> value, OneOffMemberList& list,
                          const TextContext& text);

}  // namespace velmarq::pst
