/*
 * Builds the whole HTML document in memory and then writes it as a new file. A mail with HTML of
 * its own, or HTML encapsulated in its RTF, gets the header block inserted and a charset
 * declaration if it lacks one; other mail gets a new document around its plain text. Tags are
 * found by a plain text scan, not by an HTML parser.
 */
#include "store/mail_file/html_file_writer.h"

#include <optional>

#include "store/model/html_body.h"
#include "store/model/message_text.h"
#include "store/model/prop_tags.h"
#include "store/model/utf.h"

namespace velmarq::store {
namespace {

constexpr std::string_view kMetaCharset = "<meta charset=\"utf-8\">";

// The position just past the opening tag of that name (given in upper case), or nothing.
std::optional<std::size_t> afterOpeningTag(std::string_view html, std::string_view name,
                                           std::size_t from = 0) {
    // Positions found in the upper-case copy are used on the original, so asciiUpper() must not
    // change the length.
    const std::string upper = utf::asciiUpper(html);
    for (std::size_t at = upper.find('<', from); at != std::string::npos;
         at = upper.find('<', at + 1)) {
        if (upper.compare(at + 1, name.size(), name) != 0)
            continue;
        const std::size_t next = at + 1 + name.size();
        // The name must end here, or <header> would be taken for <head>.
        if (next < upper.size() && upper[next] != '>' && upper[next] != '/' && upper[next] != ' ' &&
            upper[next] != '\t' && upper[next] != '\r' && upper[next] != '\n')
            continue;
        // The tag ends at the first '>' outside quotes.
        char quote = 0;
        // In <body title="a>b"> the '>' between the quotes is passed over and the last one ends
        // the tag. A tag that never closes gives nothing.
        for (std::size_t i = next; i < upper.size(); ++i) {
            if (quote != 0) {
                if (upper[i] == quote)
                    quote = 0;
            } else if (upper[i] == '"' || upper[i] == '\'') {
                quote = upper[i];
            } else if (upper[i] == '>') {
                return i + 1;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Looks for the word inside each meta tag, so both the charset attribute and a content type with
// "charset=" count.
bool declaresCharset(std::string_view html) {
    const std::string upper = utf::asciiUpper(html);
    for (std::size_t at = upper.find("<META"); at != std::string::npos;
         at = upper.find("<META", at + 1)) {
        const std::size_t end = upper.find('>', at);
        if (upper.substr(at, end == std::string::npos ? end : end - at).find("CHARSET") !=
            std::string::npos)
            return true;
    }
    return false;
}

// Labels and values are escaped, so a subject with markup in it shows as text.
std::string htmlBlock(const std::vector<HeaderLine>& lines) {
    std::string out = "\n<div>\n";
    for (const auto& line : lines)
        out += "<b>" + htmlEscaped(line.label) + ":</b> " + htmlEscaped(line.value) + "<br>\n";
    out += "</div>\n<hr>\n";
    return out;
}

// The mail's own HTML, declared UTF-8, with the block after its <body> tag.
std::string withBlock(std::string html, const std::vector<HeaderLine>& lines) {
    html = rewriteMetaCharset(html, "utf-8");
    // Without a <body> tag the block goes to the very start. Its escaped text can't contain
    // "<meta", so a subject quoting such a tag doesn't pass for a declaration in the check below.
    html.insert(afterOpeningTag(html, "BODY").value_or(0), htmlBlock(lines));
    if (!declaresCharset(html)) {
        // Each position is looked up anew, since inserting the block may have moved the tags. The
        // declaration goes into the head, into a new head after <html>, or to the very start.
        if (const auto head = afterOpeningTag(html, "HEAD"))
            html.insert(*head, kMetaCharset);
        else if (const auto root = afterOpeningTag(html, "HTML"))
            html.insert(*root, "<head>" + std::string(kMetaCharset) + "</head>");
        else
            html.insert(0, kMetaCharset);
    }
    return html;
}

std::string textDocument(const MapiMessage& message, std::string_view text,
                         const std::vector<HeaderLine>& lines) {
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n";
    out += kMetaCharset;
    out += "\n<title>" + htmlEscaped(utf::sanitize(message.props.text(PR_SUBJECT))) +
           "</title>\n</head>\n<body>";
    out += htmlBlock(lines);
    out += "<pre>" + htmlEscaped(utf::sanitize(text)) + "</pre>\n</body>\n</html>\n";
    return out;
}

}  // namespace

// One pass over the input, so the '&' of an added entity is not escaped again: a<b becomes a&lt;b.
// Apostrophes stay as they are, so the result doesn't fit inside a single-quoted attribute.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string htmlFileOf(const MapiMessage& message, const HeaderLabels& labels) {
    const auto lines = headerLinesOf(message, labels);
    if (auto html = htmlOrEncapsulatedHtmlOf(message))
        return withBlock(std::move(*html), lines);
    // A mail without any body still gives a full document, with the header block and an empty
    // <pre>.
    return textDocument(message, bodyTextOf(message).value_or(std::string()), lines);
}

void writeHtmlFile(const MapiMessage& message, const std::filesystem::path& path,
                   const MailFileOptions& options) {
    // The document is complete before writeNewFile() starts, so a failure while building it
    // creates no file.
    writeNewFile(path, htmlFileOf(message, options.labels), options.wrapOutput);
}

}  // namespace velmarq::store
