#include "engine/write/item_attachments.h"

#include "engine/core/temp_attachment_files.h"
#include "store/model/guid.h"
#include "store/model/prop_tags.h"

namespace velmarq::engine {
namespace {

constexpr std::uint16_t kAttachFilenameId = 0x3704;
constexpr std::uint16_t kAttachLongFilenameId = 0x3707;
constexpr std::uint16_t kAttachContentIdId = 0x3712;
constexpr std::uint16_t kAttachContentLocationId = 0x3713;
constexpr std::uint16_t kAttachMimeTagId = 0x370E;
constexpr std::uint16_t kAttachDisplayNameId = 0x3001;
constexpr std::string_view kObjectMimeType = "application/octet-stream";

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
    if (attachment.bDataNotRead && !write.writing.rules.attachmentNamesOnly) {
        write.leftOut.push_back(what + ": its content was not read");
        return;
    }
    if (attachment.bDataUnreadable) {
        // Never other bytes in its place: the attachment is named as lost instead.
        write.leftOut.push_back(what + ": its content could not be read from the source");
        return;
    }
    // What was read is written, named as incomplete.
    if (attachment.bReadInPart)
        write.leftOut.push_back(what + ": only part of it could be read from the source");
    const bool contentId = hasText(attachment.pszContentId);
    if (contentId)
        putInlineMarker(write);
    store::IAttachment* added = nullptr;
    if (!write.guarded(what, [&] {
            // Content read into a file of its own for its size is written from that file, in
            // pieces, never held whole.
            added =
                attachment.pContentFile
                    ? &write.target->attachments().addFile(attachment.pContentFile->path(), name)
                    : &write.target->attachments().addBytes(ContentOf(attachment), name);
        }))
        return;
    ++write.attachmentsAdded;
    // The store writes text tags as its layout needs; the 8-bit form is what an ANSI store keeps.
    const store::PropType text =
        write.writing.rules.unicodeStore ? store::PT_UNICODE : store::PT_STRING8;
    const auto put = [&](std::uint16_t id, const std::string& value) {
        const store::PropTag tag = store::makeTag(id, text);
        write.guarded(what + " " + store::tagText(tag), [&] { added->setField(tag, value); });
    };
    if (contentId)
        put(kAttachContentIdId, *attachment.pszContentId);
    else if (hasText(attachment.pszContentLocation))
        put(kAttachContentLocationId, *attachment.pszContentLocation);
    put(kAttachFilenameId, name);
    put(kAttachLongFilenameId, name);
    if (attachment.pszDisplayName)
        put(kAttachDisplayNameId, *attachment.pszDisplayName);
    // The stored type as stored; the store's guess from the name stands only without one. An
    // object's storage is no file of the type its name suggests.
    if (attachment.pszMimeTag)
        put(kAttachMimeTagId, *attachment.pszMimeTag);
    else if (attachment.bObject)
        put(kAttachMimeTagId, std::string(kObjectMimeType));
    // The store keeps an object's storage as an object only under this method.
    if (attachment.bObject)
        write.guarded(what + " method",
                      [&] { added->setField(store::PR_ATTACH_METHOD, store::ATTACH_OLE); });
    write.guarded(what + " save", [&] { added->save(); });
}

}  // namespace

store::SharedBytes ContentOf(const pst::AttachmentRecord& attachment) {
    if (attachment.pContentFile)
        return store::readAttachmentBytes({{}, store::FileSource{attachment.pContentFile->path()}});
    if (!attachment.pbData)
        return {};
    // The decoded bytes themselves: an attachment is often most of a mail's size.
    return {attachment.pbData->owner(), attachment.pbData->bytes()};
}

store::PropertyMap StoredAttachmentValues(const pst::AttachmentRecord& attachment,
                                          const WriterRules& rules) {
    const store::PropType text = rules.unicodeStore ? store::PT_UNICODE : store::PT_STRING8;
    store::PropertyMap values;
    const std::pair<std::uint16_t, const std::optional<std::string>*> stored[] = {
        {kAttachDisplayNameId, &attachment.pszDisplayName},
        {kAttachLongFilenameId, &attachment.pszLongFilename},
        {kAttachFilenameId, &attachment.pszFilename},
        {kAttachMimeTagId, &attachment.pszMimeTag},
    };
    for (const auto& [id, value] : stored)
        if (*value)
            values.set(store::makeTag(id, text), **value);
    return values;
}

void WriteAttachments(ItemWrite& write, const AttachmentTaker& takenElsewhere) {
    std::uint32_t unnamed = 0;
    for (const pst::AttachmentRecord& attachment : write.item.pAttachments) {
        if (isMessage(attachment))
            continue;
        const std::string name = NameOfAttachment(attachment, unnamed).name;
        if (takenElsewhere && !attachment.bDataNotRead && takenElsewhere(attachment, name))
            continue;
        writeOne(write, attachment, name);
    }
}

void AttachStagedItems(ItemWrite& write) {
    SaveWriting& w = write.writing;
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
