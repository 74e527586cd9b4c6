/*
 * Derives a mail's times, recipient line and sender from its stored properties, and puts the times
 * and the sender into the item being written. Empty text counts as missing throughout, so a
 * fallback is used for it too.
 */
#include "engine/message_parts.h"

#include <initializer_list>

namespace velmarq::engine {
namespace {

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// Returns a copy of the first candidate with text; the order of the list is the order of
// preference.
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
    // The conversation index is used only when both times are missing. It fills delivery and row,
    // while submit stays empty, so no sending time is made up.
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

std::optional<std::string> DisplayToOf(const pst::MessagePropertyRecord& m) {
    return firstWithText(
        {&m.pszDisplayTo, &m.pszRcvdRepresentingEmailAddress, &m.pszReceivedByEmailAddress});
}

Sender SenderOf(const pst::MessagePropertyRecord& m) {
    Sender sender;
    sender.name = firstWithText({&m.pszSentRepresentingName});
    sender.address = firstWithText({&m.pszSentRepresentingEmailAddress});
    sender.addressType = firstWithText({&m.pszSentRepresentingAddrType, &m.pszSenderAddrType});
    // An address containing '@' is taken as SMTP when no type is stored; other forms stay without
    // a type.
    if (!sender.addressType && sender.address && sender.address->find('@') != std::string::npos)
        sender.addressType = "SMTP";
    return sender;
}

void PutSender(ItemWrite& write, const pst::MessagePropertyRecord& m) {
    const Sender sender = SenderOf(m);
    // The same three values go in twice, as the sender and as the represented sender, so both sets
    // of properties agree.
    PutText(write, 0x0C1E, sender.addressType);
    PutText(write, 0x0C1A, sender.name);
    PutText(write, 0x0C1F, sender.address);
    PutText(write, 0x0064, sender.addressType);
    PutText(write, 0x0042, sender.name);
    PutText(write, 0x0065, sender.address);
}

}  // namespace velmarq::engine
