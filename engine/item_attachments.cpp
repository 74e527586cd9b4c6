/*
 * Carries a source item's attachments over to the store item being written. By-value files go
 * through WriteAttachments, which skips embedded messages; those wait in the staging area under
 * the item's own key and are added by AttachStagedItems. LeaveOutAttachments writes nothing to the
 * store and only records a reason for each attachment. The routes share the ItemWrite: store calls
 * run as its guarded steps, successes raise attachmentsAdded, and content known to be missing
 * becomes a line in leftOut.
 */
#include "engine/item_attachments.h"

#include "engine/temp_attachment_files.h"
#include "store/model/guid.h"

namespace velmarq::engine {
namespace {

constexpr std::uint16_t kAttachFilenameId = 0x3704;
constexpr std::uint16_t kAttachLongFilenameId = 0x3707;
constexpr std::uint16_t kAttachContentIdId = 0x3712;
constexpr std::uint16_t kAttachContentLocationId = 0x3713;

// A text that is present but empty counts as absent, so an empty content id neither sets the
// inline marker nor keeps a content location from being written.
bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

bool isMessage(const pst::AttachmentRecord& attachment) {
    return attachment.bEmbedded || attachment.pEmbeddedMessage;
}

void putInlineMarker(ItemWrite& write) {
    write.guarded("inline-content marker", [&] {
        const store::PropTag id = write.target->namedPropertyTag(
            store::NamedPropKey::lid(store::PSETID_Common, kLidHasInlineContent));
        write.target->setField(id | store::PT_BOOLEAN, true);
    });
}

void writeOne(ItemWrite& write, const pst::AttachmentRecord& attachment, const std::string& name) {
    const std::string what = "attachment " + name;
    // Reported before anything is added to the target, so unread content does not turn into an
    // empty attachment there.
    if (attachment.bDataNotRead) {
        write.leftOut.push_back(what + ": its content was not read");
        return;
    }
    const bool contentId = hasText(attachment.pszContentId);
    if (contentId)
        putInlineMarker(write);
    store::IAttachment* added = nullptr;
    // The pointer is set only inside this step. When the step reports failure the function
    // returns, so the property and save steps below never meet a null pointer and the count is not
    // raised.
    if (!write.guarded(what, [&] {
            added = &write.target->attachments().addBytes(ContentOf(attachment), name);
        }))
        return;
    ++write.attachmentsAdded;
    // The store writes text tags as its layout needs; the 8-bit form is what an ANSI store keeps.
    const store::PropType text =
        write.writing.rules.unicodeStore ? store::PT_UNICODE : store::PT_STRING8;
    // Each property is a guarded step of its own, labelled with the attachment and the tag. The
    // result is not looked at, so one property that fails does not stop the next ones or the save.
    const auto put = [&](std::uint16_t id, const std::string& value) {
        const store::PropTag tag = store::makeTag(id, text);
        write.guarded(what + " " + store::tagText(tag), [&] { added->setField(tag, value); });
    };
    // The content id wins: a content location is written only when there is no id.
    if (contentId)
        put(kAttachContentIdId, *attachment.pszContentId);
    else if (hasText(attachment.pszContentLocation))
        put(kAttachContentLocationId, *attachment.pszContentLocation);
    put(kAttachFilenameId, name);
    put(kAttachLongFilenameId, name);
    write.guarded(what + " save", [&] { added->save(); });
}

}  // namespace

// Copies the bytes out of the record. A record without data gives an empty result, which
// WriteAttachments still adds as an attachment of no bytes.
store::Bytes ContentOf(const pst::AttachmentRecord& attachment) {
    if (!attachment.pbData)
        return {};
    const auto bytes = attachment.pbData->bytes();
    return store::Bytes(bytes.begin(), bytes.end());
}

void WriteAttachments(ItemWrite& write, const AttachmentTaker& takenElsewhere) {
    std::uint32_t unnamed = 0;
    for (const pst::AttachmentRecord& attachment : write.item.pAttachments) {
        // Skipped before the naming call. LeaveOutAttachments does not name embedded messages
        // either, so the counter for unnamed files meets the same attachments in both.
        if (isMessage(attachment))
            continue;
        const std::string name = NameOfAttachment(attachment, unnamed).name;
        // The taker is offered only content that was read, and its true result means nothing is
        // written here. Unread attachments go on to writeOne, which reports them.
        if (takenElsewhere && !attachment.bDataNotRead && takenElsewhere(attachment, name))
            continue;
        writeOne(write, attachment, name);
    }
    if (const std::uint32_t unreadable = write.item.notes.unreadableAttachmentObjects)
        write.leftOut.push_back(std::to_string(unreadable) +
                                " attachment content(s) could not be read from the source");
}

void LeaveOutAttachments(ItemWrite& write, std::string_view why) {
    std::uint32_t unnamed = 0;
    for (const pst::AttachmentRecord& attachment : write.item.pAttachments)
        write.leftOut.push_back((isMessage(attachment)
                                     ? std::string("embedded message")
                                     : "attachment " + NameOfAttachment(attachment, unnamed).name) +
                                ": " + std::string(why));
}

void AttachStagedItems(ItemWrite& write) {
    SaveWriting& w = write.writing;
    // Counted before attaching, to compare with what was attached. With 3 pending and 2 attached,
    // one line reports 1 message; if the step fails before its result is assigned, attached stays
    // 0 and all 3 are reported.
    const std::size_t staged = w.staging.pending(write.ownKey);
    if (staged == 0)
        return;
    std::size_t attached = 0;
    write.guarded("embedded messages", [&] {
        attached = w.staging.attachTo(write.ownKey, *write.target, w.session, w.store.storeId());
    });
    write.attachmentsAdded += static_cast<std::uint32_t>(attached);
    if (attached < staged)
        write.leftOut.push_back(std::to_string(staged - attached) +
                                " embedded message(s) could not be attached");
}

}  // namespace velmarq::engine
