// The multi-valued strings every kind writes from its message record: the categories under
// "Keywords" and the linked contacts (PSETID_Common 0x853A).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/item_write.h"

namespace velmarq::engine {

// Puts the entries taken from a categories value (at most `limit`) under PS_PUBLIC_STRINGS
// "Keywords", as one guarded step; nothing when no entry is taken.
void PutKeywords(ItemWrite& write, const std::optional<pst::RawValue>& categories,
                 std::uint32_t limit);
// The same for the message record's linked contacts.
void PutLinkedContacts(ItemWrite& write, std::uint32_t limit);

}  // namespace velmarq::engine
