/*
 * Writes each item as an "IPM.Note" that holds just a subject, whatever its kind, then reports and
 * counts it under its own kind; discarding staged items does nothing.
 */
#include "engine/listed_row.h"
#include "engine/save_writing.h"
#include "store/model/prop_tags.h"
namespace velmarq::engine {
ItemSaveResult WriteWalkItem(SaveWriting& w, store::IMailFolder& folder,
                             const pst::DecodedItem& item, const ItemHandle& handle) {
    auto it = folder.addItem("IPM.Note");
    it->setField(store::PR_SUBJECT, SubjectOf(item).value_or(""));
    // Saved before it is reported and counted, so an exception from the save leaves both undone.
    it->save();
    ItemDoneRecord d;
    d.kind = item.nItemKind;
    d.item = handle;
    d.subject = SubjectOf(item);
    w.sink.ItemDone(d);
    ++w.counts.writtenByKind[item.nItemKind];
    return {};
}
void DiscardStagedItems(SaveWriting&) {}
}  // namespace velmarq::engine
