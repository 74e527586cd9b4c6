// The multi-valued strings kinds write from their records: the categories under "Keywords", the
// linked contacts (PSETID_Common 0x853A) and the companies.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/write/item_write.h"

namespace velmarq::engine {

// The most entries each array takes: longer arrays are damage, not data.
inline constexpr std::uint32_t kMostKeywords = 19;
inline constexpr std::uint32_t kMostLinkedContacts = 99;
inline constexpr std::uint32_t kMostCompanies = 49;

// Puts the entries taken from a categories value (at most `limit`) under PS_PUBLIC_STRINGS
// "Keywords", as one guarded step; nothing when no entry is taken.
void PutKeywords(ItemWrite& write, const std::optional<pst::RawValue>& categories,
                 std::uint32_t limit);
// The same for the message record's linked contacts.
void PutLinkedContacts(ItemWrite& write, std::uint32_t limit);
// The same for the journal record's companies (PSETID_Common 0x8539), whatever the item's kind.
void PutCompanies(ItemWrite& write, std::uint32_t limit);

}  // namespace velmarq::engine
