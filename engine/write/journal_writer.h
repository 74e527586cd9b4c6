// The journal entry's writer: its log times, duration, type, side effects and companies, then
// what every kind writes.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

// The journal entry's own properties and its message record's, on any item.
void PutJournalProperties(ItemWrite& write);
void WriteJournalItem(ItemWrite& write, store::IMailFolder& folder);

}  // namespace velmarq::engine
