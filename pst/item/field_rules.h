// The fields of each record, made from the record files (fields/*.def): one rule per FIELD and ALT
// line, naming the member it stores into, and one per SPECIAL line (kNamedRuleOnly) so that the
// dump finds every member in the same table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "pst/item/decoded_item.h"

namespace velmarq::pst {

template <class R>
using FieldRef =
    std::variant<std::optional<std::string> R::*, std::optional<RawValue> R::*, std::int32_t R::*,
                 std::uint32_t R::*, std::optional<std::int32_t> R::*>;

template <class R>
struct FieldRule {
    std::uint16_t tag;
    Conv conv;
    std::uint32_t flags;
    const char* name;
    FieldRef<R> field;
};

#define FIELD(n, c, t, f) FieldRule<VELMARQ_RECORD>{t, Conv::c, f, #n, &VELMARQ_RECORD::n},
#define ALT(n, c, t, f) FIELD(n, c, t, (f) | kAltTag)
#define SPECIAL(n, c) VELMARQ_SPECIAL_##c(n)
#define VELMARQ_SPECIAL_Text(n) FIELD(n, Text, 0, kNamedRuleOnly)
#define VELMARQ_SPECIAL_Raw(n) FIELD(n, Raw, 0, kNamedRuleOnly)
#define VELMARQ_SPECIAL_I32(n) FIELD(n, I32, 0, kNamedRuleOnly)
#define VELMARQ_SPECIAL_U32(n) FIELD(n, U32, 0, kNamedRuleOnly)
#define VELMARQ_SPECIAL_OptI32(n) FIELD(n, OptI32, 0, kNamedRuleOnly)
#define VELMARQ_SPECIAL_Subject(n)

#define VELMARQ_RECORD DecodedItem
inline constexpr FieldRule<DecodedItem> kItemRules[] = {
#include "pst/item/fields/item_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD MessagePropertyRecord
inline constexpr FieldRule<MessagePropertyRecord> kMessageRules[] = {
#include "pst/item/fields/message_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD RecipientRecord
inline constexpr FieldRule<RecipientRecord> kRecipientRules[] = {
#include "pst/item/fields/recipient_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD AttachmentRecord
inline constexpr FieldRule<AttachmentRecord> kAttachmentRules[] = {
#include "pst/item/fields/attachment_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD StoreFolderRecord
inline constexpr FieldRule<StoreFolderRecord> kStoreFolderRules[] = {
#include "pst/item/fields/store_folder_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD StickyNoteRecord
inline constexpr FieldRule<StickyNoteRecord> kStickyNoteRules[] = {
#include "pst/item/fields/sticky_note_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD TaskRecord
inline constexpr FieldRule<TaskRecord> kTaskRules[] = {
#include "pst/item/fields/task_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD JournalRecord
inline constexpr FieldRule<JournalRecord> kJournalRules[] = {
#include "pst/item/fields/journal_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD AppointmentRecord
inline constexpr FieldRule<AppointmentRecord> kAppointmentRules[] = {
#include "pst/item/fields/appointment_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD ContactRecord
inline constexpr FieldRule<ContactRecord> kContactRules[] = {
#include "pst/item/fields/contact_fields.def"
};
#undef VELMARQ_RECORD

#undef FIELD
#undef ALT
#undef SPECIAL

}  // namespace velmarq::pst
