// Parts of the message record that mail and the other kinds write alike: the times, the display
// list of the To recipients, and the sender.
#pragma once

#include <optional>
#include <string>

#include "engine/write/item_write.h"

namespace velmarq::engine {

struct MessageTimes {
    std::optional<ItemTime> submit;
    std::optional<ItemTime> delivery;
    std::optional<ItemTime> row;  // the submit time, else the conversation index's
};

// The stored times; the conversation index stands in for the delivery time only when neither
// time is stored.
MessageTimes TimesOf(const pst::MessagePropertyRecord& m);
// Puts the submit (0x0039) and delivery (0x0E06) times that there are.
void PutMessageTimes(ItemWrite& write, const MessageTimes& times);

// The To display list: 0x0E04, else the received-representing or received-by address.
std::optional<std::string> DisplayToOf(const pst::MessagePropertyRecord& m);

struct Sender {
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::string> addressType;
};

// The sent-representing mailbox: its stored values, completed by the sender's where it has none;
// "SMTP" only for an address that is one.
Sender SenderOf(const pst::MessagePropertyRecord& m);
// The sender's and the sent-representing name, address and type, each completed by the other's
// where it has none; each put that there is a guarded step.
void PutSender(ItemWrite& write, const pst::MessagePropertyRecord& m);

}  // namespace velmarq::engine
