// A distribution list as the contact view files it: marked as a list, named by its subject, with a
// text that lists every member and up to seven "name : address" detail lines. Only the normal
// scan's engine lists distribution lists.
#pragma once

#include "engine/core/engine_records.h"
#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/preview/item_listing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// The list's record; its second string is the preview text.
ContactsDetailsData MakeDistListPreview(const pst::DecodedItem& item);

// Reports the list as a contact (ItemDone, its row, the contacts counter, ItemCounters) unless its
// preview text is empty; returns its record either way.
ContactsDetailsData BuildDistListPreview(const pst::DecodedItem& item, const PlacedItem& placed,
                                         EngineSink& sink, JobCounters& counters);

}  // namespace velmarq::engine
