// A sticky note as the notes grid files it: its plain body under its folder, titled by its
// subject. A note without body text is not listed.
#pragma once

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/preview/item_listing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// Reports the note (ItemDone, its row, the notes counter, ItemCounters) when its body is not
// empty.
void BuildStickyNotePreview(const pst::DecodedItem& item, const PlacedItem& placed,
                            EngineSink& sink, JobCounters& counters);

}  // namespace velmarq::engine
