// What the item decoder makes of one node (a message of any class, a folder, or an embedded
// message): owning records, freed by their destructors. Text is UTF-8; a value that was never met
// is an empty optional or 0. Field names and order are those the engine and the writers use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pst/item/content_file.h"
#include "pst/item/field_types.h"
#include "pst/item/raw_value.h"
#include "pst/item/record_macros.h"

namespace velmarq::pst {

enum ItemKind : std::uint32_t {
    ITEM_KIND_NONE = 0,
    ITEM_KIND_MAIL = 1,
    ITEM_KIND_APPOINTMENT = 8,
    ITEM_KIND_CONTACT = 9,
    ITEM_KIND_JOURNAL = 10,
    ITEM_KIND_STICKY_NOTE = 11,
    ITEM_KIND_TASK = 12,
    ITEM_KIND_OTHER = 13,
    ITEM_KIND_DIST_LIST = 14,
};

#define FIELD VELMARQ_MEMBER_FIELD
#define ALT(...)
#define SPECIAL VELMARQ_MEMBER_SPECIAL

struct SubjectRecord {
    std::int32_t nMarker = 0;        // the first stored character when it is a marker, else 0
    std::int32_t nPrefixLength = 0;  // with a marker: the length of the prefix ("FW: " = 4)
    std::optional<std::string> pszText;
};

struct MessagePropertyRecord {
#include "pst/item/fields/message_fields.def"
    // pszBody came from 0x6619, which stands in for a body the item does not store: most often
    // a short preview of the body its RTF or HTML holds whole.
    bool bBodyIsFallback = false;
};

struct RecipientRecord {
#include "pst/item/fields/recipient_fields.def"
};

struct DecodedItem;

struct AttachmentRecord {
#include "pst/item/fields/attachment_fields.def"
    bool bDataNotRead = false;  // the content was left in its sub-node on request
    // An attachment whose object is a message: that message, decoded.
    std::unique_ptr<DecodedItem> pEmbeddedMessage;
    bool bEmbedded = false;  // the object is a message, decoded or not (depth bound, damage)
    // The content is an object's storage (an OLE object), read whole from its sub-node.
    bool bObject = false;
    // The content could not be read whole (its sub-node missing or damaged): pbData holds
    // nothing, and nothing may be written in its place.
    bool bDataUnreadable = false;
    // The attachment's object lost values, most often the end of its content (blocks of its data
    // tree missing or damaged): what was read is kept, and must not pass for the whole.
    bool bReadInPart = false;
    // Content larger than one node's decode budget, read into a file of its own instead of
    // pbData (ItemDecodeSettings::largeContentFolder); cbData is its size.
    std::shared_ptr<const ContentFile> pContentFile;

    AttachmentRecord();
    ~AttachmentRecord();
    AttachmentRecord(AttachmentRecord&&) noexcept;
    AttachmentRecord& operator=(AttachmentRecord&&) noexcept;
};

struct StoreFolderRecord {
#include "pst/item/fields/store_folder_fields.def"
};

struct StickyNoteRecord {
#include "pst/item/fields/sticky_note_fields.def"
};

struct TaskRecord {
#include "pst/item/fields/task_fields.def"
};

struct JournalRecord {
#include "pst/item/fields/journal_fields.def"
};

struct AppointmentRecord {
#include "pst/item/fields/appointment_fields.def"
};

// A distribution-list member from a one-off entry id. Both lists hold UTF-8: the wide list's
// strings are converted from UTF-16, the 8-bit list's from the item's code page.
struct OneOffMember {
    std::optional<std::string> pszDisplayName;
    std::optional<std::string> pszAddressType;
    std::optional<std::string> pszEmailAddress;
    bool operator==(const OneOffMember&) const = default;
};

struct OneOffMemberList {
    std::vector<OneOffMember> ansiMembers;  // entries with 8-bit strings, in entry order
    std::vector<OneOffMember> wideMembers;  // entries with UTF-16 strings, in entry order
};

struct ContactRecord {
#include "pst/item/fields/contact_fields.def"
};

// What decoding the node could not vouch for, so that the engine can report it as partial.
struct ItemDecodeNotes {
    bool partial = false;  // blocks, pages, rows or sub-nodes that could not be read
    // The item's own property context lost pages, records or values (heap ids that name
    // nothing): the item lacks properties it had.
    bool propertiesIncomplete = false;
    // The item's sub-node tree, or a part of it, could not be read: what the item keeps there
    // (attachments, recipients, values too large for its heap) is missing.
    bool subnodesUnreadable = false;
    std::uint32_t unreadableAttachmentObjects = 0;
    std::uint32_t embeddedNotDecoded = 0;  // depth bound, cycle or unreadable embedded message
    bool recipientTableUnreadable = false;
    bool attachmentTableUnreadable = false;
};

struct DecodedItem {
    std::unique_ptr<MessagePropertyRecord> pMessage;
    std::unique_ptr<StoreFolderRecord> pStoreFolder;
    std::unique_ptr<ContactRecord> pContact;
    std::unique_ptr<AppointmentRecord> pAppointment;
    std::unique_ptr<JournalRecord> pJournal;
    std::unique_ptr<StickyNoteRecord> pNote;
    std::unique_ptr<TaskRecord> pTask;
    std::unique_ptr<OneOffMemberList> pOneOffMembers;  // 0x8054
    std::vector<AttachmentRecord> pAttachments;        // attachment table rows, in order
#include "pst/item/fields/item_fields.def"
    std::vector<RecipientRecord> pRecipients;  // recipient table rows, in order
    // The last To and Cc recipient rows were complete (type, name, address), for the mail writer.
    bool bToRecipientComplete = false;
    bool bCcRecipientComplete = false;
    ItemDecodeNotes notes;
};

#undef FIELD
#undef ALT
#undef SPECIAL

// Releases everything the item holds and leaves it empty (the destructor does the same).
void FreeDecodedItem(DecodedItem& item);

}  // namespace velmarq::pst
