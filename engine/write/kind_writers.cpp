/*
 * Chooses the writer and the creation class for an item kind, and holds steps that kind writers
 * share. A writer calls CreateKindItem first, since the puts need the target it creates, then adds
 * its own properties, and ends with SaveAndReport. Puts in between are mostly guarded, so a failed
 * one costs a single property, while a failed creation or flags put ends the item.
 */
#include "engine/write/kind_writers.h"

#include <algorithm>
#include <array>

#include "engine/core/listed_row.h"
#include "engine/write/appointment_writer.h"
#include "engine/write/contact_writer.h"
#include "engine/write/dist_list_writer.h"
#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/journal_writer.h"
#include "engine/write/mail_writer.h"
#include "engine/write/sticky_note_writer.h"
#include "engine/write/stored_values.h"
#include "engine/write/task_writer.h"

namespace velmarq::engine {
namespace {

// With decodedClassWins, defaultClass is only a fallback: a task decoded as "IPM.Task.Custom"
// keeps that class, whereas a contact decoded as "IPM.Contact.Custom" is created as plain
// "IPM.Contact".
struct KindClass {
    std::uint32_t kind;
    const char* defaultClass;
    bool decodedClassWins;
};

constexpr std::array<KindClass, 6> kKindClasses{{
    {pst::ITEM_KIND_APPOINTMENT, "IPM.Appointment", true},
    {pst::ITEM_KIND_TASK, "IPM.Task", true},
    {pst::ITEM_KIND_JOURNAL, "IPM.Activity", false},
    {pst::ITEM_KIND_CONTACT, "IPM.Contact", false},
    {pst::ITEM_KIND_STICKY_NOTE, "IPM.StickyNote", false},
    {pst::ITEM_KIND_DIST_LIST, "IPM.DistList", false},
}};

struct KindWriterRow {
    std::uint32_t kind;
    KindWriter writer;
};

// A kind added here also needs a row in kKindClasses unless the mail fallback in KindClassOf suits
// it, as it does for mail itself.
constexpr std::array<KindWriterRow, 7> kWriters{{
    {pst::ITEM_KIND_MAIL, &WriteMailItem},
    {pst::ITEM_KIND_APPOINTMENT, &WriteAppointmentItem},
    {pst::ITEM_KIND_CONTACT, &WriteContactItem},
    {pst::ITEM_KIND_JOURNAL, &WriteJournalItem},
    {pst::ITEM_KIND_STICKY_NOTE, &WriteStickyNoteItem},
    {pst::ITEM_KIND_TASK, &WriteTaskItem},
    {pst::ITEM_KIND_DIST_LIST, &WriteDistListItem},
}};

}  // namespace

KindWriter WriterOfKind(std::uint32_t kind) {
    for (const KindWriterRow& row : kWriters)
        if (row.kind == kind)
            return row.writer;
    return nullptr;
}

std::string KindClassOf(const pst::DecodedItem& item, std::uint32_t kind) {
    for (const KindClass& row : kKindClasses)
        if (row.kind == kind)
            return row.decodedClassWins ? ClassOf(item, row.defaultClass)
                                        : std::string(row.defaultClass);
    return ClassOf(item, "IPM.Note");
}

// Without a stored subject nothing is put and nothing is named as left out.
void PutItemSubject(ItemWrite& write) {
    if (std::optional<std::string> subject = SubjectOf(write.item))
        write.guarded("subject",
                      [&] { write.target->set(store::ItemProperty::Subject, *subject); });
}

void PutImportance(ItemWrite& write, std::int32_t highest) {
    if (!write.item.pMessage)
        return;
    const auto stored = StoredInt(write.item.pMessage->nImportance);
    if (!stored || *stored < 0)
        return;
    // With a highest of 2, a stored 5 is written as 2 and a stored 1 stays 1. Negative values have
    // already been dropped.
    const std::int32_t importance = std::min(*stored, highest);
    write.guarded("importance",
                  [&] { write.target->set(store::ItemProperty::Importance, importance); });
}

bool CreateKindItem(ItemWrite& write, store::IMailFolder& folder) {
    // The order matters: flags are put only once the item exists. When the flags fail, the target
    // has been created but the caller must stop without saving it.
    if (!CreateItem(write, folder, KindClassOf(write.item, write.kind)) || !PutMessageFlags(write))
        return false;
    PutStoredValues(write);
    return true;
}

void PutSharedContent(ItemWrite& write) {
    AddStoredRecipients(write);
    // Only distribution lists set the RTF restriction here; mail sets it in its own writer.
    PutBodies(write, {.rtfOnlyWithoutHtml = write.kind == pst::ITEM_KIND_DIST_LIST});
    WriteAttachments(write);
    AttachStagedItems(write);
}

void SaveAndReport(ItemWrite& write) {
    // An item that was not saved is not reported from here. The subject comes from the decoded
    // item, so the report carries it even if putting it on the target failed.
    if (SaveItem(write))
        SendItemDone(write, SubjectOf(write.item));
}

}  // namespace velmarq::engine
