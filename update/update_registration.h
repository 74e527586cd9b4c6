// Registers the update agent and the update wizard with the shell.
#pragma once

#include "update/auto_updater.h"

namespace velmarq::update {

// `options` for the agent; the pages wait `startDelayMs` before they check or download.
void RegisterUpdater(UpdaterOptions options = {}, int startDelayMs = 1000);

}  // namespace velmarq::update
