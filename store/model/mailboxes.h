// The mailboxes a message names as every file made of it shows them, the EML headers and the
// header lines of RTF, HTML and PDF files alike: a name and the one address chosen for each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/model/mapi_message.h"
#include "store/model/recipient_row.h"

namespace velmarq::store {

struct Mailbox {
    std::string name;  // one clean line; may be empty
    // The internet address when there is one: the stored address when its type allows one, else
    // the SMTP address stored beside an address of another type (Exchange, X.500). Without one,
    // the stored address as it is, which a file that shows text may show but a mail header
    // cannot hold.
    std::string address;
    bool internet = false;  // the address is an internet address
};

// An address a mail program can send to: one "@" with text on both sides and no blanks. Exchange
// addresses ("/O=...") and names typed where an address belongs are not.
std::optional<std::string> internetAddress(std::string_view text);

// The mailbox the message is sent as (From): the sent-representing one, completed by the
// sender's where it has no name or no address.
Mailbox sentAsMailboxOf(const PropertyMap& props);
// The mailbox that sent the message (Sender), as stored.
Mailbox senderMailboxOf(const PropertyMap& props);
// A recipient row's mailbox. A name that only repeats the stored address gives way to the
// address chosen.
Mailbox recipientMailboxOf(const PropertyMap& row);
// The type a recipient row holds (1 To, 2 Cc, 3 Bcc, 0 the originator), its flags left out; a row
// without one is a To.
std::int32_t recipientTypeOf(const PropertyMap& row);

// "Name <address>", or either alone (the name when both are the same).
std::string mailboxText(const Mailbox& mailbox);
// The names of the recipients of that type, "; " between them, each without a name by its
// address; the stored display list when the message has no row of that type.
std::string recipientsText(const MapiMessage& message, RecipientType type);

}  // namespace velmarq::store
