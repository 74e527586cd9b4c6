// The mail writer: one decoded mail (kind 1, reports included) into a folder of the new store.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

// Creates the item by its class (default "IPM.Note"), puts its flags and property map, its
// attachments and staged embedded items, its sender and recipients, saves it and reports it with
// MailItemDone and ItemDone. What it could not write is in `write` (not written, left out).
void WriteMailItem(ItemWrite& write, store::IMailFolder& folder);

// Where the mail steps differ when the mail becomes a file of its own rather than an item of the
// new store.
struct MailStepOptions {
    // A mail without subject takes its conversation topic as its subject (the normal scan's store
    // items do; a file's subject is only ever the stored one).
    bool topicAsSubject = true;
};

// The mail's content onto write.target, created already with its class: flags, property map,
// bodies, attachments and staged embedded items, sender and recipients. False when the flags
// could not be put (the item cannot be written).
bool PutMailSteps(ItemWrite& write, const MailStepOptions& options);

// The row a written mail is reported with.
ItemRowRecord MakeWrittenMailRow(const ItemWrite& write);

}  // namespace velmarq::engine
