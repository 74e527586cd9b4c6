#include "store/eml/eml_headers.h"

#include <optional>
#include <string>

#include "store/eml/header_text.h"
#include "store/model/mail_date.h"
#include "store/model/mailboxes.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store::eml {
namespace {

bool sameAddress(const std::string& a, const std::string& b) {
    return utf::equalsIgnoreAsciiCase(a, b);
}

// A mailbox, or a recipient's name alone as an empty group, so that the name is kept and the
// header stays valid. A sender is never a group: without an address it keeps its name before an
// empty address, as readers take a sender.
void addMailbox(InternetAddressList* list, const Mailbox& mailbox, bool sender = false) {
    InternetAddress* address = nullptr;
    if (mailbox.internet)
        address = internet_address_mailbox_new(mailbox.name.c_str(), mailbox.address.c_str());
    else if (!mailbox.name.empty())
        address = sender ? internet_address_mailbox_new(mailbox.name.c_str(), "")
                         : internet_address_group_new(mailbox.name.c_str());
    if (!address)
        return;
    internet_address_set_charset(address, "utf-8");
    internet_address_list_add(list, address);
    g_object_unref(address);
}

// GMime passes a name that looks like an encoded word through as it is, and readers would decode
// it. Such a header is written with those names encoded whole; the others as GMime formats them.
void keepNamesLiteral(GMimeMessage* mime, GMimeAddressType type, const char* headerName) {
    InternetAddressList* list = g_mime_message_get_addresses(mime, type);
    const int count = internet_address_list_length(list);
    bool needed = false;
    for (int i = 0; i < count; ++i) {
        const char* name = internet_address_get_name(internet_address_list_get_address(list, i));
        needed = needed || (name && std::string_view(name).find("=?") != std::string_view::npos);
    }
    GMimeHeader* header = g_mime_header_list_get_header(
        g_mime_object_get_header_list(GMIME_OBJECT(mime)), headerName);
    if (!needed || !header)
        return;
    std::string raw;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        const std::string name =
            internet_address_get_name(address) ? internet_address_get_name(address) : "";
        std::string text;
        if (name.find("=?") == std::string::npos) {
            char* formatted = internet_address_to_string(address, nullptr, TRUE);
            text = formatted;
            g_free(formatted);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            text = encodedWords(name) + " <" +
                   internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)) + ">";
        } else {
            text = encodedWords(name) + ":;";
        }
        raw += (raw.empty() ? " " : ",\n ") + text;
    }
    g_mime_header_set_raw_value(header, (raw + "\n").c_str());
}

void addRecipients(GMimeMessage* mime, const std::vector<PropertyMap>& rows) {
    for (const PropertyMap& row : rows) {
        const std::int32_t type = recipientTypeOf(row);
        GMimeAddressType header;
        if (type == 1)
            header = GMIME_ADDRESS_TYPE_TO;
        else if (type == 2)
            header = GMIME_ADDRESS_TYPE_CC;
        else if (type == 3)
            header = GMIME_ADDRESS_TYPE_BCC;
        else
            continue;
        addMailbox(g_mime_message_get_addresses(mime, header), recipientMailboxOf(row));
    }
}

bool blankAtAnEnd(const std::string& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void setSubject(GMimeMessage* mime, const std::string& subject) {
    g_mime_message_set_subject(mime, subject.c_str(), "utf-8");
    // GMime passes text that looks like an encoded word through as it is, and readers would then
    // decode it; encoding the whole value keeps it literal. Readers drop blanks at the ends of a
    // plain value: encoded, they are kept.
    if (subject.find("=?") == std::string::npos && !blankAtAnEnd(subject))
        return;
    GMimeHeader* header =
        g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(mime)), "Subject");
    if (header)
        g_mime_header_set_raw_value(header, (" " + encodedWords(subject) + "\n").c_str());
}

