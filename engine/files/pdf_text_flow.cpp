#include "engine/files/pdf_text_flow.h"

#include <limits>
#include <string>
#include <vector>

#include "store/model/utf.h"

namespace velmarq::engine {
namespace {

// How the position moves. A text is split into lines at its delimiters and line ends. A line of
// fewer than 80 code points is one chunk; a longer one is cut into chunks of at most 80, each
// ending at the last blank of its 80 (the blank begins the next chunk), or after all 80 when they
// hold no blank or only the first one. Each chunk is drawn as the lines it takes at the text's
// width (one when it fits). Then:
// - every drawn line of a cut line lowers the position by one line height, its last included;
// - the lines of an uncut line lower it between them, not after the last: without a delimiter
//   after it, a short text leaves the position on its own line (79 characters stay at y);
// - every delimiter or line end lowers it by one more, so a 100-character header line ending in
//   the delimiter lowers it three times (two chunks and the empty line after them).
// Before each line that shows anything the page is checked: at or below the bottom line, a new
// page starts at the top. Empty lines only move the position, so they never start a page alone.

// Lowers the position by one line; a text of millions of empty lines cannot take it past the
// smallest integer.
void lower(PdfTextPosition& position) {
    if (position.y >= std::numeric_limits<int>::min() + kPdfLineHeight)
        position.y -= kPdfLineHeight;
}

bool isRemovedControl(char32_t c) {
    if (c == U'\t' || c == U'\n' || c == U'\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::vector<std::u32string_view> chunksOf(std::u32string_view line) {
    constexpr auto kChunk = static_cast<std::size_t>(kPdfChunkCharacters);
    if (line.size() < kChunk)
        return {line};
    std::vector<std::u32string_view> chunks;
    while (line.size() >= kChunk) {
        std::size_t length = line.substr(0, kChunk).rfind(U' ');
        if (length == std::u32string_view::npos || length == 0)
            length = kChunk;
        chunks.push_back(line.substr(0, length));
        line.remove_prefix(length);
    }
    if (!line.empty())
        chunks.push_back(line);
    return chunks;
}

std::string utf8Of(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        store::utf::appendUtf8(out, c);
    return out;
}

bool showsNothing(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The lines a chunk takes at the text's width; one empty line for an empty chunk.
std::vector<std::string> fittedLines(platform::IPdfDocument& pdf, std::u32string_view chunk) {
    std::string text = utf8Of(chunk);
    if (showsNothing(text))
        return {std::move(text)};
    std::vector<std::string> lines = pdf.LinesAtWidth(text, kPdfTextWidth);
    if (lines.empty())
        lines.push_back(std::move(text));
    return lines;
}

// Draws one line of the text (no delimiter or line end in it) from the position.
void drawLine(platform::IPdfDocument& pdf, std::u32string_view line, PdfTextPosition& position) {
    const bool cut = line.size() >= static_cast<std::size_t>(kPdfChunkCharacters);
    const std::vector<std::u32string_view> chunks = chunksOf(line);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const std::vector<std::string> drawn = fittedLines(pdf, chunks[c]);
        for (std::size_t d = 0; d < drawn.size(); ++d) {
            if (!showsNothing(drawn[d])) {
                if (position.y <= kPdfNewPageAtOrBelow) {
                    pdf.NewPage();
                    SetPdfTextStyle(pdf);
                    position.y = kPdfFirstLineY;
                }
                pdf.DrawText(position.x, position.y, drawn[d]);
            }
            const bool lastOfLine = c + 1 == chunks.size() && d + 1 == drawn.size();
            if (cut || !lastOfLine)
                lower(position);
        }
    }
}

}  // namespace

void SetPdfTextStyle(platform::IPdfDocument& pdf) {
    pdf.AddStandardFont(kPdfStandardFont);
    pdf.SetTextSize(kPdfTextSize);
    pdf.SetTextColor(kPdfTextRed, kPdfTextGreen, kPdfTextBlue);
}

// The text is read one code point at a time and drawn a line at a time, so that a long body is
// never held as a whole in another form.
PdfTextPosition DrawPdfTextFlow(platform::IPdfDocument& pdf, std::string_view text,
                                PdfTextPosition position) {
    std::u32string line;
    std::size_t pos = 0;
    char32_t previous = 0;
    while (pos < text.size()) {
        const char32_t c = store::utf::decodeNext(text, pos);
        if (isRemovedControl(c))
            continue;
        const bool crThenLf = c == U'\n' && previous == U'\r';
        previous = crThenLf ? 0 : c;
        if (crThenLf)
            continue;  // the CR ended the line
        const bool delimiter = c == U'&' && !line.empty() && line.back() == U'*';
        if (c == U'\r' || c == U'\n' || delimiter) {
            if (delimiter)
                line.pop_back();
            drawLine(pdf, line, position);
            lower(position);
            line.clear();
        } else {
            line += c;
        }
    }
    drawLine(pdf, line, position);
    return position;
}

}  // namespace velmarq::engine
