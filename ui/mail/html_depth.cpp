#include "ui/mail/html_depth.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmarq::ui {
namespace {

constexpr std::array<std::string_view, 16> kVoid{
    "area", "base", "br",    "col",    "embed", "hr",  "img",   "input",
    "link", "meta", "param", "source", "track", "wbr", "frame", "keygen"};
constexpr std::array<std::string_view, 5> kRawText{"script", "style", "textarea", "title", "xmp"};
constexpr std::array<std::string_view, 24> kInline{
    "a", "abbr", "b",    "big",   "cite", "code",   "dfn",    "em",  "font", "i",  "kbd", "nobr",
    "q", "s",    "samp", "small", "span", "strike", "strong", "sub", "sup",  "tt", "u",   "var"};

// An element that goes beside an open one of the same kind, or into the nearest open container
// of its own, rather than into whatever is open: Qt's parser places these so.
struct Placement {
    std::string_view name;
    std::array<std::string_view, 4> containers;
};
constexpr std::array<Placement, 10> kPlacements{{
    {"td", {"tr"}},
    {"th", {"tr"}},
    {"tr", {"table", "thead", "tbody", "tfoot"}},
    {"thead", {"table"}},
    {"tbody", {"table"}},
    {"tfoot", {"table"}},
    {"li", {"ul", "ol", "menu", "dir"}},
    {"dt", {"dl"}},
    {"dd", {"dl"}},
    {"option", {"select"}},
}};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The open elements as Qt's parser would keep them, with a count per name so that an end tag or
// a placement finds its element without searching the stack.
class OpenElements {
  public:
    void open(const std::string& name) {
        place(name);
        m_stack.push_back(name);
        ++m_count[name];
        if (name == "table")
            ++m_tables;
        m_depth.elements = std::max(m_depth.elements, m_stack.size());
        m_depth.tables = std::max(m_depth.tables, m_tables);
    }

    // An end tag closes its element and everything opened inside it; one with nothing open of its
    // kind is ignored.
    void close(const std::string& name) {
        if (count(name) == 0)
            return;
        while (!m_stack.empty() && popTop() != name) {
        }
    }

    HtmlDepth depth() const { return m_depth; }

  private:
    std::size_t count(const std::string& name) const {
        const auto found = m_count.find(name);
        return found == m_count.end() ? 0 : found->second;
    }

    std::string popTop() {
        std::string top = std::move(m_stack.back());
        m_stack.pop_back();
        --m_count[top];
        if (top == "table")
            --m_tables;
        return top;
    }

    void place(const std::string& name) {
        const auto placement = std::find_if(kPlacements.begin(), kPlacements.end(),
                                            [&](const Placement& p) { return p.name == name; });
        if (placement != kPlacements.end()) {
            const auto open = [&](std::string_view c) {
                return !c.empty() && count(std::string(c));
            };
            if (std::any_of(placement->containers.begin(), placement->containers.end(), open)) {
                while (!isOneOf(std::string_view(m_stack.back()), placement->containers))
                    popTop();
                return;
            }
        } else if (name == "p" && count(name)) {
            // A paragraph closes the inline elements around it and then the paragraph they sit in.
            while (!m_stack.empty() && isOneOf(std::string_view(m_stack.back()), kInline))
                popTop();
        }
        // None of these nests in itself.
        if (!m_stack.empty() && m_stack.back() == name &&
            (name == "p" || placement != kPlacements.end()))
            popTop();
    }

    std::vector<std::string> m_stack;
    std::unordered_map<std::string, std::size_t> m_count;
    std::size_t m_tables = 0;
    HtmlDepth m_depth;
};

// The position just past the first case-insensitive "</name" at or after `from`, or the end.
std::size_t skipRawText(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos;
         at = html.find("</", at + 2)) {
        std::size_t i = 0;
        while (i < name.size() && at + 2 + i < html.size() && lower(html[at + 2 + i]) == name[i])
            ++i;
        if (i == name.size())
            return at;
    }
    return html.size();
}

// The position just past the ">" that ends a tag whose attributes start at `from`, quotes
// respected; `selfClosed` tells whether the tag ended with "/>".
std::size_t tagEnd(std::string_view html, std::size_t from, bool& selfClosed) {
    char quote = 0;
    char last = 0;
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            selfClosed = last == '/';
            return i + 1;
        }
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            last = c;
    }
    selfClosed = false;
    return html.size();
}

}  // namespace

HtmlDepth MeasureHtmlDepth(std::string_view html) {
    OpenElements open;
    std::string name;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        ++at;
        if (at >= html.size())
            break;
        if (html.compare(at, 3, "!--") == 0) {
            const std::size_t end = html.find("-->", at + 3);
            at = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        if (html[at] == '!' || html[at] == '?') {
            const std::size_t end = html.find('>', at);
            at = end == std::string_view::npos ? html.size() : end + 1;
            continue;
        }
        const bool closing = html[at] == '/';
        std::size_t i = closing ? at + 1 : at;
        name.clear();
        const char first = i < html.size() ? lower(html[i]) : 0;
        if (first < 'a' || first > 'z')
            continue;  // a "<" of the text
        while (i < html.size() && isNameChar(html[i]))
            name.push_back(lower(html[i++]));
        bool selfClosed = false;
        at = tagEnd(html, i, selfClosed);
        if (closing) {
            open.close(name);
        } else if (isOneOf(name, kRawText)) {
            at = skipRawText(html, at, name);
        } else if (!selfClosed && !isOneOf(name, kVoid)) {
            open.open(name);
        }
    }
    return open.depth();
}

bool TooDeepToLayOut(std::string_view html) {
    const HtmlDepth depth = MeasureHtmlDepth(html);
    return depth.tables > kMaxShownTableDepth || depth.elements > kMaxShownElementDepth;
}

}  // namespace velmarq::ui
