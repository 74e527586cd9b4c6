#include "pst/item/item_dump.h"

#include <cstdio>
#include <variant>

#include "pst/item/field_rules.h"

namespace velmarq::pst {

namespace {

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
    void record(const std::string& path, const R& rec, const FieldRule<R> (&fields)[N]) {
        for (const auto& f : fields)
            if (!(f.flags & kAltTag))
                std::visit([&](auto member) { value(path + f.name, rec.*member); }, f.field);
    }

    template <class R, std::size_t N>
    void optionalRecord(const std::string& path, const std::unique_ptr<R>& rec,
                        const FieldRule<R> (&names)[N]) {
        if (!rec)
            return;
        line(path, "present");
        record(path + ".", *rec, names);
    }

    void item(const std::string& p, const DecodedItem& item) {
        record(p, item, kItemRules);
        if (item.pMessage) {
            line(p + "pMessage", "present");
            record(p + "pMessage.", *item.pMessage, kMessageRules);
            if (const auto& s = item.pMessage->pSubject) {
                value(p + "pMessage.pSubject.nMarker", s->nMarker);
                value(p + "pMessage.pSubject.nPrefixLength", s->nPrefixLength);
                value(p + "pMessage.pSubject.pszText", s->pszText);
            }
        }
        optionalRecord(p + "pStoreFolder", item.pStoreFolder, kStoreFolderRules);
        optionalRecord(p + "pContact", item.pContact, kContactRules);
        optionalRecord(p + "pAppointment", item.pAppointment, kAppointmentRules);
        optionalRecord(p + "pJournal", item.pJournal, kJournalRules);
        optionalRecord(p + "pNote", item.pNote, kStickyNoteRules);
        optionalRecord(p + "pTask", item.pTask, kTaskRules);
        if (item.pOneOffMembers) {
            members(p + "pOneOffMembers.ansiMembers", item.pOneOffMembers->ansiMembers);
            members(p + "pOneOffMembers.wideMembers", item.pOneOffMembers->wideMembers);
        }
        for (std::size_t i = 0; i < item.pRecipients.size(); ++i)
            record(p + "pRecipients[" + std::to_string(i) + "].", item.pRecipients[i],
                   kRecipientRules);
        for (std::size_t i = 0; i < item.pAttachments.size(); ++i) {
            const AttachmentRecord& a = item.pAttachments[i];
            const std::string at = p + "pAttachments[" + std::to_string(i) + "].";
            record(at, a, kAttachmentRules);
            value(at + "bDataNotRead", a.bDataNotRead);
            value(at + "bEmbedded", a.bEmbedded);
            value(at + "bObject", a.bObject);
            value(at + "bDataUnreadable", a.bDataUnreadable);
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
    // A stored 0 is shown: the field says whether it was stored.
    void value(const std::string& path, const std::optional<std::int32_t>& v) {
        if (v)
            line(path, std::to_string(*v));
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