// Importance, priority and sensitivity as mail programs write them, each only when the stored value
// is one of its own other than the default; a value out of range says nothing and is left out.
void setUrgencyHeaders(GMimeMessage* mime, const PropertyMap& props) {
    auto header = [&](const char* name, const char* value) {
        g_mime_object_set_header(GMIME_OBJECT(mime), name, value, nullptr);
    };
    const std::int32_t* importance = props.getAs<std::int32_t>(PR_IMPORTANCE);
    const std::int32_t* priority = props.getAs<std::int32_t>(PR_PRIORITY);
    const bool high = importance ? *importance == 2 : priority && *priority == 1;
    const bool low = importance ? *importance == 0 : priority && *priority == -1;
    if (importance && (*importance == 0 || *importance == 2))
        header("Importance", *importance == 2 ? "high" : "low");
    if (high || low)
        header("X-Priority", high ? "1 (Highest)" : "5 (Lowest)");
    if (priority && (*priority == 1 || *priority == -1))
        header("Priority", *priority == 1 ? "urgent" : "non-urgent");
    static constexpr const char* kSensitivities[] = {"Personal", "Private", "Company-Confidential"};
    if (const std::int32_t* sensitivity = props.getAs<std::int32_t>(PR_SENSITIVITY);
        sensitivity && *sensitivity >= 1 && *sensitivity <= 3)
        header("Sensitivity", kSensitivities[*sensitivity - 1]);
}

void setDate(GMimeMessage* mime, const MapiMessage& message) {
    const auto time = mailDateOf(message);
    if (!time)
        return;
    GDateTime* date = g_date_time_new_from_unix_utc(time->unixSeconds());
    if (!date)
        return;
    g_mime_message_set_date(mime, date);
    g_date_time_unref(date);
}

void setMessageIds(GMimeMessage* mime, const PropertyMap& props) {
    if (auto id = validMessageId(props.text(PR_INTERNET_MESSAGE_ID)))
        g_mime_message_set_message_id(mime, id->c_str());
    if (auto id = validMessageId(props.text(PR_IN_REPLY_TO_ID)))
        g_mime_object_set_header(GMIME_OBJECT(mime), "In-Reply-To", ("<" + *id + ">").c_str(),
                                 nullptr);
    const auto references = validMessageIds(props.text(PR_INTERNET_REFERENCES));
    if (!references.empty()) {
        std::string value;
        for (const std::string& id : references)
            value += (value.empty() ? "" : " ") + id;
        g_mime_object_set_header(GMIME_OBJECT(mime), "References", value.c_str(), nullptr);
    }
}

}  // namespace

void setMessageHeaders(GMimeMessage* mime, const MapiMessage& message) {
    const PropertyMap& props = message.props;
    const Mailbox from = sentAsMailboxOf(props);
    addMailbox(g_mime_message_get_addresses(mime, GMIME_ADDRESS_TYPE_FROM), from, true);
    // Sent on behalf of another: the mailbox that sent it as the Sender.
    const Mailbox sender = senderMailboxOf(props);
    if (from.internet && sender.internet && !sameAddress(from.address, sender.address))
        addMailbox(g_mime_message_get_addresses(mime, GMIME_ADDRESS_TYPE_SENDER), sender, true);
    addRecipients(mime, message.recipients);
    const std::pair<GMimeAddressType, const char*> headers[] = {
        {GMIME_ADDRESS_TYPE_FROM, "From"}, {GMIME_ADDRESS_TYPE_SENDER, "Sender"},
        {GMIME_ADDRESS_TYPE_TO, "To"},     {GMIME_ADDRESS_TYPE_CC, "Cc"},
        {GMIME_ADDRESS_TYPE_BCC, "Bcc"},
    };
    for (const auto& [type, name] : headers)
        keepNamesLiteral(mime, type, name);
    const std::string subject = cleanHeaderLine(props.text(PR_SUBJECT));
    if (!subject.empty())
        setSubject(mime, subject);
    setDate(mime, message);
    setMessageIds(mime, props);
    setUrgencyHeaders(mime, props);
    g_mime_object_set_header(GMIME_OBJECT(mime), "MIME-Version", "1.0", nullptr);
}

}  // namespace velmarq::store::eml
