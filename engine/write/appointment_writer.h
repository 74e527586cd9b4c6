// The appointment writer: one decoded appointment (kind 8, meeting items included) into a folder
// of the new store.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

// Every property of the appointment on write.target, whatever made the item: the appointment's
// own map, its categories, linked contacts, recipients, subject, times, bodies, attachments and
// sender. Each put is its own guarded step.
void PutAppointmentProperties(ItemWrite& write);

// Creates the item (the decoded class, else "IPM.Appointment"), puts its flags and properties,
// attaches its staged embedded items, saves it and reports it with ItemDone.
void WriteAppointmentItem(ItemWrite& write, store::IMailFolder& folder);

}  // namespace velmarq::engine
