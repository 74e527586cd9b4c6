// Hands a placed item to the list builder of its kind. The per-kind row and preview builders plug
// in here; until one exists for a kind, the item is reported by the generic item message.
#pragma once

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/listed_row.h"
#include "engine/preview/task_preview.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

struct ListingRules {
    // ANSI source files list a contact's lines in their own order.
    bool ansiSource = false;
    // The "Advance Scan" takes a mail's subject from the subject property only.
    bool subjectFallsBackToTopic = true;
    TaskContactLines taskContactLines = TaskContactLines::WithTaskRecord;
};

// The kind an item is listed as: a meeting message outside a calendar folder is listed as mail;
// in a calendar folder it keeps its kind.
std::uint32_t ListedKindOf(const pst::DecodedItem& item, const PlacedItem& placed);

void ListItem(const pst::DecodedItem& item, const PlacedItem& placed, const ListingRules& rules,
              EngineSink& sink, JobCounters& counters);

}  // namespace velmarq::engine
