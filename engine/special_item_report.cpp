/*
 * Reports one listed item to the sink as a done record and a row with the same handle, kind and
 * lost-and-found mark, then counts it.
 */
#include "engine/special_item_report.h"

namespace velmarq::engine {

std::optional<std::string> SubjectOf(const pst::DecodedItem& item) {
    if (item.pMessage && item.pMessage->pSubject)
        return item.pMessage->pSubject->pszText;
    return std::nullopt;
}

void ReportSpecialItem(const pst::DecodedItem& item, const PlacedItem& placed, std::uint32_t kind,
                       std::string text, decltype(SpecialItemRowRecord::fields) fields,
                       std::atomic<std::uint64_t>& kindCounter, EngineSink& sink) {
    ItemDoneRecord done;
    done.kind = kind;
    done.subject = SubjectOf(item);
    done.lostAndFound = placed.lostAndFound;
    done.item = placed.handle;
    sink.ItemDone(done);

    SpecialItemRowRecord row;
    row.kind = kind;
    row.lostAndFound = placed.lostAndFound;
    row.item = placed.handle;
    row.strItemText = std::move(text);
    row.fields = std::move(fields);
    sink.SpecialItemRow(row);

    // Counted before ItemCounters, so a sink that reads the counter on that message finds this
    // item in it. The add is atomic, so several threads lose no count even with relaxed order.
    kindCounter.fetch_add(1, std::memory_order_relaxed);
    sink.ItemCounters();
}

}  // namespace velmarq::engine
