/*
 * Writes a decoded journal entry as an item of a folder. Creation comes first, because the later
 * steps put onto the target it makes. The journal record's own values then run from a static row
 * table, followed by the private marking and what the message record holds. Recipients, embedded
 * items and attachments come next, and the save is last. The property half can also be called
 * alone on an item that already has its target.
 */
#include "engine/write/journal_writer.h"

#include <array>

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"
#include "engine/write/private_block.h"
#include "engine/write/property_rows.h"

namespace velmarq::engine {
namespace {

using store::PSETID_Common;
using store::PSETID_Log;
using J = pst::JournalRecord;
using Row = PropertyRow<J>;

constexpr std::uint8_t kLogTypeGroup = 1;

// Built on the first call and shared by later ones. The companies row writes the same property as
// PutCompanies, so an item that runs this table has no need of that call.
const std::array<Row, 7>& journalRows() {
    static const std::array<Row, 7> rows{{
        {"log start", nullptr, FromInstant(&J::pftLogStart),
         NamedLid(PSETID_Log, 0x8706, store::PT_SYSTIME)},
        {"log end", nullptr, FromInstant(&J::pftLogEnd),
         NamedLid(PSETID_Log, 0x8708, store::PT_SYSTIME)},
        {"log duration", nullptr, FromInteger(&J::nLogDuration, 1),
         NamedLid(PSETID_Log, 0x8707, store::PT_LONG)},
        // The type and its description carry one text and fail together.
        {"log type", nullptr, FromText(&J::pszLogType),
         NamedLid(PSETID_Log, 0x8700, store::PT_UNICODE), kLogTypeGroup},
        {"log type description", nullptr, FromText(&J::pszLogType),
         NamedLid(PSETID_Log, 0x8712, store::PT_UNICODE), kLogTypeGroup},
        {"side effects", nullptr, FromInteger(&J::nSideEffects, 1),
         NamedLid(PSETID_Common, 0x8510, store::PT_LONG)},
        {"companies", nullptr, FromStrings(&J::pbCompanies, kMostCompanies),
         NamedLid(PSETID_Common, 0x8539, store::PT_MV_UNICODE)},
    }};
    return rows;
}

}  // namespace

// The two records are independent: without a journal record the item still gets its private
// marking and the message values, while without a message record it ends up with neither subject
// nor bodies from here.
void PutJournalProperties(ItemWrite& write) {
    if (write.item.pJournal)
        RunPropertyRows<J>(write, *write.item.pJournal, journalRows());
    PutPrivateBlock(write, PrivateBlockSteps::OneGroup);
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (!m)
        return;
    PutLinkedContacts(write, kMostLinkedContacts);
    PutKeywords(write, m->pbCategories, kMostKeywords);
    PutItemSubject(write);
    PutBodies(write, {.rtfOnlyWithoutHtml = false});
}

void WriteJournalItem(ItemWrite& write, store::IMailFolder& folder) {
    if (!CreateKindItem(write, folder))
        return;
    PutJournalProperties(write);
    AddStoredRecipients(write);
    // Embedded items go in ahead of the stored attachments here, the reverse of PutSharedContent
    // and of mail. Swapping the two calls changes the order in which they are added.
    AttachStagedItems(write);
    WriteAttachments(write);
    SaveAndReport(write);
}

}  // namespace velmarq::engine
