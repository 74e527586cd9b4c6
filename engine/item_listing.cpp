#include "engine/item_listing.h"

#include "engine/contact_preview.h"
#include "engine/dist_list_preview.h"
#include "engine/mail_preview.h"
#include "engine/sticky_note_row.h"

namespace velmarq::engine {
namespace {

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

ItemDoneRecord recordOf(const pst::DecodedItem& item, const PlacedItem& placed) {
    ItemDoneRecord record;
    record.kind = item.nItemKind;
    if (item.pMessage && item.pMessage->pSubject)
        record.subject = item.pMessage->pSubject->pszText;
    record.attachmentCount = static_cast<std::uint32_t>(item.pAttachments.size());
    record.lostAndFound = placed.lostAndFound;
    record.item = placed.handle;
    return record;
}

}  // namespace

void ListItem(const pst::DecodedItem& item, const PlacedItem& placed, const ListingRules& rules,
              EngineSink& sink, JobCounters& counters) {
    if (item.nItemKind == pst::ITEM_KIND_DIST_LIST && !rules.listsDistributionLists)
        return;
    std::atomic<std::uint64_t>* counter = counterOf(item.nItemKind, counters);
    if (!counter)
        return;  // kinds without a builder are placed but not listed
    counters.itemsListed.fetch_add(1, std::memory_order_relaxed);
    switch (item.nItemKind) {
        case pst::ITEM_KIND_MAIL:
            BuildMailPreview(item, placed,
                             {.subjectFallsBackToTopic = rules.subjectFallsBackToTopic}, sink,
                             counters);
            return;
        case pst::ITEM_KIND_CONTACT:
            BuildContactPreview(item, placed, rules.ansiSource, sink, counters);
            return;
        case pst::ITEM_KIND_DIST_LIST:
            BuildDistListPreview(item, placed, sink, counters);
            return;
        case pst::ITEM_KIND_STICKY_NOTE:
            BuildStickyNotePreview(item, placed, sink, counters);
            return;
        default:
            break;
    }
    sink.ItemDone(recordOf(item, placed));
    counter->fetch_add(1, std::memory_order_relaxed);
    sink.ItemCounters();
}

}  // namespace velmarq::engine
