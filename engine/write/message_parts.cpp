/*
 * Derives times, the To display text and the two sender roles from a message record, and puts the
 * times and senders on an item. Where several stored values can serve, they are tried in a fixed
 * order and empty texts count as missing. The functions that derive values do not touch the item,
 * so a report row can use them as well as a writer.
 */
#include "engine/write/message_parts.h"

#include <initializer_list>

namespace velmarq::engine {
namespace {

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The order of the list is the precedence. Pointers are passed so that only the chosen text is
// copied.
std::optional<std::string> firstWithText(
    std::initializer_list<const std::optional<std::string>*> candidates) {
    for (const std::optional<std::string>* text : candidates)
        if (hasText(*text))
            return *text;
    return std::nullopt;
}

}  // namespace

MessageTimes TimesOf(const pst::MessagePropertyRecord& m) {
    MessageTimes times;
    times.submit = ItemTimeFromStored(m.pftClientSubmitTime);
    times.delivery = ItemTimeFromStored(m.pftMessageDeliveryTime);
    times.row = times.submit;
    // Either stored time blocks the conversation index. With only a delivery time, row therefore
    // stays empty; with only an index, delivery and row both take its time and submit stays empty.
    if (!times.submit && !times.delivery && m.pbConversationIndex) {
        times.delivery = ConversationIndexTime(m.pbConversationIndex->bytes());
        times.row = times.delivery;
    }
    return times;
}

void PutMessageTimes(ItemWrite& write, const MessageTimes& times) {
    PutTime(write, 0x0039, times.submit);
    PutTime(write, 0x0E06, times.delivery);
}

// An empty display list counts as missing and gives way to the received-representing address, then
// to the received-by one.
std::optional<std::string> DisplayToOf(const pst::MessagePropertyRecord& m) {
    return firstWithText(
        {&m.pszDisplayTo, &m.pszRcvdRepresentingEmailAddress, &m.pszReceivedByEmailAddress});
}

namespace {

// Holds references into the message record, so it must not outlive that record.
struct StoredMailbox {
    const std::optional<std::string>& name;
    const std::optional<std::string>& address;
    const std::optional<std::string>& addressType;
};

StoredMailbox sentRepresenting(const pst::MessagePropertyRecord& m) {
    return {m.pszSentRepresentingName, m.pszSentRepresentingEmailAddress,
            m.pszSentRepresentingAddrType};
}
StoredMailbox senderOwn(const pst::MessagePropertyRecord& m) {
    return {m.pszSenderName, m.pszSenderEmailAddress, m.pszSenderAddrType};
}

// A role's own stored values, completed from the other role's where it has none. The address
// type stays with the address it was stored beside; another's only when that one has no address
// of its own or the same one.
Sender completed(const StoredMailbox& own, const StoredMailbox& other) {
    Sender sender;
    sender.name = firstWithText({&own.name, &other.name});
    // Own values also win when neither role has an address. The other role is used only when it
    // alone has one: an own type "EX" without an address, beside another role's "SMTP" address,
    // gives that address with "SMTP", so the types are not mixed.
    const bool ownAddress = hasText(own.address) || !hasText(other.address);
    const StoredMailbox& from = ownAddress ? own : other;
    const StoredMailbox& rest = ownAddress ? other : own;
    sender.address = firstWithText({&from.address});
    sender.addressType = firstWithText({&from.addressType});
    // The remaining role's type is borrowed only if it cannot belong to a different address. The
    // comparison is exact, so a difference in letter case is enough to refuse it.
    if (!sender.addressType && (!hasText(rest.address) || rest.address == sender.address))
        sender.addressType = firstWithText({&rest.addressType});
    // The last resort looks only for an '@'. An address without one and without a stored type is
    // left untyped.
    if (!sender.addressType && sender.address && sender.address->find('@') != std::string::npos)
        sender.addressType = "SMTP";
    return sender;
}

}  // namespace

Sender SenderOf(const pst::MessagePropertyRecord& m) {
    return completed(sentRepresenting(m), senderOwn(m));
}

void PutSender(ItemWrite& write, const pst::MessagePropertyRecord& m) {
    // Each role prefers its own values, so a record holding only a sender name gives that name to
    // both 0x0C1A and 0x0042.
    const Sender sender = completed(senderOwn(m), sentRepresenting(m));
    const Sender representing = SenderOf(m);
    PutText(write, 0x0C1E, sender.addressType);
    PutText(write, 0x0C1A, sender.name);
    PutText(write, 0x0C1F, sender.address);
    PutText(write, 0x0064, representing.addressType);
    PutText(write, 0x0042, representing.name);
    PutText(write, 0x0065, representing.address);
}

}  // namespace velmarq::engine
