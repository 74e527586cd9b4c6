// The contact writer: one decoded contact (kind 9) into a folder of the new store, with its names,
// numbers, addresses, e-mail entries, dates, user fields and picture.
#pragma once

#include <span>
#include <string_view>

#include "engine/write/item_write.h"

namespace velmarq::engine {

// The contact record's fields that no step writes, by their names in the record: the keyword, the
// mail-permission and rich-text flags, the transmittable display name, the original display names
// of the three e-mail entries and the address property 0x80CF.
std::span<const std::string_view> ContactFieldsNotWritten();

// Every property of the contact on write.target, whatever made the item: the contact's own map,
// the reminder sound, the private marking, the message's times, names, importance, linked
// contacts, categories, recipients, bodies, attachments (the picture among them) and subject.
// Each put is its own guarded step, except the business address parts, each of which goes to
// its contact field and its own tag as one step.
void PutContactProperties(ItemWrite& write);

// Creates the item ("IPM.Contact"), puts its flags and properties, attaches its staged embedded
// items, saves it and reports it with ItemDone.
void WriteContactItem(ItemWrite& write, store::IMailFolder& folder);

}  // namespace velmarq::engine
