/*
 * Decides which kind a placed item is listed as, counts it and passes it to that kind's builder.
 * ListItem settles the kind first, and that one result picks both the counter and the builder, so
 * the two cannot disagree. Items of a kind without a counter leave before anything is counted or
 * sent.
 */
#include "engine/preview/item_listing.h"

#include "engine/preview/appointment_preview.h"
#include "engine/preview/contact_preview.h"
#include "engine/preview/dist_list_preview.h"
#include "engine/preview/journal_preview.h"
#include "engine/preview/mail_preview.h"
#include "engine/preview/sticky_note_row.h"

namespace velmarq::engine {
namespace {

// Null means the kind is not listed at all. Distribution lists share the contacts counter, as they
// are rows of the same view. A kind added here also needs a case in ListItem's switch to reach a
// builder of its own; otherwise it gets the generic item message.
std::atomic<std::uint64_t>* counterOf(std::uint32_t kind, JobCounters& counters) {
    switch (kind) {
        case pst::ITEM_KIND_MAIL:
            return &counters.mails;
        case pst::ITEM_KIND_APPOINTMENT:
            return &counters.appointments;
        case pst::ITEM_KIND_CONTACT:
        case pst::ITEM_KIND_DIST_LIST:
            return &counters.contacts;
        case pst::ITEM_KIND_JOURNAL:
            return &counters.journals;
        case pst::ITEM_KIND_STICKY_NOTE:
            return &counters.notes;
        case pst::ITEM_KIND_TASK:
            return &counters.tasks;
        default:
            return nullptr;
    }
}

}  // namespace

std::uint32_t ListedKindOf(const pst::DecodedItem& item, const PlacedItem& placed) {
    return ShownAsMail(item) && !placed.calendarFolder ? pst::ITEM_KIND_MAIL : item.nItemKind;
}

void ListItem(const pst::DecodedItem& item, const PlacedItem& placed, const ListingRules& rules,
              EngineSink& sink, JobCounters& counters) {
    const std::uint32_t kind = ListedKindOf(item, placed);
    std::atomic<std::uint64_t>* counter = counterOf(kind, counters);
    if (!counter)
        return;  // kinds without a builder are placed but not listed
    // Relaxed order is enough for a plain tally: the addition stays atomic, but it publishes no
    // other data to a thread that reads the count.
    counters.itemsListed.fetch_add(1, std::memory_order_relaxed);
    // Holds a pointer to the caller's counters, so it must not outlive this call's arguments.
    const ListPreview list{placed, &counters};
    switch (kind) {
        case pst::ITEM_KIND_MAIL:
            BuildMailPreview(item, placed,
                             {.subjectFallsBackToTopic = rules.subjectFallsBackToTopic}, sink,
                             counters);
            return;
        case pst::ITEM_KIND_APPOINTMENT:
            BuildAppointmentPreview(item, list, sink);
            return;
        case pst::ITEM_KIND_CONTACT:
            BuildContactPreview(item, placed, rules.ansiSource, sink, counters);
            return;
        case pst::ITEM_KIND_DIST_LIST:
            BuildDistListPreview(item, placed, sink, counters);
            return;
        case pst::ITEM_KIND_JOURNAL:
            BuildJournalPreview(item, list, sink);
            return;
        case pst::ITEM_KIND_STICKY_NOTE:
            BuildStickyNotePreview(item, placed, sink, counters);
            return;
        case pst::ITEM_KIND_TASK:
            BuildTaskPreview(item, list, rules.taskContactLines, sink);
            return;
        default:
            break;
    }
    sink.ItemDone(ItemDoneOf(item, placed));
    CountListed(*counter, sink);
}

}  // namespace velmarq::engine
