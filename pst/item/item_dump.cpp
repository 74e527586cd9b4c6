#include "pst/item/item_dump.h"

#include <cstdio>
#include <variant>

#include "pst/item/field_rules.h"

namespace velmarq::pst {

namespace {

template <class R>
struct FieldName {
    const char* name;
    FieldRef<R> field;
};

// Every member a record file declares, special ones included (the subject has its own lines).
#define FIELD(n, c, t, f) FieldName<VELMARQ_RECORD>{#n, &VELMARQ_RECORD::n},
#define ALT(...)
#define SPECIAL(n, c) VELMARQ_DUMP_##c(n)
#define VELMARQ_DUMP_Text(n) FIELD(n, Text, 0, 0)
#define VELMARQ_DUMP_Raw(n) FIELD(n, Raw, 0, 0)
#define VELMARQ_DUMP_I32(n) FIELD(n, I32, 0, 0)
#define VELMARQ_DUMP_U32(n) FIELD(n, U32, 0, 0)
#define VELMARQ_DUMP_Subject(n)

#define VELMARQ_RECORD DecodedItem
constexpr FieldName<DecodedItem> kItemNames[] = {
#include "pst/item/fields/item_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD MessagePropertyRecord
constexpr FieldName<MessagePropertyRecord> kMessageNames[] = {
#include "pst/item/fields/message_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD RecipientRecord
constexpr FieldName<RecipientRecord> kRecipientNames[] = {
#include "pst/item/fields/recipient_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD AttachmentRecord
constexpr FieldName<AttachmentRecord> kAttachmentNames[] = {
#include "pst/item/fields/attachment_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD StoreFolderRecord
constexpr FieldName<StoreFolderRecord> kStoreFolderNames[] = {
#include "pst/item/fields/store_folder_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD StickyNoteRecord
constexpr FieldName<StickyNoteRecord> kStickyNoteNames[] = {
#include "pst/item/fields/sticky_note_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD TaskRecord
constexpr FieldName<TaskRecord> kTaskNames[] = {
#include "pst/item/fields/task_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD JournalRecord
constexpr FieldName<JournalRecord> kJournalNames[] = {
#include "pst/item/fields/journal_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD AppointmentRecord
constexpr FieldName<AppointmentRecord> kAppointmentNames[] = {
#include "pst/item/fields/appointment_fields.def"
};
#undef VELMARQ_RECORD
#define VELMARQ_RECORD ContactRecord
constexpr FieldName<ContactRecord> kContactNames[] = {
#include "pst/item/fields/contact_fields.def"
};
#undef VELMARQ_RECORD
#undef FIELD
#undef ALT
#undef SPECIAL

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string hexOf(const RawValue& raw) {
    constexpr std::size_t kShown = 32;
    std::string out = std::to_string(raw.size()) + " bytes";
    if (!raw.empty())
        out += " ";
    for (std::size_t i = 0; i < raw.size() && i < kShown; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", raw.bytes()[i]);
        out += buf;
    }
    if (raw.size() > kShown)
        out += "...";
    return out;
}

class Dumper {
  public:
    template <class R, std::size_t N>
    void record(const std::string& path, const R& rec, const FieldName<R> (&names)[N]) {
        for (const auto& f : names)
            std::visit([&](auto member) { value(path + f.name, rec.*member); }, f.field);
    }

    template <class R, std::size_t N>
    void optionalRecord(const std::string& path, const std::unique_ptr<R>& rec,
                        const FieldName<R> (&names)[N]) {
        if (!rec)
            return;
        line(path, "present");
        record(path + ".", *rec, names);
    }

    void item(const std::string& p, const DecodedItem& item) {
        record(p, item, kItemNames);
        if (item.pMessage) {
            line(p + "pMessage", "present");
            record(p + "pMessage.", *item.pMessage, kMessageNames);
            if (const auto& s = item.pMessage->pSubject) {
                value(p + "pMessage.pSubject.nMarker", s->nMarker);
                value(p + "pMessage.pSubject.nPrefixLength", s->nPrefixLength);
                value(p + "pMessage.pSubject.pszText", s->pszText);
            }
        }
        optionalRecord(p + "pStoreFolder", item.pStoreFolder, kStoreFolderNames);
        optionalRecord(p + "pContact", item.pContact, kContactNames);
        optionalRecord(p + "pAppointment", item.pAppointment, kAppointmentNames);
        optionalRecord(p + "pJournal", item.pJournal, kJournalNames);
        optionalRecord(p + "pNote", item.pNote, kStickyNoteNames);
        optionalRecord(p + "pTask", item.pTask, kTaskNames);
        if (item.pOneOffMembers) {
            members(p + "pOneOffMembers.ansiMembers", item.pOneOffMembers->ansiMembers);
            members(p + "pOneOffMembers.wideMembers", item.pOneOffMembers->wideMembers);
        }
        for (std::size_t i = 0; i < item.pRecipients.size(); ++i)
            record(p + "pRecipients[" + std::to_string(i) + "].", item.pRecipients[i],
                   kRecipientNames);
        for (std::size_t i = 0; i < item.pAttachments.size(); ++i) {
            const AttachmentRecord& a = item.pAttachments[i];
            const std::string at = p + "pAttachments[" + std::to_string(i) + "].";
            record(at, a, kAttachmentNames);
            value(at + "bDataNotRead", a.bDataNotRead);
            value(at + "bEmbedded", a.bEmbedded);
            if (a.pEmbeddedMessage)
                this->item(at + "pEmbeddedMessage.", *a.pEmbeddedMessage);
        }
        value(p + "bToRecipientComplete", item.bToRecipientComplete);
        value(p + "bCcRecipientComplete", item.bCcRecipientComplete);
        value(p + "notes.partial", item.notes.partial);
    }

    std::string text;

  private:
    void line(const std::string& path, const std::string& shown) {
        text += path + ": " + shown + "\n";
    }
    void value(const std::string& path, const std::optional<std::string>& v) {
        if (v)
            line(path, quoted(*v));
    }
    void value(const std::string& path, const std::optional<RawValue>& v) {
        if (v)
            line(path, hexOf(*v));
    }
    template <class T>
    requires std::is_integral_v<T>
    void value(const std::string& path, T v) {
        if (v)
            line(path, std::to_string(v));
    }
    void members(const std::string& path, const std::vector<OneOffMember>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = path + "[" + std::to_string(i) + "].";
            line(path + "[" + std::to_string(i) + "]", "present");
            value(at + "pszDisplayName", list[i].pszDisplayName);
            value(at + "pszAddressType", list[i].pszAddressType);
            value(at + "pszEmailAddress", list[i].pszEmailAddress);
        }
    }
};

}  // namespace

std::string DumpDecodedItem(const DecodedItem& item) {
    Dumper d;
    d.item("", item);
    return d.text;
}

}  // namespace velmarq::pst
