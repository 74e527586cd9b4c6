// Recipients as the writers add them, for items of every kind: every stored row of type To, Cc
// or Bcc that has a name or an address, and a display list only where no row of its type went in.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/write/item_write.h"

namespace velmarq::engine {

struct RecipientsAdded {
    std::array<bool, 4> ofType{};  // by RecipientType
    bool any(store::RecipientType type) const { return ofType[static_cast<std::size_t>(type)]; }
};

// Each row is its own guarded step: one the store refuses is left out and the rest go in.
RecipientsAdded AddStoredRecipients(ItemWrite& write);

// Puts the display list of that type (To, CC or BCC) when the item has one stored and no row of
// the type was added.
void PutDisplayList(ItemWrite& write, const RecipientsAdded& added, store::RecipientType type,
                    const std::optional<std::string>& text);

}  // namespace velmarq::engine
