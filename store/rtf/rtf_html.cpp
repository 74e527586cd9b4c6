#include "store/rtf/rtf_html.h"

#include <array>

#include "store/mail_file/html_file_writer.h"

namespace velmarq::store {
namespace {

constexpr std::size_t kTextGrowth = 6;  // '"' becomes "&quot;"

// Formatting elements, outermost first: a change closes the elements from the innermost down to
// the first that differs and opens the new ones from there.
constexpr std::size_t kFlags = 4;
constexpr std::array<std::string_view, kFlags> kOpenTags = {"<b>", "<i>", "<u>", "<s>"};
constexpr std::array<std::string_view, kFlags> kCloseTags = {"</b>", "</i>", "</u>", "</s>"};

using Flags = std::array<bool, kFlags>;

Flags flagsOf(const RtfCharFormat& f) {
    return {f.bold, f.italic, f.underline, f.strike};
}
RtfCharFormat formatOf(const Flags& f) {
    return {f[0], f[1], f[2], f[3]};
}

constexpr std::string_view kTableOpen = "<table border=1 cellspacing=0>";
constexpr std::string_view kEmptyParagraph = "<p>&#160;</p>";
constexpr std::string_view kPageHead =
    "<html><head><meta charset=\"utf-8\"><style>p{margin:0}p,td{white-space:pre-wrap}</style>"
    "</head><body>";
constexpr std::string_view kPageTail = "</body></html>";
static_assert(kPageHead.size() + kPageTail.size() <= kRtfPageFrame);

}  // namespace

RtfHtmlWriter::RtfHtmlWriter(std::size_t rtfSize)
    : budget_((kRtfPageGrowth - kTextGrowth) * rtfSize) {}

bool RtfHtmlWriter::afford(std::string_view open, std::string_view close) {
    const std::size_t cost = open.size() + close.size();
    if (cost > budget_)
        return false;
    budget_ -= cost;
    return true;
}

void RtfHtmlWriter::applyFormat(const RtfCharFormat& format) {
    Flags have = flagsOf(applied_);
    const Flags want = flagsOf(format);
    std::size_t first = 0;
    while (first < kFlags && have[first] == want[first])
        ++first;
    if (first == kFlags)
        return;
    for (std::size_t j = kFlags; j-- > first;)
        if (have[j])
            body_ += kCloseTags[j];
    for (std::size_t j = first; j < kFlags; ++j) {
        have[j] = want[j] && afford(kOpenTags[j], kCloseTags[j]);
        if (have[j])
            body_ += kOpenTags[j];
    }
    applied_ = formatOf(have);
}

void RtfHtmlWriter::enterBlock(bool inTable) {
    if (inTable) {
        if (block_ == Block::Paragraph)
            closeBlock();
        if (block_ == Block::Table && rowOpen_ && cellOpen_)
            return;
        applyFormat({});  // formatting never spans a table's elements
        if (block_ == Block::None) {
            if (!afford(kTableOpen, "</table>"))
                return;
            body_ += kTableOpen;
            block_ = Block::Table;
        }
        if (!rowOpen_) {
            if (!afford("<tr>", "</tr>"))
                return;
            body_ += "<tr>";
            rowOpen_ = true;
        }
        if (!cellOpen_ && afford("<td>", "</td>")) {
            body_ += "<td>";
            cellOpen_ = true;
        }
        return;
    }
    if (block_ == Block::Table)
        closeBlock();
    if (block_ == Block::None) {
        applyFormat({});
        if (afford("<p>", "</p>")) {
            body_ += "<p>";
            block_ = Block::Paragraph;
        }
    }
}

void RtfHtmlWriter::closeBlock() {
    applyFormat({});
    if (block_ == Block::Paragraph) {
        body_ += "</p>";
    } else if (block_ == Block::Table) {
        if (cellOpen_)
            body_ += "</td>";
        if (rowOpen_)
            body_ += "</tr>";
        body_ += "</table>";
    }
    block_ = Block::None;
    rowOpen_ = false;
    cellOpen_ = false;
}

void RtfHtmlWriter::text(std::string_view utf8, const RtfCharFormat& format, bool inTable) {
    enterBlock(inTable);
    applyFormat(format);
    body_ += htmlEscaped(utf8);
}

void RtfHtmlWriter::lineBreak(bool inTable) {
    enterBlock(inTable);
    if (afford("<br>", ""))
        body_ += "<br>";
}

void RtfHtmlWriter::paragraphEnd(bool inTable) {
    if (inTable) {
        lineBreak(true);
        return;
    }
    if (block_ == Block::Table)
        closeBlock();
    if (block_ == Block::Paragraph)
        closeBlock();
    else if (afford(kEmptyParagraph, ""))
        body_ += kEmptyParagraph;
}

void RtfHtmlWriter::cellEnd() {
    enterBlock(true);
    applyFormat({});
    if (cellOpen_) {
        body_ += "</td>";
        cellOpen_ = false;
    }
}

void RtfHtmlWriter::rowEnd() {
    if (block_ != Block::Table || !rowOpen_)
        return;
    applyFormat({});
    if (cellOpen_)
        body_ += "</td>";
    body_ += "</tr>";
    rowOpen_ = false;
    cellOpen_ = false;
}

std::string RtfHtmlWriter::page() {
    closeBlock();
    std::string page;
    page.reserve(kPageHead.size() + body_.size() + kPageTail.size());
    page += kPageHead;
    page += body_;
    page += kPageTail;
    return page;
}

}  // namespace velmarq::store
