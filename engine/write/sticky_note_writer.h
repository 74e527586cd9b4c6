// Sticky notes: colour and window, the icon, subject, bodies and modification time. Notes keep no
// attachments and no embedded items; a note that had some is written in part.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

// The note's own steps on any item, apart from its folder and report.
void PutStickyNoteProperties(ItemWrite& write);

void WriteStickyNoteItem(ItemWrite& write, store::IMailFolder& folder);

}  // namespace velmarq::engine
