#include "store/model/mailboxes.h"

#include "store/model/clean_text.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store {
namespace {

struct StoredMailbox {
    PropTag type;
    PropTag address;
    PropTag smtp;
};

constexpr StoredMailbox kSentRepresenting = {PR_SENT_REPRESENTING_ADDRTYPE,
                                             PR_SENT_REPRESENTING_EMAIL_ADDRESS,
                                             PR_SENT_REPRESENTING_SMTP_ADDRESS};
constexpr StoredMailbox kSender = {PR_SENDER_ADDRTYPE, PR_SENDER_EMAIL_ADDRESS,
                                   PR_SENDER_SMTP_ADDRESS};
constexpr StoredMailbox kRecipient = {PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SMTP_ADDRESS};

// The address of a (type, address) pair when the type allows an internet address.
std::optional<std::string> addressOfType(const PropertyMap& props, const StoredMailbox& stored) {
    const std::string type = props.text(stored.type);
    if (!type.empty() && !utf::equalsIgnoreAsciiCase(type, "SMTP"))
        return std::nullopt;
    return internetAddress(props.text(stored.address));
}

// The internet address of a mailbox: its stored address when the type allows one, else the SMTP
// address stored beside an address of another type.
std::optional<std::string> mailboxAddress(const PropertyMap& props, const StoredMailbox& stored) {
    if (auto address = addressOfType(props, stored))
        return address;
    return internetAddress(props.text(stored.smtp));
}

void setAddress(Mailbox& mailbox, std::optional<std::string> internet, const PropertyMap& props,
                PropTag stored) {
    mailbox.internet = internet.has_value();
    mailbox.address = internet ? std::move(*internet) : cleanHeaderText(props.text(stored));
}

// A display text "Name[address]" whose bracketed part is the address: name and address again.
void splitBracketedAddress(Mailbox& mailbox) {
    const std::size_t open = mailbox.name.rfind('[');
    if (open == std::string::npos || mailbox.name.back() != ']')
        return;
    const auto inside = internetAddress(
        std::string_view(mailbox.name).substr(open + 1, mailbox.name.size() - open - 2));
    if (inside && (!mailbox.internet || mailbox.address == *inside)) {
        mailbox.address = *inside;
        mailbox.internet = true;
        mailbox.name = cleanHeaderText(std::string_view(mailbox.name).substr(0, open));
    }
}

}  // namespace

std::int32_t recipientTypeOf(const PropertyMap& row) {
    const std::int32_t* stored = row.getAs<std::int32_t>(PR_RECIPIENT_TYPE);
    // The high bits carry flags (resend, P1); the low ones the type.
    return stored ? (*stored & 0x0000000F) : 1;
}

std::optional<std::string> internetAddress(std::string_view text) {
    std::string address = cleanHeaderText(text);
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string::npos || at + 1 == address.size())
        return std::nullopt;
    if (address.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    if (address.find_first_of(" <>,;:\"") != std::string::npos)
        return std::nullopt;
    return address;
}

Mailbox sentAsMailboxOf(const PropertyMap& props) {
    Mailbox from;
    from.name = cleanHeaderText(props.text(PR_SENT_REPRESENTING_NAME));
    if (from.name.empty())
        from.name = cleanHeaderText(props.text(PR_SENDER_NAME));
    std::optional<std::string> internet = mailboxAddress(props, kSentRepresenting);
    if (!internet)
        internet = mailboxAddress(props, kSender);
    const bool ownAddress = internet || !props.text(kSentRepresenting.address).empty();
    setAddress(from, std::move(internet), props,
               ownAddress ? kSentRepresenting.address : kSender.address);
    splitBracketedAddress(from);
    return from;
}

Mailbox senderMailboxOf(const PropertyMap& props) {
    Mailbox sender;
    sender.name = cleanHeaderText(props.text(PR_SENDER_NAME));
    setAddress(sender, mailboxAddress(props, kSender), props, kSender.address);
    splitBracketedAddress(sender);
    return sender;
}

Mailbox recipientMailboxOf(const PropertyMap& row) {
    Mailbox recipient;
    recipient.name = cleanHeaderText(row.text(PR_DISPLAY_NAME));
    std::optional<std::string> internet = mailboxAddress(row, kRecipient);
    // An address of an internet form under another type is still the one to send to.
    if (!internet)
        internet = internetAddress(row.text(PR_EMAIL_ADDRESS));
    setAddress(recipient, std::move(internet), row, PR_EMAIL_ADDRESS);
    // A row without a name of its own holds its stored address as its name.
    if (recipient.name == cleanHeaderText(row.text(PR_EMAIL_ADDRESS)) &&
        recipient.name != recipient.address)
        recipient.name.clear();
    return recipient;
}

std::string mailboxText(const Mailbox& mailbox) {
    if (mailbox.name.empty() || mailbox.address.empty() || mailbox.name == mailbox.address)
        return mailbox.name.empty() ? mailbox.address : mailbox.name;
    return mailbox.name + " <" + mailbox.address + ">";
}

std::string recipientsText(const MapiMessage& message, RecipientType type) {
    std::string list;
    bool any = false;
    for (const PropertyMap& row : message.recipients) {
        if (recipientTypeOf(row) != static_cast<std::int32_t>(type))
            continue;
        const Mailbox recipient = recipientMailboxOf(row);
        const std::string& shown = recipient.name.empty() ? recipient.address : recipient.name;
        if (shown.empty())
            continue;
        if (any)
            list += "; ";
        list += shown;
        any = true;
    }
    if (any)
        return list;
    const PropTag display = type == RecipientType::To   ? PR_DISPLAY_TO
                            : type == RecipientType::Cc ? PR_DISPLAY_CC
                                                        : PR_DISPLAY_BCC;
    return message.props.text(display);
}

}  // namespace velmarq::store
