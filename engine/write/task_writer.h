// The task's writer: its dates, status, owner, efforts, reminder and percent complete, the
// companies, mileage and billing of its other records, then what every kind writes.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

// The task's own properties and its message record's, on any item.
void PutTaskProperties(ItemWrite& write);
void WriteTaskItem(ItemWrite& write, store::IMailFolder& folder);

}  // namespace velmarq::engine
