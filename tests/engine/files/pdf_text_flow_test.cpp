// The text flow of a mail's PDF on the recording document: chunks of at most 80 characters cut at
// a blank, one line height per line with the count of cut and uncut lines kept, line ends as
// delimiters, lines too wide for the page broken further, and a page check before every line that
// shows anything, so that nothing is drawn below the bottom line or past the right margin.
#include <gtest/gtest.h>

#include "engine/files/pdf_text_flow.h"
#include "store/model/utf.h"
#include "tests/engine/files/fake_pdf_document.h"

namespace velmarq::engine::test {
namespace {

struct At {
    int page;
    int y;
    bool operator==(const At&) const = default;
};

// n lines down from y on one page.
std::vector<At> column(int page, int y, int n) {
    std::vector<At> out;
    for (int i = 0; i < n; ++i)
        out.push_back({page, y - 15 * i});
    return out;
}

std::vector<At> operator+(std::vector<At> a, const std::vector<At>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string times(int n, std::string_view piece) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

std::size_t codePoints(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n)
        store::utf::decodeNext(text, pos);
    return n;
}

// A To line of exactly 100 characters, the delimiter included.
std::string hundredCharacterToLine() {
    std::string line = "To: ";
    for (int i = 0; line.size() < 97; ++i)
        line += "Person " + std::to_string(i) + "; ";
    return line.substr(0, 97) + " *&";
}

std::string sixtyShortLines() {
    std::string body;
    for (int i = 1; i <= 60; ++i)
        body += "line " + std::to_string(i) + (i < 60 ? "\r\n" : "");
    return body;
}

struct FlowCase {
    std::string name;
    std::string text;
    int startY;
    std::vector<At> drawn;           // where each line that shows anything is drawn
    int endY;                        // the position returned
    std::vector<std::string> texts;  // the lines drawn, when the case names them
};

std::vector<FlowCase> flowCases() {
    const std::string a80 = times(80, "a"), a40 = times(40, "a");
    return {
        {"a header line with only its final delimiter",
         "From: Ann *&",
         730,
         column(1, 730, 1),
         715,
         {"From: Ann "}},
        {"200 characters without blanks",
         times(200, "a"),
         730,
         column(1, 730, 3),
         685,
         {a80, a80, a40}},
        {"79 characters stay at y", times(79, "b"), 400, column(1, 400, 1), 400, {}},
        {"a long text continues at the top of a new page",
         times(300, "a"),
         91,
         column(1, 91, 1) + column(2, 730, 3),
         685,
         {}},
        {"80 characters whose only blank is the first",
         " " + times(79, "b"),
         730,
         column(1, 730, 1),
         715,
         {" " + times(79, "b")}},
        {"a cut line's next chunk begins with its blank",
         times(70, "c") + " " + times(20, "d"),
         730,
         column(1, 730, 2),
         700,
         {times(70, "c"), " " + times(20, "d")}},
        {"160 characters without blanks: the empty rest draws nothing",
         times(160, "a"),
         730,
         column(1, 730, 2),
         700,
         {a80, a80}},
        {"a 100-character To line lowers y by 45",
         hundredCharacterToLine(),
         730,
         column(1, 730, 2),
         685,
         {}},
        {"CR LF, LF, CR and the delimiter end lines",
         "a\r\nb\nc\rd*&e",
         730,
         column(1, 730, 5),
         670,
         {"a", "b", "c", "d", "e"}},
        {"LF CR is two line ends", "a\n\rb", 730, {{1, 730}, {1, 700}}, 700, {"a", "b"}},
        {"an empty line between two delimiters",
         "A*&*&B",
         730,
         {{1, 730}, {1, 700}},
         700,
         {"A", "B"}},
        // Every delimiter counts, a leading one too (the next text never overprints the last line).
        {"a text of only delimiters", "*&*&*&", 730, {}, 685, {}},
        {"a text beginning with a line end", "\r\nHello", 730, {{1, 715}}, 715, {"Hello"}},
        {"empty lines at the bottom start no page",
         "x\r\n\r\n\r\n\r\n",
         91,
         column(1, 91, 1),
         31,
         {"x"}},
        {"blank lines at the bottom start no page",
         "x\r\n   \r\n\t\r\n",
         91,
         column(1, 91, 1),
         46,
         {"x"}},
        {"60 short lines separated by CR LF",
         sixtyShortLines(),
         730,
         column(1, 730, 44) + column(2, 730, 16),
         505,
         {}},
        // Wider than the text: broken into the lines that fit, each counted.
        {"80 CJK characters",
         times(80, "\xE4\xB8\xAD"),
         730,
         column(1, 730, 2),
         700,
         {times(42, "\xE4\xB8\xAD"), times(38, "\xE4\xB8\xAD")}},
        {"80 W", times(80, "W"), 730, column(1, 730, 2), 700, {times(46, "W"), times(34, "W")}},
        {"a short header line too wide for the page",
         "Subject: " + times(60, "\xE4\xB8\xAD") + " *&",
         730,
         column(1, 730, 2),
         700,
         {"Subject: " + times(38, "\xE4\xB8\xAD"), times(22, "\xE4\xB8\xAD") + " "}},
        {"a 10,000-character word",
         times(10000, "a"),
         730,
         column(1, 730, 44) + column(2, 730, 44) + column(3, 730, 37),
         175,
         {}},
        {"tabs are kept", "a\tb", 730, column(1, 730, 1), 730, {"a\tb"}},
        {"invalid UTF-8 and control characters",
         "a\x01"
         "b\x7F\xC2\x85"
         "c\xFF"
         "d\xE4\xB8",
         730,
         column(1, 730, 1),
         730,
         {"abc\xEF\xBF\xBD"
          "d\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"control characters only", "\x01\x02", 500, {}, 500, {}},
        {"an empty text", "", 500, {}, 500, {}},
    };
}

TEST(PdfTextFlow, Table) {
    for (const FlowCase& c : flowCases()) {
        SCOPED_TRACE(c.name);
        FakePdfDocument pdf;
        const PdfTextPosition end = DrawPdfTextFlow(pdf, c.text, {30, c.startY});
        EXPECT_EQ(end, (PdfTextPosition{30, c.endY}));
        std::vector<At> drawn;
        std::vector<std::string> texts;
        for (const FakePdfDocument::Text& t : pdf.texts) {
            drawn.push_back({t.page, static_cast<int>(t.y)});
            texts.push_back(t.text);
            EXPECT_EQ(t.x, 30);
            // Nothing below the bottom line, above the first, or past the right margin.
            EXPECT_GE(t.y, 77);
            EXPECT_LE(t.y, 730);
            EXPECT_LE(t.x + fakeWidthOf(t.text), 582) << t.text;
            EXPECT_EQ(store::utf::sanitize(t.text), t.text);
            EXPECT_LE(codePoints(t.text), 80u);
        }
        EXPECT_EQ(drawn, c.drawn);
        if (!c.texts.empty()) {
            EXPECT_EQ(texts, c.texts);
        }
        EXPECT_EQ(pdf.PageCount(), c.drawn.empty() ? 1 : c.drawn.back().page);
    }
}

// y at 80 and 77 draws there; at 76 and 61 a new page starts first, whatever the text.
TEST(PdfTextFlow, ThePageIsCheckedBeforeEveryLine) {
    struct Text {
        const char* name;
        std::string text;
        int lines;  // drawn, all of them lowering y
        int lowered;
    };
    const Text texts[] = {{"a short text", "abc", 1, 0},
                          {"a header line", "To: Bo *&", 1, 15},
                          {"a first chunk", times(200, "a"), 3, 45}};
    for (const Text& text : texts) {
        for (const int y : {80, 77, 76, 61}) {
            SCOPED_TRACE(std::string(text.name) + " at " + std::to_string(y));
            FakePdfDocument pdf;
            const PdfTextPosition end = DrawPdfTextFlow(pdf, text.text, {30, y});
            ASSERT_EQ(static_cast<int>(pdf.texts.size()), text.lines);
            const bool fits = y > 76;
            EXPECT_EQ(pdf.texts.front().page, fits ? 1 : 2);
            EXPECT_EQ(pdf.texts.front().y, fits ? y : 730);
            if (fits && text.lines > 1) {
                // The second chunk would be at or below 76: it goes to the top of a new page.
                EXPECT_EQ(pdf.texts[1].page, 2);
                EXPECT_EQ(pdf.texts[1].y, 730);
                EXPECT_EQ(end.y, 730 - 15 * (text.lines - 1));
            } else {
                EXPECT_EQ(end.y, (fits ? y : 730) - text.lowered);
            }
        }
    }
}

// A new page gets the text's font, size and colour again before its first line.
TEST(PdfTextFlow, ANewPageGetsTheTextStyle) {
    FakePdfDocument pdf;
    DrawPdfTextFlow(pdf, "abc", {30, 70});
    const std::vector<std::string> expected = {"NewPage", "AddStandardFont 9", "SetTextSize 13",
                                               "SetTextColor 0 0 0"};
    ASSERT_GE(pdf.calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(pdf.calls.begin() + 1, pdf.calls.begin() + 5), expected);
    EXPECT_EQ(pdf.texts.front().font, 9);
    EXPECT_EQ(pdf.texts.front().size, 13);
}

TEST(PdfTextFlow, ChunksNeverSplitACharacter) {
    FakePdfDocument pdf;
    DrawPdfTextFlow(pdf, times(100, "\xC3\xA9"), {30, 730});
    ASSERT_EQ(pdf.texts.size(), 2u);
    EXPECT_EQ(pdf.texts[0].text, times(80, "\xC3\xA9"));
    EXPECT_EQ(pdf.texts[1].text, times(20, "\xC3\xA9"));
}

}  // namespace
}  // namespace velmarq::engine::test
