/*
 * Builds the messages that report a listed item and sends them in a fixed order: ItemDone, the
 * item's row, then the counter change. Journal entries and tasks enter through SendJournalTaskRow,
 * which may drop them, and then share SendListedRow with the other kinds. Both messages take their
 * handle and lost-and-found flag from the same PlacedItem, so they name the same item.
 */
#include "engine/core/listed_row.h"

namespace velmarq::engine {

std::optional<std::string> SubjectOf(const pst::DecodedItem& item) {
    if (item.pMessage && item.pMessage->pSubject)
        return item.pMessage->pSubject->pszText;
    return std::nullopt;
}

ItemDoneRecord ItemDoneOf(const pst::DecodedItem& item, const PlacedItem& placed) {
    ItemDoneRecord record;
    record.kind = item.nItemKind;
    record.subject = SubjectOf(item);
    record.attachmentCount = static_cast<std::uint32_t>(item.pAttachments.size());
    record.lostAndFound = placed.lostAndFound;
    record.item = placed.handle;
    return record;
}

void CountListed(std::atomic<std::uint64_t>& kindCounter, EngineSink& sink) {
    // The counter is raised before the sink is told, so a window that reads it during the call
    // finds this item included.
    kindCounter.fetch_add(1, std::memory_order_relaxed);
    sink.ItemCounters();
}

void SendListedRow(const pst::DecodedItem& item, const PlacedItem& placed, std::string text,
                   decltype(SpecialItemRowRecord::fields) fields,
                   std::atomic<std::uint64_t>& kindCounter, EngineSink& sink) {
    ItemDoneRecord done = ItemDoneOf(item, placed);
    // Journal entries and tasks name their attachments in the item message; the other kinds
    // with rows of their own do not.
    if (item.nItemKind != pst::ITEM_KIND_JOURNAL && item.nItemKind != pst::ITEM_KIND_TASK)
        done.attachmentCount = 0;
    sink.ItemDone(done);
    SpecialItemRowRecord row;
    row.kind = item.nItemKind;
    row.lostAndFound = placed.lostAndFound;
    row.item = placed.handle;
    row.strItemText = std::move(text);
    row.fields = std::move(fields);
    sink.SpecialItemRow(row);
    CountListed(kindCounter, sink);
}

void SendJournalTaskRow(const pst::DecodedItem& item, const PlacedItem& placed, std::string text,
                        TasksJournalItems fields, std::atomic<std::uint64_t>& kindCounter,
                        EngineSink& sink) {
    // Leaving here sends nothing at all: no ItemDone, no row and no count.
    if (text.empty())
        return;
    // Replaces whatever the caller put there with a yes-or-no flag: a task with three attachments
    // has 1 in its row, while its ItemDone carries 3.
    fields.nAttachments = item.pAttachments.empty() ? 0 : 1;
    SendListedRow(item, placed, std::move(text), std::move(fields), kindCounter, sink);
}

}  // namespace velmarq::engine
