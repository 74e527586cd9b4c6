// The block of header lines an RTF or HTML file of a mail starts with: From, Date, To, Cc,
// Subject and Attachment, each a label and its text.
#pragma once

#include <string>
#include <vector>

#include "store/model/mapi_message.h"

namespace velmarq::store {

// The labels, without the colon that follows each. The window passes its own texts.
struct HeaderLabels {
    std::string from = "From";
    std::string date = "Date";
    std::string to = "To";
    std::string cc = "Cc";
    std::string subject = "Subject";
    std::string attachment = "Attachment";
};

struct HeaderLine {
    std::string label;
    std::string value;  // UTF-8 without control characters
    bool operator==(const HeaderLine&) const = default;
};

// From ("Name <address>", or either alone: mailboxText of the sent-as mailbox), Date (the submit
// time, else the delivery time, in the local form of pst::TimeText; left out when neither is a
// time), To, Cc (recipientsText; Cc left out when empty), Subject and Attachment (the file names
// of the attachments by value, "; " between them; left out when there are none).
std::vector<HeaderLine> headerLinesOf(const MapiMessage& message, const HeaderLabels& labels);

}  // namespace velmarq::store
