// The messages that report one listed appointment, contact, note, task or list to the window:
// its item message, its row, its kind's counter, then the counters message.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine_sink.h"
#include "engine/item_listing.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// The item's subject text, when it has one.
std::optional<std::string> SubjectOf(const pst::DecodedItem& item);

// Sends ItemDone (the kind, the item's subject, no attachment count) and the row with the item's
// text and the kind's fields, then counts the item in `kindCounter` and sends ItemCounters.
void ReportSpecialItem(const pst::DecodedItem& item, const PlacedItem& placed, std::uint32_t kind,
                       std::string text, decltype(SpecialItemRowRecord::fields) fields,
                       std::atomic<std::uint64_t>& kindCounter, EngineSink& sink);

}  // namespace velmarq::engine
