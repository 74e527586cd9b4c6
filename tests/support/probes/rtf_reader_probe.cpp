#include <string_view>
#include <vector>

#include "pst/text/compressed_rtf.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_html.h"
#include "store/rtf/rtf_reader.h"
#include "tests/support/probes/probes.h"

namespace velmarq::test {

namespace {

constexpr const char* kScope = "RTF reader";

// The elements a page of converted RTF is made of.
constexpr std::string_view kElements[] = {"p", "table", "tr", "td", "b", "i", "u", "s"};
constexpr std::string_view kTableStart = "table border=1 cellspacing=0";

struct Entity {
    std::string_view name;
    std::string_view text;
};
constexpr Entity kEntities[] = {
    {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&#160;", "\xC2\xA0"}};

// The text without the characters that only lay it out: spaces, tabs, line ends and no-break
// spaces (a page shows an empty paragraph as one).
std::string withoutLayout(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = store::utf::decodeNext(text, pos);
        if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\n' && c != 0xA0)
            out.append(text.substr(start, pos - start));
    }
    return out;
}

// The body of a page: known elements properly nested, known entities, and no markup character
// left raw in its text. Fills visible with the text it shows; returns the first fault found.
std::string bodyFault(std::string_view body, std::string& visible) {
    std::vector<std::string_view> open;
    for (std::size_t i = 0; i < body.size();) {
        const char c = body[i];
        if (c == '<') {
            const auto end = body.find('>', i);
            if (end == std::string_view::npos)
                return "a tag is not closed";
            std::string_view tag = body.substr(i + 1, end - i - 1);
            i = end + 1;
            if (tag == "br")
                continue;
            const bool closing = !tag.empty() && tag.front() == '/';
            if (closing)
                tag.remove_prefix(1);
            else if (tag == kTableStart)
                tag = "table";
            bool known = false;
            for (const auto element : kElements)
                known = known || element == tag;
            if (!known)
                return "an unknown tag <" + std::string(tag) + ">";
            if (!closing) {
                open.push_back(tag);
            } else if (open.empty() || open.back() != tag) {
                return "</" + std::string(tag) + "> closes what is not open";
            } else {
                open.pop_back();
            }
        } else if (c == '&') {
            bool known = false;
            for (const auto& entity : kEntities) {
                if (body.substr(i, entity.name.size()) == entity.name) {
                    visible += entity.text;
                    i += entity.name.size();
                    known = true;
                    break;
                }
            }
            if (!known)
                return "an unknown entity";
        } else if (c == '>' || c == '"') {
            return std::string("a raw ") + c + " in the text";
        } else {
            visible += c;
            ++i;
        }
    }
    if (!open.empty())
        return "<" + std::string(open.back()) + "> is left open";
    return {};
}

// readRtfForDisplay agrees with readRtf: the same kind and flag, encapsulated content as it is,
// and a page of plain RTF that is bounded, UTF-8, well formed and shows the same characters.
void probePage(std::string_view rtf, const store::RtfContent& text, std::uint64_t at,
               ProbeReport& report) {
    const auto shown = store::readRtfForDisplay(rtf);
    if (shown.kind != text.kind || shown.complete != text.complete) {
        report.fail(kScope, "the display's kind or flag differs from the text's", at);
        return;
    }
    if (shown.kind != store::RtfContentKind::Rtf) {
        if (shown.text != text.text)
            report.fail(kScope, "encapsulated content differs on display", at);
        return;
    }
    const std::string& page = shown.text;
    if (page.size() > store::kRtfPageGrowth * rtf.size() + store::kRtfPageFrame)
        report.fail(kScope,
                    std::to_string(page.size()) + " bytes of page from " +
                        std::to_string(rtf.size()) + " bytes of RTF",
                    at);
    if (store::utf::sanitize(page) != page)
        report.fail(kScope, "the page is not UTF-8", at);
    constexpr std::string_view kBodyStart = "<body>";
    constexpr std::string_view kPageEnd = "</body></html>";
    const auto bodyAt = page.find(kBodyStart);
    if (bodyAt == std::string::npos || !page.ends_with(kPageEnd)) {
        report.fail(kScope, "the page has no body", at);
        return;
    }
    const auto bodyStart = bodyAt + kBodyStart.size();
    std::string visible;
    const auto fault = bodyFault(
        std::string_view(page).substr(bodyStart, page.size() - kPageEnd.size() - bodyStart),
        visible);
    if (!fault.empty())
        report.fail(kScope, "page: " + fault, at);
    else if (withoutLayout(visible) != withoutLayout(text.text))
        report.fail(kScope, "the page shows other characters than the text", at);
}

void probeText(std::string_view rtf, std::uint64_t at, ProbeReport& report) {
    const auto content = store::readRtf(rtf);
    if (content.text.size() > 3 * rtf.size())
        report.fail(kScope,
                    std::to_string(content.text.size()) + " bytes of text from " +
                        std::to_string(rtf.size()) + " bytes of RTF",
                    at);
    if (store::utf::sanitize(content.text) != content.text)
        report.fail(kScope, "the text is not UTF-8", at);
    // Bytes after the document's closing brace change nothing.
    if (content.complete) {
        const std::string extended = std::string(rtf) + "}x{\\fromhtml1 y";
        const auto again = store::readRtf(extended);
        if (again.text != content.text || again.kind != content.kind)
            report.fail(kScope, "bytes after the document changed its text", at);
    }
    probePage(rtf, content, at, report);
}

}  // namespace

void probeRtfReader(const ProbeInput& input, ProbeReport& report) {
    const auto bytes = input.bytes;
    probeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0,
              report);
    if (const auto decoded = pst::DecodeCompressedRtf(bytes))
        probeText(decoded->rtf, 0, report);
}

}  // namespace velmarq::test
