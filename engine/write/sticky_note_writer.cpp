/*
 * Writes a sticky note as a store item. WriteStickyNoteItem creates the item first, since the
 * later steps put their values on write.target, and saves it last. PutStickyNoteProperties sets
 * colour and window from the note record, and the remaining properties from the message record;
 * either record may be absent.
 */
#include "engine/write/sticky_note_writer.h"

#include <algorithm>
#include <array>

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"

namespace velmarq::engine {
namespace {

// Used as an upper bound: a stored 7 is written as 4, a stored 0 stays 0, and a negative colour is
// not written.
constexpr std::int32_t kLastNoteColour = 4;  // yellow; higher values are damage
constexpr std::uint16_t kIconIndexId = 0x1080;
constexpr std::uint16_t kLastModificationTimeId = 0x3008;

struct NoteField {
    const char* what;
    std::uint32_t field;
    std::int32_t pst::StickyNoteRecord::*value;
};

// The window: written when above 0.
constexpr std::array<NoteField, 4> kWindowFields{{
    {"note left", 0x60040006, &pst::StickyNoteRecord::nLeft},
    {"note top", 0x60040004, &pst::StickyNoteRecord::nTop},
    {"note height", 0x60040002, &pst::StickyNoteRecord::nHeight},
    {"note width", 0x60040000, &pst::StickyNoteRecord::nWidth},
}};

// Each field is a guarded step of its own, so a failure is reported under that field's name.
void putClassField(ItemWrite& write, const char* what, std::uint32_t field, std::int32_t value) {
    write.guarded(
        what, [&] { write.target->setClassField(store::ItemClassKind::StickyNote, field, value); });
}

// The stored modification time; else, without a submit time, the delivery time, else the
// conversation index's time.
std::optional<ItemTime> modificationTimeOf(const pst::DecodedItem& item) {
    if (auto modified = ItemTimeFromStored(item.pftLastModificationTime))
        return modified;
    const pst::MessagePropertyRecord* m = item.pMessage.get();
    // An item with a usable submit time gets no substitute: the result is empty even when a
    // delivery time is stored.
    if (!m || ItemTimeFromStored(m->pftClientSubmitTime))
        return std::nullopt;
    if (auto delivered = ItemTimeFromStored(m->pftMessageDeliveryTime))
        return delivered;
    if (m->pbConversationIndex)
        return ConversationIndexTime(m->pbConversationIndex->bytes());
    return std::nullopt;
}

}  // namespace

void PutStickyNoteProperties(ItemWrite& write) {
    if (const pst::StickyNoteRecord* note = write.item.pNote.get()) {
        // Blue is colour 0: a stored 0 is a colour.
        if (note->nColor && *note->nColor >= 0)
            putClassField(write, "note colour", 0x60040008,
                          std::min(*note->nColor, kLastNoteColour));
        // A window with left 0 and top 120 gets its top but no left value.
        for (const NoteField& f : kWindowFields)
            if (note->*f.value > 0)
                putClassField(write, f.what, f.field, note->*f.value);
    }
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    // Without a message record the note gets only the class fields above.
    if (!m)
        return;
    if (const auto icon = StoredInt(m->nIconIndex))
        write.guarded("icon index", [&] {
            write.target->setField(store::makeTag(kIconIndexId, store::PT_LONG), *icon);
        });
    PutLinkedContacts(write, kMostLinkedContacts);
    PutKeywords(write, m->pbCategories, kMostKeywords);
    PutItemSubject(write);
    PutBodies(write, {.rtfOnlyWithoutHtml = false});
    PutTime(write, kLastModificationTimeId, modificationTimeOf(write.item));
}

void WriteStickyNoteItem(ItemWrite& write, store::IMailFolder& folder) {
    // When no item was created there is nothing to fill or save; the caller still takes the result
    // from the write state.
    if (!CreateKindItem(write, folder))
        return;
    PutStickyNoteProperties(write);
    AddStoredRecipients(write);
    WriteAttachments(write);
    // Has to come before the save, and before this writer returns: copies still staged after that
    // are removed from "Deleted Items".
    AttachStagedItems(write);
    SaveAndReport(write);
}

}  // namespace velmarq::engine
