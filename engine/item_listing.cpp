/*
 * Sends one decoded item to the listing. Appointments, journals and tasks are handed to their
 * preview builders together with the counters; mails, contacts, distribution lists and sticky
 * notes get the plain row here and are then counted. An item of another kind sends nothing and
 * changes no counter.
 */
#include "engine/item_listing.h"

#include "engine/appointment_preview.h"
#include "engine/journal_preview.h"

namespace velmarq::engine {
namespace {

// Distribution lists share the contacts' counter. Null means the kind has no listing, and ListItem
// then stops before sending a row.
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

void ListItem(const pst::DecodedItem& item, const PlacedItem& placed, const ListingRules& rules,
              EngineSink& sink, JobCounters& counters) {
    // Checked before anything is sent, so a distribution list that is switched off is not counted
    // as a contact either.
    if (item.nItemKind == pst::ITEM_KIND_DIST_LIST && !rules.listsDistributionLists)
        return;
    const ListPreview list{placed, &counters};
    switch (item.nItemKind) {
        case pst::ITEM_KIND_APPOINTMENT:
            return BuildAppointmentPreview(item, list, sink);
        case pst::ITEM_KIND_JOURNAL:
            return BuildJournalPreview(item, list, sink);
        case pst::ITEM_KIND_TASK:
            return BuildTaskPreview(item, list, rules.taskContactLines, sink);
        default:
            break;
    }
    std::atomic<std::uint64_t>* counter = counterOf(item.nItemKind, counters);
    if (!counter)
        return;  // kinds without a builder are placed but not listed
    sink.ItemDone(ItemDoneOf(item, placed));
    CountListed(*counter, counters, sink);
}

}  // namespace velmarq::engine
