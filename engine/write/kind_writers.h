// The writer of each item kind, and the steps every kind shares. Kinds whose own property map is
// not written yet run the shared steps alone; their writers will call the same functions.
#pragma once

#include <cstdint>
#include <string>

#include "engine/write/item_write.h"

namespace velmarq::engine {

using KindWriter = void (*)(ItemWrite& write, store::IMailFolder& folder);

// The writer of a kind; null for a kind without one (hidden and unknown items).
KindWriter WriterOfKind(std::uint32_t kind);

// The class a kind's item is created with: appointments and tasks keep their decoded class (else
// "IPM.Appointment" / "IPM.Task"); journal entries, contacts, notes and lists always get theirs.
std::string KindClassOf(const pst::DecodedItem& item, std::uint32_t kind);
// The subject (0x0037), when stored, as one guarded step.
void PutItemSubject(ItemWrite& write);
// The message record's importance when stored (low, 0, included), values above `highest`
// written as it; one guarded step.
void PutImportance(ItemWrite& write, std::int32_t highest);
// Creates the item of its kind's class and puts its flags and the stored values every kind
// keeps; false when it cannot be written.
bool CreateKindItem(ItemWrite& write, store::IMailFolder& folder);
// Recipients, bodies, attachments and staged embedded items, as every kind writes them after its
// own property map.
void PutSharedContent(ItemWrite& write);
// Saves the item and reports it with ItemDone.
void SaveAndReport(ItemWrite& write);

}  // namespace velmarq::engine
