// The mail writer: one decoded mail (kind 1, reports included) into a folder of the new store.
#pragma once

#include "engine/item_write.h"

namespace velmarq::engine {

// Creates the item by its class (default "IPM.Note"), puts its flags and property map, its
// attachments and staged embedded items, its sender and recipients, saves it and reports it with
// MailItemDone and ItemDone. What it could not write is in `write` (not written, left out).
void WriteMailItem(ItemWrite& write, store::IMailFolder& folder);

// The row a written mail is reported with.
ItemRowRecord MakeWrittenMailRow(const ItemWrite& write);

}  // namespace velmarq::engine
