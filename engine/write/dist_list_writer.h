// Distribution lists: their one-off members, the private marking, the list's name and bodies,
// attachments and embedded items, then the save and the report.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

// The list's own steps on any item (the members and its name), apart from its folder and report.
void PutDistListMembersAndName(ItemWrite& write);

void WriteDistListItem(ItemWrite& write, store::IMailFolder& folder);

}  // namespace velmarq::engine
