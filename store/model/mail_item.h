// The item of the object model the writers drive, with its attachments and recipients: the roles
// of the automation library's message, shaped as a typed C++ interface. Every operation reports a
// failure by throwing StoreError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/model/class_fields.h"
#include "store/model/entry_id.h"
#include "store/model/item_properties.h"
#include "store/model/mapi_message.h"
#include "store/model/recipient_row.h"

namespace velmarq::store {

class IMailItem;

enum class SaveAsFormat : std::uint8_t { Msg, Eml, Rtf, Html };

// What a file could not hold of a message (its format's limits), over the message and every
// message embedded in it: nothing when the file is complete.
struct SaveAsLeftOut {
    std::size_t recipients = 0;
    std::size_t attachments = 0;
    std::size_t namedProperties = 0;

    bool any() const { return recipients != 0 || attachments != 0 || namedProperties != 0; }
};

class IAttachment {
  public:
    virtual ~IAttachment() = default;
    // A MAPI property of the attachment (names, content id, content location ...).
    virtual void setField(PropTag tag, const PropValue& value) = 0;
    virtual std::optional<PropValue> field(PropTag tag) const = 0;
    // The attachment is part of its item from the add on; save() commits nothing more but is kept
    // as the writers' step.
    virtual void save() = 0;
    // PR_ATTACH_METHOD: ATTACH_BY_VALUE, ATTACH_EMBEDDED_MSG or ATTACH_OLE.
    virtual std::int32_t method() const = 0;
    // PR_ATTACH_LONG_FILENAME, else PR_ATTACH_FILENAME, else "".
    virtual std::string fileName() const = 0;
};

class IAttachments {
  public:
    virtual ~IAttachments() = default;
    // By value: the file is read when the item is serialized (it must exist until the item is
    // saved). The display name also gives the file names, extension and MIME type, which fields
    // put later may replace.
    virtual IAttachment& addFile(const std::filesystem::path& source,
                                 std::string_view displayName) = 0;
    // By value from bytes in memory, every one of them kept (none, one, or many megabytes). The
    // display name gives the file names, extension and MIME type as for addFile.
    virtual IAttachment& addBytes(SharedBytes content, std::string_view displayName) = 0;
    // A copy of the item's message as an embedded message.
    virtual IAttachment& addEmbedded(const IMailItem& item, std::string_view displayName) = 0;
    virtual std::size_t count() const = 0;
    // From 0.
    virtual IAttachment& at(std::size_t index) = 0;
};

class IRecipients {
  public:
    virtual ~IRecipients() = default;
    // One recipient row (makeRecipientRow); the display lists follow.
    virtual void add(const Recipient& recipient) = 0;
    virtual std::size_t count() const = 0;
};

class IMailItem {
  public:
    virtual ~IMailItem() = default;

    // Fields: a MAPI property by tag. Text tags given as 0x001E are stored as Unicode; a tag whose
    // id comes from namedPropertyTag puts that named property; the tags of the typed properties
    // with rules (subject, HTML, RTF, display lists, code page) follow those rules.
    virtual void setField(PropTag tag, const PropValue& value) = 0;
    virtual std::optional<PropValue> field(PropTag tag) const = 0;
    // The id of a named property in this item's store or file, as a tag of type 0: the caller ORs
    // the type in.
    virtual PropTag namedPropertyTag(const NamedPropKey& key) = 0;

    // Typed properties (item_properties.h).
    virtual void set(ItemProperty property, const PropValue& value) = 0;
    virtual std::optional<PropValue> get(ItemProperty property) const = 0;
    // The text of a typed property, or "".
    std::string text(ItemProperty property) const {
        const auto value = get(property);
        const auto* s = value ? std::get_if<std::string>(&*value) : nullptr;
        return s ? *s : std::string();
    }

    // A field of the item's class (class_fields.h), from the table its message class chooses;
    // UnknownProperty when the class has none.
    virtual void setClassField(std::uint32_t field, const PropValue& value) = 0;
    // A field from the table of the kind named, whatever the message class: a writer knows the
    // kind it writes, and the decoder files classes as tasks ("IPM.TaskX") that the class rule
    // would not. UnknownProperty when that table has no such field (Other has none).
    virtual void setClassField(ItemClassKind kind, std::uint32_t field, const PropValue& value) = 0;
    // Contacts only: the picture's bytes become one attachment, named as given (kept as stored,
    // in its case; "ContactPicture.jpg" when empty) and marked as the contact photo.
    virtual void setContactPicture(SharedBytes picture, std::string_view attachmentName) = 0;
    // Distribution lists only: a one-off member (dist_list_members.h).
    virtual void addDistListMember(std::string_view name, std::string_view address,
                                   std::string_view addressType) = 0;

    virtual IAttachments& attachments() = 0;
    virtual IRecipients& recipients() = 0;

    // Stores the item: in its folder, or in its MSG file for a file-backed item.
    virtual void save() = 0;
    // Removes the saved item: from its folder, or deletes its MSG file.
    virtual void remove() = 0;
    // NotSaved before the first save.
    virtual EntryId entryId() const = 0;
    // A new file at path (never over an existing one) of the message as it stands, saved or not.
    // Gives what the format could not hold; the file has everything else.
    virtual SaveAsLeftOut saveAs(const std::filesystem::path& path, SaveAsFormat format) = 0;

    // The message built so far, for back-ends and read-backs.
    virtual const MapiMessage& message() const = 0;
};

}  // namespace velmarq::store
