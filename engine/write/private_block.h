// The puts that mark an item private, from its appointment record's private flag: kinds write
// them either as one group or each as a step of its own.
#pragma once

#include "engine/write/item_write.h"

namespace velmarq::engine {

enum class PrivateBlockSteps { OneGroup, EachPut };

// PSETID_Common 0x8506 true, PR_ALTERNATE_RECIPIENT_ALLOWED false,
// PR_RECIPIENT_REASSIGNMENT_PROHIBITED true, PR_SENSITIVITY 2 (private); nothing when the item
// has no appointment record or its private flag is 0.
void PutPrivateBlock(ItemWrite& write, PrivateBlockSteps steps);

}  // namespace velmarq::engine
