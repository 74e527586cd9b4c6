#include "store/model/html_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "store/model/utf.h"

namespace velmarq::store {
namespace {

struct NamedEntity {
    std::string_view name;
    char32_t codePoint;
};

// The entities mail bodies use in practice; others stay as written.
constexpr std::array<NamedEntity, 30> kEntities{{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"bull", 0x2022},  {"euro", 0x20AC},  {"pound", 0xA3},   {"yen", 0xA5},
    {"cent", 0xA2},    {"sect", 0xA7},    {"deg", 0xB0},     {"plusmn", 0xB1},  {"times", 0xD7},
    {"divide", 0xF7},  {"middot", 0xB7},  {"laquo", 0xAB},   {"raquo", 0xBB},   {"para", 0xB6},
}};

// Tags whose whole content is dropped.
constexpr std::array<std::string_view, 5> kSkippedElements{"head", "script", "style", "title",
                                                           "xml"};
// Tags that start and end paragraphs (an empty line between), and lines.
constexpr std::array<std::string_view, 7> kParagraphTags{"h1", "h2", "h3", "h4", "h5", "h6", "p"};
constexpr std::array<std::string_view, 14> kBlockTags{"address", "blockquote", "dd", "div",   "dl",
                                                      "dt",      "hr",         "li", "ol",    "pre",
                                                      "table",   "tr",         "ul", "center"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

class TextBuilder {
  public:
    void text(std::string_view s, bool preformatted) {
        for (char c : s) {
            if (preformatted) {
                if (c != '\r')
                    out_ += c;
            } else if (isHtmlSpace(c)) {
                pendingSpace_ = true;
            } else {
                flushSpace();
                out_ += c;
            }
        }
    }
    void codePoint(char32_t cp) {
        flushSpace();
        utf::appendUtf8(out_, cp == 0xA0 ? char32_t{' '} : cp);
    }
    void lineBreak() {
        pendingSpace_ = false;
        out_ += '\n';
    }
    // Ends the current line with count line breaks in all (1: a new line, 2: an empty line
    // between), unless the text already ends so.
    void endLines(int count) {
        pendingSpace_ = false;
        if (out_.empty())
            return;
        int have = 0;
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n'; ++it)
            ++have;
        for (; have < count; ++have)
            out_ += '\n';
    }
    void cellBreak() {
        pendingSpace_ = false;
        out_ += '\t';
    }
    std::string finish() const;

  private:
    void flushSpace() {
        if (pendingSpace_ && !out_.empty() && out_.back() != '\n' && out_.back() != '\t')
            out_ += ' ';
        pendingSpace_ = false;
    }
    std::string out_;
    bool pendingSpace_ = false;
};

std::string TextBuilder::finish() const {
    std::string result;
    int emptyLines = 0;
    std::size_t start = 0;
    while (start <= out_.size()) {
        std::size_t end = out_.find('\n', start);
        if (end == std::string::npos)
            end = out_.size();
        std::string_view line(out_.data() + start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty()) {
            ++emptyLines;
        } else {
            if (!result.empty())
                result += emptyLines > 0 ? "\n\n" : "\n";
            result += line;
            emptyLines = 0;
        }
        start = end + 1;
    }
    return result;
}

// The entity at pos ('&'), decoded; the position after it. Nothing when it is not one.
std::optional<char32_t> decodeEntity(std::string_view html, std::size_t& pos) {
    // Entity names are short: looking further would make a text of ampersands quadratic.
    std::size_t semicolon = html.substr(pos, 12).find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    semicolon += pos;
    const std::string_view body = html.substr(pos + 1, semicolon - pos - 1);
    std::optional<char32_t> cp;
    if (body.size() > 1 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string digits(body.substr(hex ? 2 : 1));
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        if (!digits.empty() && end == digits.c_str() + digits.size() && value != 0)
            cp = static_cast<char32_t>(std::min<unsigned long>(value, utf::kReplacement));
    } else {
        for (const auto& entity : kEntities)
            if (entity.name == body)
                cp = entity.codePoint;
    }
    if (cp)
        pos = semicolon + 1;
    return cp;
}

// The end of the tag starting at pos ('<'): the position after its '>', quotes respected.
std::size_t tagEnd(std::string_view html, std::size_t pos) {
    char quote = 0;
    for (std::size_t i = pos + 1; i < html.size(); ++i) {
        if (quote) {
            if (html[i] == quote)
                quote = 0;
        } else if (html[i] == '"' || html[i] == '\'') {
            quote = html[i];
        } else if (html[i] == '>') {
            return i + 1;
        }
    }
    // A quote left open: the tag ends at its first '>' after all.
    const std::size_t gt = html.find('>', pos);
    return gt == std::string_view::npos ? html.size() : gt + 1;
}

std::string tagName(std::string_view tag) {
    std::size_t i = 1;
    if (i < tag.size() && tag[i] == '/')
        ++i;
    std::string name;
    while (i < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[i])) || tag[i] == ':'))
        name += tag[i++];
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The position after the end tag of the element named, or the end of the text. Only the name of
// each candidate is read, so that many "</" cannot make this quadratic.
std::size_t skipElement(std::string_view html, std::size_t pos, std::string_view name) {
    while ((pos = html.find("</", pos)) != std::string_view::npos) {
        if (tagName(html.substr(pos)) == name)
            return tagEnd(html, pos);
        pos += 2;
    }
    return html.size();
}

}  // namespace

std::string htmlToText(std::string_view input) {
    const std::string clean = utf::sanitize(input);
    const std::string_view html = clean;
    TextBuilder text;
    int preDepth = 0;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '<' && html.substr(pos, 4) == "<!--") {
            const std::size_t end = html.find("-->", pos + 4);
            pos = end == std::string_view::npos ? html.size() : end + 3;
        } else if (c == '<' && pos + 1 < html.size() &&
                   (std::isalpha(static_cast<unsigned char>(html[pos + 1])) ||
                    html[pos + 1] == '/' || html[pos + 1] == '!' || html[pos + 1] == '?')) {
            const std::size_t end = tagEnd(html, pos);
            const std::string_view tag = html.substr(pos, end - pos);
            const std::string name = tagName(tag);
            const bool closing = tag.size() > 1 && tag[1] == '/';
            pos = end;
            if (!closing && isOneOf(name, kSkippedElements)) {
                pos = skipElement(html, pos, name);
            } else if (name == "br") {
                text.lineBreak();
            } else if (isOneOf(name, kParagraphTags)) {
                text.endLines(2);
            } else if (isOneOf(name, kBlockTags)) {
                if (name == "pre")
                    preDepth = std::max(0, preDepth + (closing ? -1 : 1));
                text.endLines(1);
            } else if (closing && (name == "td" || name == "th")) {
                text.cellBreak();
            }
        } else if (c == '&') {
            if (const auto cp = decodeEntity(html, pos)) {
                text.codePoint(*cp);
            } else {
                text.text("&", preDepth > 0);
                ++pos;
            }
        } else {
            const std::size_t next = html.find_first_of("<&", pos + 1);
            const std::size_t end = next == std::string_view::npos ? html.size() : next;
            text.text(html.substr(pos, end - pos), preDepth > 0);
            pos = end;
        }
    }
    return text.finish();
}

}  // namespace velmarq::store
