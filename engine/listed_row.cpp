/*
 * Hands listed items to the sink in a fixed order: the general row, then for special kinds the row
 * with text and fields, then the counters. SendJournalTaskRow puts its own check and attachment
 * flag in front of SendListedRow, which does the sending.
 */
#include "engine/listed_row.h"

namespace velmarq::engine {

ItemDoneRecord ItemDoneOf(const pst::DecodedItem& item, const PlacedItem& placed) {
    ItemDoneRecord record;
    record.kind = item.nItemKind;
    if (item.pMessage && item.pMessage->pSubject)
        record.subject = item.pMessage->pSubject->pszText;
    record.attachmentCount = static_cast<std::uint32_t>(item.pAttachments.size());
    record.lostAndFound = placed.lostAndFound;
    record.item = placed.handle;
    return record;
}

// Relaxed order loses no increments but does not order the two counters for other threads, which
// may briefly see the total without the kind. Both are raised before this thread calls the sink.
void CountListed(std::atomic<std::uint64_t>& kindCounter, JobCounters& counters, EngineSink& sink) {
    counters.itemsListed.fetch_add(1, std::memory_order_relaxed);
    kindCounter.fetch_add(1, std::memory_order_relaxed);
    sink.ItemCounters();
}

void SendListedRow(const pst::DecodedItem& item, const PlacedItem& placed, std::string text,
                   decltype(SpecialItemRowRecord::fields) fields,
                   std::atomic<std::uint64_t>& kindCounter, JobCounters& counters,
                   EngineSink& sink) {
    sink.ItemDone(ItemDoneOf(item, placed));
    SpecialItemRowRecord row;
    row.kind = item.nItemKind;
    row.lostAndFound = placed.lostAndFound;
    row.item = placed.handle;
    row.strItemText = std::move(text);
    row.fields = std::move(fields);
    sink.SpecialItemRow(row);
    CountListed(kindCounter, counters, sink);
}

void SendJournalTaskRow(const pst::DecodedItem& item, const PlacedItem& placed, std::string text,
                        TasksJournalItems fields, std::atomic<std::uint64_t>& kindCounter,
                        JobCounters& counters, EngineSink& sink) {
    // An item without text sends neither row and is not counted.
    if (text.empty())
        return;
    // A yes-or-no flag: three attachments give 1 here, while the general row from ItemDoneOf
    // carries 3.
    fields.nAttachments = item.pAttachments.empty() ? 0 : 1;
    SendListedRow(item, placed, std::move(text), std::move(fields), kindCounter, counters, sink);
}

}  // namespace velmarq::engine
