// How a listed item reaches the window while the tree loads: the generic item message, then, for
// the kinds with views of their own, the item's row, then the kind's counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"
#include "engine/core/placed_item.h"
#include "pst/item/decoded_item.h"

namespace velmarq::engine {

ItemDoneRecord ItemDoneOf(const pst::DecodedItem& item, const PlacedItem& placed);

// Counts one reported item under `kindCounter` and tells the window the counters changed.
void CountListed(std::atomic<std::uint64_t>& kindCounter, EngineSink& sink);

// The item's subject text, when it has one.
std::optional<std::string> SubjectOf(const pst::DecodedItem& item);

// ItemDone, then the item's row with its preview text and fields, then the count.
void SendListedRow(const pst::DecodedItem& item, const PlacedItem& placed, std::string text,
                   decltype(SpecialItemRowRecord::fields) fields,
                   std::atomic<std::uint64_t>& kindCounter, EngineSink& sink);

// The same for a journal entry or task, only when its text has something to show. Its row says
// whether the item has attachments, counted without writing them anywhere.
void SendJournalTaskRow(const pst::DecodedItem& item, const PlacedItem& placed, std::string text,
                        TasksJournalItems fields, std::atomic<std::uint64_t>& kindCounter,
                        EngineSink& sink);

}  // namespace velmarq::engine
