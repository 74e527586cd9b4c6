/*
 * Turns a message's properties, recipients and attachments into label and value pairs in a fixed
 * order. Small helpers each produce one text, empty when there is nothing to show, and
 * headerLinesOf() decides whether an empty one still gets a line and cleans what it keeps.
 */
#include "store/mail_file/header_lines.h"

#include "pst/text/filetime.h"
#include "store/model/mail_date.h"
#include "store/model/mailboxes.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store {
namespace {

// Line ends, tabs and other control characters become blanks: a header is one line.
std::string oneLine(std::string_view text) {
    const std::string clean = utf::sanitize(text);
    std::string out;
    out.reserve(clean.size());
    // The cast matters: bytes of non-ASCII characters are 0x80 and up, and would be negative where
    // char is signed, so they would pass for controls and turn into blanks.
    for (const char c : clean)
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    return out;
}

std::string firstText(const PropertyMap& props, PropTag first, PropTag second) {
    std::string text = props.text(first);
    return text.empty() ? props.text(second) : text;
}

std::string dateText(const MapiMessage& message) {
    const auto time = mailDateOf(message);
    return time ? pst::TimeText(time->unixSeconds()) : std::string();
}

// The method property decides whenever it is present, whatever the data holds; the kind of data
// counts only without it.
bool isByValue(const Attachment& attachment) {
    if (const auto* method = attachment.props.getAs<std::int32_t>(PR_ATTACH_METHOD))
        return *method == ATTACH_BY_VALUE || *method == ATTACH_OLE;
    return std::holds_alternative<SharedBytes>(attachment.data) ||
           std::holds_alternative<FileSource>(attachment.data);
}

// Tries the long file name, the short one, then the display name, and skips an attachment with
// none of them: "a.pdf", a nameless one and "b.png" give "a.pdf; b.png".
std::string attachmentNames(const MapiMessage& message) {
    std::string names;
    for (const auto& attachment : message.attachments) {
        if (!isByValue(attachment))
            continue;
        std::string name = firstText(attachment.props, PR_ATTACH_LONG_FILENAME, PR_ATTACH_FILENAME);
        if (name.empty())
            name = attachment.props.text(PR_DISPLAY_NAME);
        if (name.empty())
            continue;
        if (!names.empty())
            names += "; ";
        names += name;
    }
    return names;
}

}  // namespace

std::vector<HeaderLine> headerLinesOf(const MapiMessage& message, const HeaderLabels& labels) {
    std::vector<HeaderLine> lines;
    // With always set, a line stays even when its value is empty, as for From, To and Subject;
    // Date, Cc and Attachment disappear instead.
    const auto add = [&](const std::string& label, std::string_view value, bool always) {
        if (always || !value.empty())
            lines.push_back({oneLine(label), oneLine(value)});
    };
    add(labels.from, mailboxText(sentAsMailboxOf(message.props)), true);
    add(labels.date, dateText(message), false);
    add(labels.to, recipientsText(message, RecipientType::To), true);
    add(labels.cc, recipientsText(message, RecipientType::Cc), false);
    add(labels.subject, message.props.text(PR_SUBJECT), true);
    add(labels.attachment, attachmentNames(message), false);
    return lines;
}

}  // namespace velmarq::store
