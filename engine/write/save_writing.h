// What the save walk hands its item writers: the new store, the "Deleted Items" folder embedded
// messages wait in, the staging of those messages, the sink, and the job's counts and report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/engine_sink.h"
#include "engine/core/item_handle.h"
#include "engine/core/save_job.h"
#include "pst/item/decoded_item.h"
#include "pst/text/code_page.h"
#include "store/model/embedded_staging.h"
#include "store/model/mail_session.h"

namespace velmarq::engine {

struct WriterRules {
    bool advanceRules = false;  // the "Advance Scan": the subject comes from 0x0037 only
    bool ansiSource = false;
    bool unicodeStore = true;  // the new store's layout
    // The output names attachments only: their contents were left unread on purpose.
    bool attachmentNamesOnly = false;
    // Reads HTML bodies in their code page; null: a converter of the default page.
    const pst::CodePageConverter* converter = nullptr;
};

struct SaveWriting {
    store::IMailSession& session;
    store::IMailStore& store;
    store::IMailFolder* deletedItems;  // null: embedded messages are not written
    store::EmbeddedStaging& staging;
    EngineSink& sink;
    SaveCounts& counts;
    std::vector<SaveItemReport>& reports;
    WriterRules rules;
    // Staging keys are a count of the job's own: they name items being written, never nodes.
    store::EmbeddedStaging::ParentKey nextStagingKey = 1;
};

// Writes one item the walk placed into `folder` (normal mode): first each decoded embedded
// message of its attachments, depth first, into "Deleted Items", staged under this item; then the
// item itself, with the writer of its kind, which attaches what is staged. Reports the item
// (MailItemDone for mail, ItemDone otherwise, or ItemDone "not written"), counts it and lists it
// when it was not written whole. Nothing staged for an item that was not written stays in
// "Deleted Items". A failure of the output file itself is not caught: it is thrown as the
// store's StoreError (OutputFile or OutputSizeLimit) and ends the job.
ItemSaveResult WriteWalkItem(SaveWriting& writing, store::IMailFolder& folder,
                             const pst::DecodedItem& item, const ItemHandle& handle);

struct ItemWrite;
using ItemWriter = std::function<void(ItemWrite& write)>;
// WriteWalkItem with a writer of the caller's instead of the kind's (the item keeps its own kind):
// embedded messages first, then the writer, reported and counted the same way.
ItemSaveResult WriteWalkItemWith(SaveWriting& writing, const pst::DecodedItem& item,
                                 const ItemHandle& handle, const ItemWriter& writer);

// WriteWalkItemWith in two steps, for a writer that ends elsewhere: the embedded messages and the
// writer, then, once the item is done, its report and counts.
std::unique_ptr<ItemWrite> BeginWalkItemWith(SaveWriting& writing, const pst::DecodedItem& item,
                                             const ItemHandle& handle, const ItemWriter& writer);
ItemSaveResult FinishWalkItem(ItemWrite& write);

// Takes back what is still staged anywhere (a stop or a failure ended the job) and removes the
// copies from "Deleted Items".
void DiscardStagedItems(SaveWriting& writing);

}  // namespace velmarq::engine
