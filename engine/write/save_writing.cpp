/*
 * Writes one decoded item into the new store, along with the messages embedded in its attachments,
 * then settles its counts and report. beginWith makes the write state and passes it to
 * WriteDecodedItem, which sends each embedded message back through writeItem, so the work
 * recurses; then it calls the writer and removes staged copies left unattached. finish must follow
 * to read the result, count it and list it; writeWith does both in one go. All depths share one
 * SaveWriting with its staging, key counter, counts and reports.
 */
#include "engine/write/save_writing.h"

#include "engine/core/appointment_exception.h"
#include "engine/core/listed_row.h"
#include "engine/write/decode_losses.h"
#include "engine/write/item_attachments.h"
#include "engine/write/item_write.h"
#include "engine/write/kind_writers.h"
#include "pst/item/item_kind.h"

namespace velmarq::engine {
namespace {

// The decoder bounds nesting already; this keeps the writers' recursion bounded on its own.
constexpr std::uint32_t kMostEmbeddedDepth = 64;

// The subject as reports and left-out lines show it. Mail without one falls back to its
// conversation topic, except under advanceRules.
std::optional<std::string> reportSubjectOf(const pst::DecodedItem& item, const WriterRules& rules) {
    if (std::optional<std::string> subject = SubjectOf(item))
        return subject;
    if (item.nItemKind == pst::ITEM_KIND_MAIL && item.pMessage && !rules.advanceRules)
        return item.pMessage->pszConversationTopic;
    return std::nullopt;
}

// Counts are of top-level items: what an embedded item lacks, its parent lacks, and counts.
void count(SaveCounts& counts, std::uint32_t kind, const ItemSaveResult& result) {
    if (result.embedded) {
        if (result.status == ItemSaveStatus::Written)
            ++counts.embeddedWritten;
        return;
    }
    switch (result.status) {
        case ItemSaveStatus::NotWritten:
            ++counts.notWritten;
            return;
        case ItemSaveStatus::WrittenInPart:
            ++counts.writtenInPart;
            return;
        // A kind past the end of the array is written all the same but appears in no count by
        // kind.
        case ItemSaveStatus::Written:
            if (result.embedded)
                ++counts.embeddedWritten;
            else if (kind < counts.writtenByKind.size())
                ++counts.writtenByKind[kind];
            return;
    }
}

// Removes the copies still staged under an item from "Deleted Items": the item was not written,
// or its writer did not reach its embedded items.
void discardStaged(SaveWriting& w, store::EmbeddedStaging::ParentKey key) {
    if (w.staging.pending(key) != 0)
        w.staging.discard(key, w.session, w.store.storeId());
}

ItemSaveResult writeItem(SaveWriting& w, store::IMailFolder& folder, const pst::DecodedItem& item,
                         const ItemHandle& handle,
                         std::optional<store::EmbeddedStaging::ParentKey> stagedUnder,
                         std::uint32_t depth);

// Each decoded embedded message of the item's attachments, depth first, into "Deleted Items",
// staged under the item's key for its writer to attach. What cannot be written is named among
// what the item lacks.
void WriteDecodedItem(SaveWriting& w, const ItemWrite& parent, std::uint32_t depth,
                      std::vector<std::string>& leftOut) {
    for (const pst::AttachmentRecord& attachment : parent.item.pAttachments) {
        // Either sign is enough: the flag without a decoded message is a loss to name, and a
        // decoded message is written even when the flag is unset.
        if (!attachment.bEmbedded && !attachment.pEmbeddedMessage)
            continue;
        if (!attachment.pEmbeddedMessage) {
            leftOut.push_back("embedded message: it could not be decoded from the source");
            continue;
        }
        const pst::DecodedItem& embedded = *attachment.pEmbeddedMessage;
        const std::string what =
            "embedded message \"" + reportSubjectOf(embedded, w.rules).value_or("") + "\"";
        // Tested for each message and not once before the loop, so that every one left out is
        // named.
        if (!w.deletedItems) {
            leftOut.push_back(what + ": the new store has no \"Deleted Items\" folder");
            continue;
        }
        // The walk's own item has depth 0. An item at depth 63 still writes its messages, at depth
        // 64; an item at 64 only names its own here.
        if (depth >= kMostEmbeddedDepth) {
            leftOut.push_back(what + ": nested too deep");
            continue;
        }
        // Messages nested deeper wait under the embedded item's own key, so they do not move this
        // count.
        const std::size_t staged = w.staging.pending(parent.ownKey);
        const ItemSaveResult result =
            writeItem(w, *w.deletedItems, embedded, parent.handle, parent.ownKey, depth + 1);
        // The attachment's values belong to the copy staged last, so they are given before the
        // loop stages another, and only when the count grew, say from 1 to 2. Without that test
        // they could land on an earlier attachment's message.
        if (w.staging.pending(parent.ownKey) > staged)
            w.staging.describeLatest(parent.ownKey, StoredAttachmentValues(attachment, w.rules));
        if (result.status == ItemSaveStatus::NotWritten)
            leftOut.push_back(what + ": " + result.reason);
        // Each level adds its own prefix. If B inside A is refused for depth, the parent of A
        // lists: embedded message "A", embedded message "B": nested too deep.
        if (result.status == ItemSaveStatus::WrittenInPart)
            for (const std::string& part : result.leftOut)
                leftOut.push_back(what + ", " + part);
    }
}

// The exception test comes first because a changed occurrence already carries the mail kind and
// would otherwise pass through unchanged.
std::uint32_t embeddedKindOf(const pst::DecodedItem& item) {
    // The decoder files a changed occurrence as mail; it is written as the appointment it is, or
    // its own times are lost.
    if (IsAppointmentException(item))
        return pst::ITEM_KIND_APPOINTMENT;
    // A message inside an attachment is a message even when it names no class.
    if (item.nItemKind == pst::ITEM_KIND_NONE)
        return pst::ITEM_KIND_MAIL;
    return item.nItemKind;
}

std::unique_ptr<ItemWrite> beginWith(SaveWriting& w, const pst::DecodedItem& item,
                                     const ItemHandle& handle,
                                     std::optional<store::EmbeddedStaging::ParentKey> stagedUnder,
                                     std::uint32_t depth, std::uint32_t kind,
                                     const ItemWriter& writer) {
    // The key is taken before the embedded messages are written: with the counter at 5 this item
    // stages under 5, and the first embedded message written gets 6 as its own key.
    auto write = std::unique_ptr<ItemWrite>(new ItemWrite{.writing = w,
                                                          .item = item,
                                                          .handle = handle,
                                                          .kind = kind,
                                                          .stagedUnder = stagedUnder,
                                                          .ownKey = w.nextStagingKey++});
    // What the source lost to damage is missing from whatever the writer makes of it.
    write->leftOut = DecodeLosses(item.notes);
    // Must run before the writer, which can attach only what is already staged under ownKey. What
    // the embedded messages lack joins the decode losses in the same list.
    WriteDecodedItem(w, *write, depth, write->leftOut);
    writer(*write);
    // When the writer throws, this is not reached, and the copies stay staged until
    // DiscardStagedItems.
    discardStaged(w, write->ownKey);
    return write;
}

ItemSaveResult finish(ItemWrite& write) {
    SaveWriting& w = write.writing;
    ItemSaveResult result = write.result();
    const std::optional<std::string> subject = reportSubjectOf(write.item, w.rules);
    // Only an item that was not written gets its done record here; for the others that is left to
    // the writer's side.
    if (result.status == ItemSaveStatus::NotWritten) {
        ItemDoneRecord done;
        done.kind = write.kind;
        done.subject = subject;
        done.item = write.handle;
        done.save = result;
        w.sink.ItemDone(done);
    }
    count(w.counts, write.kind, result);
    // An embedded item's text is its parent's too: the parent counts it.
    if (write.textReplaced && write.written() && !write.embedded())
        ++w.counts.textReplaced;
    // Embedded items get a row of their own as well, although count adds nothing for those not
    // written whole.
    if (result.status != ItemSaveStatus::Written)
        w.reports.push_back(
            {write.handle, write.kind, subject.value_or(std::string()), result, false});
    return result;
}

ItemSaveResult writeWith(SaveWriting& w, const pst::DecodedItem& item, const ItemHandle& handle,
                         std::optional<store::EmbeddedStaging::ParentKey> stagedUnder,
                         std::uint32_t depth, std::uint32_t kind, const ItemWriter& writer) {
    // The temporary pointer keeps the write state alive until finish has returned its result by
    // value.
    return finish(*beginWith(w, item, handle, stagedUnder, depth, kind, writer));
}

ItemSaveResult writeItem(SaveWriting& w, store::IMailFolder& folder, const pst::DecodedItem& item,
                         const ItemHandle& handle,
                         std::optional<store::EmbeddedStaging::ParentKey> stagedUnder,
                         std::uint32_t depth) {
    // Only a staged item has its kind changed; one the walk placed keeps the kind it was decoded
    // with.
    const std::uint32_t kind = stagedUnder ? embeddedKindOf(item) : item.nItemKind;
    const KindWriter writer = WriterOfKind(kind);
    // Stops before a key or write state is made, so the embedded messages of such an item are not
    // written either. It counts as withoutWriter, not as notWritten; for an embedded item the
    // parent names the reason.
    if (!writer) {
        ++w.counts.withoutWriter;
        return {ItemSaveStatus::NotWritten,
                "no writer for items of kind " + std::to_string(kind),
                {},
                stagedUnder.has_value()};
    }
    return writeWith(w, item, handle, stagedUnder, depth, kind,
                     [&](ItemWrite& write) { writer(write, folder); });
}

}  // namespace

ItemSaveResult WriteWalkItem(SaveWriting& writing, store::IMailFolder& folder,
                             const pst::DecodedItem& item, const ItemHandle& handle) {
    return writeItem(writing, folder, item, handle, std::nullopt, 0);
}

ItemSaveResult WriteWalkItemWith(SaveWriting& writing, const pst::DecodedItem& item,
                                 const ItemHandle& handle, const ItemWriter& writer) {
    return writeWith(writing, item, handle, std::nullopt, 0, item.nItemKind, writer);
}

// The writer must attach the staged messages before it returns, since beginWith then removes the
// rest. Nothing is counted or listed until FinishWalkItem.
std::unique_ptr<ItemWrite> BeginWalkItemWith(SaveWriting& writing, const pst::DecodedItem& item,
                                             const ItemHandle& handle, const ItemWriter& writer) {
    return beginWith(writing, item, handle, std::nullopt, 0, item.nItemKind, writer);
}

ItemSaveResult FinishWalkItem(ItemWrite& write) {
    return finish(write);
}

void DiscardStagedItems(SaveWriting& writing) {
    if (writing.staging.pendingTotal() == 0)
        return;
    writing.staging.discardAll(writing.session, writing.store.storeId());
}

}  // namespace velmarq::engine
