// A contact as the contact view files it: its name, a preview text of labelled lines and the
// first seven lines in their short form, reported as one row of the contact's folder.
#pragma once

#include "engine/core/engine_records.h"
#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/preview/item_listing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// The contact's record: name (given name, else surname, else display name, else file-as name),
// the preview text as its second string, and the detail lines.
ContactsDetailsData MakeContactPreview(const pst::DecodedItem& item, bool ansiSource);

// Reports the contact (ItemDone, its row, the contacts counter, ItemCounters) unless its preview
// text is empty; returns its record either way.
ContactsDetailsData BuildContactPreview(const pst::DecodedItem& item, const PlacedItem& placed,
                                        bool ansiSource, EngineSink& sink, JobCounters& counters);

}  // namespace velmarq::engine
