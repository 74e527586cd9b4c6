#include "store/mail_file/rtf_file_writer.h"

#include <algorithm>
#include <optional>

#include "store/mail_file/html_file_writer.h"
#include "store/model/message_text.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_reader.h"

namespace velmarq::store {
namespace {

// Groups at the top of a document that come before its text.
constexpr std::string_view kHeaderDestinations[] = {
    "fonttbl",  "colortbl", "stylesheet", "info",         "listtable", "listoverridetable",
    "revtbl",   "rsidtbl",  "filetbl",    "latentstyles", "themedata", "colorschememapping",
    "xmlnstbl", "pgdsctbl", "generator",
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void appendUnit(std::string& out, std::uint32_t unit) {
    out += "\\u";
    out += std::to_string(unit >= 0x8000 ? static_cast<std::int32_t>(unit) - 0x10000
                                         : static_cast<std::int32_t>(unit));
    out += '?';
}

// A top-level group of the document: where it starts and ends, and what it is.
struct TopGroup {
    std::size_t end = 0;   // just past its closing brace, or the end of the input
    bool header = false;   // a header destination or any \* destination
    bool bodyTag = false;  // an encapsulated <body> tag
};

// Reads the group that starts at rtf[at] == '{', skipping escapes and \bin data.
TopGroup readTopGroup(std::string_view rtf, std::size_t at) {
    TopGroup group;
    std::size_t pos = at + 1;
    bool ignorable = false;
    if (rtf.substr(pos, 2) == "\\*") {
        ignorable = true;
        pos += 2;
        while (pos < rtf.size() && (rtf[pos] == ' ' || rtf[pos] == '\r' || rtf[pos] == '\n'))
            ++pos;
    }
    std::string_view word;
    if (pos < rtf.size() && rtf[pos] == '\\') {
        const std::size_t start = pos + 1;
        std::size_t end = start;
        while (end < rtf.size() && isLetter(rtf[end]))
            ++end;
        word = rtf.substr(start, end - start);
    }
    group.header = (ignorable && word != "htmltag" && word != "mhtmltag") ||
                   std::find(std::begin(kHeaderDestinations), std::end(kHeaderDestinations),
                             word) != std::end(kHeaderDestinations);
    const std::size_t contentStart = pos;
    std::size_t depth = 1;
    while (pos < rtf.size() && depth > 0) {
        const char c = rtf[pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\' && pos < rtf.size()) {
            if (!isLetter(rtf[pos])) {
                ++pos;  // an escaped brace or backslash is text
                continue;
            }
            const std::size_t start = pos;
            while (pos < rtf.size() && isLetter(rtf[pos]))
                ++pos;
            const bool bin = rtf.substr(start, pos - start) == "bin";
            std::uint64_t count = 0;
            while (pos < rtf.size() && rtf[pos] >= '0' && rtf[pos] <= '9') {
                count = std::min<std::uint64_t>(count * 10 + (rtf[pos] - '0'), rtf.size());
                ++pos;
            }
            if (pos < rtf.size() && rtf[pos] == ' ')
                ++pos;
            if (bin)
                pos += std::min<std::uint64_t>(count, rtf.size() - pos);
        }
    }
    group.end = pos;
    if (ignorable && word == "htmltag") {
        std::size_t tag = contentStart + word.size() + 1;
        while (tag < group.end && rtf[tag] >= '0' && rtf[tag] <= '9')
            ++tag;
        if (tag < group.end && rtf[tag] == ' ')
            ++tag;
        const std::string upper = utf::asciiUpper(rtf.substr(tag, 5));
        group.bodyTag = upper == "<BODY" && tag + 5 < group.end &&
                        (rtf[tag + 5] == '>' || rtf[tag + 5] == ' ' || rtf[tag + 5] == '\t' ||
                         rtf[tag + 5] == '\r' || rtf[tag + 5] == '\n');
    }
    return group;
}

// Where the header block goes: after an encapsulated <body> tag when asked and there is one,
// else where the document's body begins (its first text, or its first group that is not a header
// group, past the control words of its header). Nothing when the text is not an RTF document.
std::optional<std::size_t> blockPosition(std::string_view rtf, bool afterBodyTag) {
    std::size_t pos = 0;
    while (pos < rtf.size() && (rtf[pos] == ' ' || rtf[pos] == '\r' || rtf[pos] == '\n'))
        ++pos;
    if (rtf.substr(pos, 5) != "{\\rtf")
        return std::nullopt;
    pos += 5;
    while (pos < rtf.size() && rtf[pos] >= '0' && rtf[pos] <= '9')
        ++pos;
    std::optional<std::size_t> bodyStart;
    while (pos < rtf.size() && rtf[pos] != '}') {
        const char c = rtf[pos];
        if (c == '{') {
            const TopGroup group = readTopGroup(rtf, pos);
            if (afterBodyTag && group.bodyTag)
                return group.end;
            if (!group.header && !bodyStart)
                bodyStart = pos;
            pos = group.end;
        } else if (c == '\\' && pos + 1 < rtf.size() && isLetter(rtf[pos + 1])) {
            ++pos;
            while (pos < rtf.size() &&
                   (isLetter(rtf[pos]) || rtf[pos] == '-' || (rtf[pos] >= '0' && rtf[pos] <= '9')))
                ++pos;
            if (pos < rtf.size() && rtf[pos] == ' ')
                ++pos;
        } else if (c == '\r' || c == '\n') {
            ++pos;
        } else {
            if (!bodyStart)
                bodyStart = pos;  // the document's text
            if (!afterBodyTag)
                break;
            ++pos;
        }
        if (bodyStart && !afterBodyTag)
            break;
    }
    return bodyStart.value_or(pos);
}

void appendRtfLines(std::string& out, const std::vector<HeaderLine>& lines) {
    for (const auto& line : lines) {
        out += "{\\b ";
        appendRtfText(out, line.label);
        out += ":} ";
        appendRtfText(out, line.value);
        out += "\\par\n";
    }
    out += "\\par\n";
}

// The block as paragraphs of its own: a group, so that no formatting leaks out of it.
std::string rtfBlock(const std::vector<HeaderLine>& lines) {
    std::string out = "{\\pard\\plain\n";
    appendRtfLines(out, lines);
    out += "}\n";
    return out;
}

// For encapsulated HTML: the block as HTML tags, with its RTF form marked as not part of the HTML.
std::string encapsulatedHtmlBlock(const std::vector<HeaderLine>& lines) {
    std::string html = "<div>";
    for (const auto& line : lines)
        html += "<b>" + htmlEscaped(line.label) + ":</b> " + htmlEscaped(line.value) + "<br>\r\n";
    html += "</div><hr>\r\n";
    std::string out = "{\\*\\htmltag0 ";
    appendRtfText(out, html);
    out += "}{\\htmlrtf \\pard\\plain\n";
    appendRtfLines(out, lines);
    out += "}\n";
    return out;
}

std::string generatedRtf(const MapiMessage& message, const std::vector<HeaderLine>& lines) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    out += rtfBlock(lines);
    out += "{\\pard\\plain\n";
    appendRtfText(out, bodyTextOf(message).value_or(std::string()));
    out += "\\par}\n}\n";
    return out;
}

}  // namespace

void appendRtfText(std::string& out, std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = utf::decodeNext(utf8, pos);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\par\n";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c < 0x20 || c == 0x7F) {
            continue;  // CR of CRLF, and controls RTF has no text for
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            appendUnit(out, c);
        } else {
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

std::string rtfFileOf(const MapiMessage& message, const HeaderLabels& labels) {
    const auto lines = headerLinesOf(message, labels);
    const auto rtf = rtfTextOf(message);
    if (!rtf)
        return generatedRtf(message, lines);
    const bool html = readRtf(*rtf).kind == RtfContentKind::Html;
    const auto at = blockPosition(*rtf, html);
    if (!at)
        return generatedRtf(message, lines);
    std::string out = rtf->substr(0, *at);
    out += '\n';
    out += html ? encapsulatedHtmlBlock(lines) : rtfBlock(lines);
    out.append(*rtf, *at);
    return out;
}

void writeRtfFile(const MapiMessage& message, const std::filesystem::path& path,
                  const MailFileOptions& options) {
    writeNewFile(path, rtfFileOf(message, options.labels), options.wrapOutput);
}

}  // namespace velmarq::store
