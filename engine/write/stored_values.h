// The values of the decoded records that every kind keeps: the sender and sent-representing
// mailboxes, the internet ids and headers, the conversation, the report and received-by values,
// the times, importance, sensitivity and priority. One table, written for every kind before its
// own property map, so that a kind's writer replaces any of them with its own value.
#pragma once

#include <cstdint>
#include <span>

#include "engine/write/item_write.h"

namespace velmarq::engine {

// Each stored value, as it is stored, under its own tag; each put is one guarded step.
void PutStoredValues(ItemWrite& write);

// The fixed tags the table writes (message record first, then the item's own values), for tests
// and the save's comparisons.
std::span<const std::uint16_t> StoredValueIds();

}  // namespace velmarq::engine
