/*
 * Records drawing calls as lines of text and measures text with fixed character widths, so that a
 * page layout can be checked exactly. Font, size, current page and selected image are state set by
 * earlier calls and copied into each text or image when it is drawn, so the order of calls
 * matters. Line breaking uses the same measure as fakeWidthOf, which lets a test work out the
 * expected lines. Saving writes the recorded calls to the output and is possible once per
 * document.
 */
#include "tests/engine/files/fake_pdf_document.h"

#include <sstream>

#include "store/model/utf.h"

namespace velmarq::engine::test {
namespace {

// Decides two things: the width of 13 in widthOf, and the places where LinesAtWidth may break
// without a blank. A change to the ranges moves both.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

double widthOf(char32_t c) {
    if (c == U'W')
        return 12;
    if (c == U'\t')
        return 24;
    return isWide(c) ? 13 : 6;
}

// Stream output gives 30 as "30" and 0.5 as "0.5", where std::to_string would add zeros up to six
// decimals. Expected call texts depend on this form.
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// Only spaces are cut from the end; a tab there still counts. "W a  " is measured as "W a": 12 + 6
// + 6 = 24. Text of blanks alone has width 0.
double fakeWidthOf(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    double width = 0;
    // No step in the loop header: decodeNext moves pos past the character it reads.
    for (std::size_t pos = 0; pos < text.size();)
        width += widthOf(store::utf::decodeNext(text, pos));
    return width;
}

void FakePdfDocument::AddStandardFont(int font) {
    font_ = font;
    calls.push_back("AddStandardFont " + std::to_string(font));
}

void FakePdfDocument::SetTextSize(double points) {
    size_ = points;
    calls.push_back("SetTextSize " + number(points));
}

void FakePdfDocument::SetTextColor(double red, double green, double blue) {
    calls.push_back("SetTextColor " + number(red) + " " + number(green) + " " + number(blue));
}

void FakePdfDocument::DrawText(double x, double y, std::string_view text) {
    texts.push_back({current_, x, y, std::string(text), font_, size_});
    calls.push_back("DrawText " + std::to_string(current_) + " " + number(x) + " " + number(y) +
                    " " + std::string(text));
}

// Greedy: a line ends after its last blank or wide character when the next character would not
// fit, or between two characters when it has neither; blanks hang at the end of a line.
std::vector<std::string> FakePdfDocument::LinesAtWidth(std::string_view text, double width) {
    calls.push_back("LinesAtWidth " + number(width) + " " + std::string(text));
    std::vector<std::string> lines;
    std::string line;
    std::size_t lastBreak = std::string::npos;  // bytes of line up to after its last blank
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = store::utf::decodeNext(text, pos);
        const std::string_view bytes = text.substr(start, pos - start);
        // A blank never starts a new line, however far it hangs over. The check for an empty line
        // lets a character wider than the width stand alone instead of giving an empty line before
        // it.
        if (c != U' ' && !line.empty() && fakeWidthOf(line + std::string(bytes)) > width) {
            // With width 18, "aa bb" reaches 24 at the first "b" and is cut after the blank,
            // giving "aa " and "bb". With width 12, "aaaa" has no break and is cut into "aa" and
            // "aa".
            if (lastBreak != std::string::npos && lastBreak < line.size()) {
                lines.push_back(line.substr(0, lastBreak));
                line.erase(0, lastBreak);
            } else {
                lines.push_back(line);
                line.clear();
            }
            // The old offset counted bytes of the line just cut, and what was carried over holds
            // no break yet.
            lastBreak = std::string::npos;
        }
        line += bytes;
        if (c == U' ' || isWide(c))
            lastBreak = line.size();
    }
    // Added even when empty, so empty text gives one empty line and the result has at least one
    // element.
    lines.push_back(line);
    return lines;
}

void FakePdfDocument::NewPage() {
    // A document starts with page 1, so the first call makes page 2. The new page goes at the end
    // and becomes current, whichever page was selected before.
    current_ = ++pages_;
    calls.push_back("NewPage");
}

void FakePdfDocument::SelectPage(int page) {
    calls.push_back("SelectPage " + std::to_string(page));
    // A page out of range is still recorded as a call, but drawing stays on the current page.
    if (page >= 1 && page <= pages_)
        current_ = page;
}

int FakePdfDocument::AddImage(std::span<const std::uint8_t> jpeg) {
    const bool readable = jpeg.size() >= 3 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[2] == 0xFF;
    // Unreadable bytes give 0 and use up no id, so the next readable image gets the next number in
    // sequence.
    const int id = readable ? ++images_ : 0;
    calls.push_back("AddImage " + std::to_string(jpeg.size()) + " bytes: " + std::to_string(id));
    return id;
}

void FakePdfDocument::SelectImage(int id) {
    selectedImage_ = id;
    calls.push_back("SelectImage " + std::to_string(id));
}

void FakePdfDocument::DrawImage(double x, double top, double width, double height) {
    images.push_back({current_, selectedImage_, x, top, width, height});
    calls.push_back("DrawImage " + std::to_string(current_) + " " + number(x) + " " + number(top) +
                    " " + number(width) + " " + number(height));
}

platform::PdfSaveResult FakePdfDocument::SaveToFile(platform::PdfOutput& output) {
    if (saved_)
        return {false, "saved already"};
    // Set before anything is written, so a save that fails also counts and cannot be repeated.
    saved_ = true;
    // Recorded before the listing is written, so it appears there as the last call.
    calls.push_back("SaveToFile");
    const auto put = [&](const std::string& text) {
        output.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    try {
        // Written before the refusal below, so a refused save leaves a partial file for the caller
        // to deal with.
        put("%PDF-fake\n");
        if (failSaveWhenDrawn) {
            for (const Text& t : texts) {
                if (t.text.find(*failSaveWhenDrawn) != std::string::npos)
                    return {false, "the fake refused to save"};
            }
        }
        for (const std::string& call : calls)
            put(call + "\n");
        return {true, {}};
    } catch (const std::exception& e) {
        // An exception thrown while writing becomes a failed result with its message and does not
        // reach the caller.
        return {false, e.what()};
    }
}

std::vector<std::string> FakePdfDocument::textsOn(int page) const {
    std::vector<std::string> out;
    for (const Text& t : texts) {
        if (t.page == page)
            out.push_back(t.text);
    }
    return out;
}

std::function<std::unique_ptr<platform::IPdfDocument>()> fakePdfFactory(
    std::optional<std::string> failSaveWhenDrawn) {
    // The lambda holds its own copy of the text, so it can outlive this call. Each call makes a
    // new document, as one document can be saved only once.
    return [failSaveWhenDrawn] {
        auto pdf = std::make_unique<FakePdfDocument>();
        pdf->failSaveWhenDrawn = failSaveWhenDrawn;
        return pdf;
    };
}

}  // namespace velmarq::engine::test
