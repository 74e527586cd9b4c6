#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "store/model/utf.h"
#include "store/rtf/rtf_html.h"
#include "store/rtf/rtf_reader.h"
#include "tests/support/fixtures.h"

namespace velmarq::store {
namespace {

using Kind = RtfContentKind;

std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// What a page shows between <body> and </body>; the frame itself is checked here.
std::string bodyOf(const std::string& page) {
    const auto start = page.find("<body>");
    const std::string end = "</body></html>";
    EXPECT_TRUE(page.starts_with("<html>")) << page;
    EXPECT_TRUE(page.ends_with(end)) << page;
    if (start == std::string::npos || !page.ends_with(end))
        return page;
    return page.substr(start + 6, page.size() - end.size() - start - 6);
}

TEST(RtfDisplay, EncapsulatedContentIsShownAsReadRtfGivesIt) {
    const std::string documents[] = {
        R"({\rtf1\ansi\fromhtml1{\*\htmltag0 <p class="a">}x < y{\*\htmltag0 </p>}})",
        R"({\rtf1\ansi\fromtext a <b> & c\par})",
        "",
    };
    for (const auto& rtf : documents) {
        SCOPED_TRACE(rtf);
        const auto text = readRtf(rtf);
        const auto shown = readRtfForDisplay(rtf);
        EXPECT_EQ(shown.kind, text.kind);
        EXPECT_EQ(shown.complete, text.complete);
        if (text.kind != Kind::Rtf) {
            EXPECT_EQ(shown.text, text.text);
        }
    }
    for (const char* name : {"rtf/LZFu.rtf", "rtf/MELA.rtf"}) {
        SCOPED_TRACE(name);
        const auto bytes = test::readFixture(name);
        const auto shown = readRtfForDisplay(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(shown.kind, Kind::Text);
        EXPECT_EQ(shown.text, "body\r\n");
    }
}

struct PageCase {
    const char* what;
    std::string rtf;
    std::string body;
};

TEST(RtfDisplay, PlainRtfBecomesAPage) {
    const std::string fonts = R"({\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}})";
    const PageCase cases[] = {
        {"a declaration only inside a later group: converted",
         R"({\rtf1{\fromhtml1}{\*\htmltag0 <p>}text})", "<p>text</p>"},
        {"bold, italic and underline on and off, a group's end restoring them",
         R"({\rtf1 a{\b b{\i c}d}e\ul f\ulnone g\uldb h\ul0 i\strike j\strike0 k})",
         "<p>a<b>b<i>c</i>d</b>e<u>f</u>g<u>h</u>i<s>j</s>k</p>"},
        {"an outer element switched off inside an inner one", R"({\rtf1\b a\i b\b0 c\i0 d})",
         "<p><b>a<i>b</i></b><i>c</i>d</p>"},
        {"\\plain resets the formatting", R"({\rtf1\b\i\ul\strike a\plain b})",
         "<p><b><i><u><s>a</s></u></i></b>b</p>"},
        {"paragraphs, a line break, a tab and an empty paragraph",
         R"({\rtf1 one\par {\b two\line three}\tab four\par\par})",
         "<p>one</p><p><b>two<br>three</b>\tfour</p><p>&#160;</p>"},
        {"a 2 x 2 table and a paragraph after it",
         R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl A\cell {\b B}\cell\row)"
         R"(\trowd\cellx1000\cellx2000\pard\intbl C\par c\cell D\cell\row\pard after\par})",
         "<table border=1 cellspacing=0><tr><td>A</td><td><b>B</b></td></tr>"
         "<tr><td>C<br>c</td><td>D</td></tr></table><p>after</p>"},
        {"a row without \\intbl", R"({\rtf1\trowd\cellx1000\cellx2000 A\cell B\cell\row})",
         "<table border=1 cellspacing=0><tr><td>A</td><td>B</td></tr></table>"},
        {"a field shows its result",
         R"({\rtf1 See {\field{\*\fldinst HYPERLINK "http://x/?a<b"}{\fldrslt here}} now})",
         "<p>See here now</p>"},
        {"a picture with its hex data, an object and a footnote skipped",
         R"({\rtf1 a{\pict\pngblip\picw10 89504e470d0a1a0a}b{\object{\*\objdata 0105}})"
         R"({\footnote\pard note\par}c\par})",
         "<p>abc</p>"},
        {"header destinations skipped",
         R"({\rtf1{\info{\title t}}{\header h}{\footerr f}{\stylesheet{\s0 N;}}x})", "<p>x</p>"},
        {"markup characters in the text escaped", R"({\rtf1 <script>&amp; "q" 'a'\'3c\u62?})",
         "<p>&lt;script&gt;&amp;amp; &quot;q&quot; 'a'&lt;&gt;</p>"},
        {"Unicode and font code pages as UTF-8",
         R"({\rtf1\ansi\ansicpg1252)" + fonts + R"(\u1040?\u-10179?\u-8694? {\f1\b\'c0}\'c0})",
         "<p>\xD0\x90\xF0\x9F\x98\x8A <b>\xD0\x90</b>\xC3\x80</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = readRtfForDisplay(c.rtf);
        EXPECT_EQ(shown.kind, Kind::Rtf);
        EXPECT_TRUE(shown.complete);
        EXPECT_EQ(bodyOf(shown.text), c.body);
    }
}

struct HostileCase {
    const char* what;
    std::string rtf;
    bool complete;
};

// Inputs a damaged or hostile mailbox may hold: each gives a page within the bound, in UTF-8, with
// work (the steps the pass counts) within a fixed multiple of the input.
TEST(RtfDisplay, HostileInputsGiveABoundedPage) {
    const HostileCase cases[] = {
        {"cut in a control word", R"({\rtf1\b abc\pa)", false},
        {"cut in an escape", R"({\rtf1 a\'4)", false},
        {"cut in \\bin", R"({\rtf1 a\bin)", false},
        {"\\bin longer than the input", R"({\rtf1 a\bin999 xyz)", false},
        {"10,000 groups left open", "{\\rtf1 " + repeated("{\\b x", 10000), false},
        {"10,000 closing braces too many", "{\\rtf1 x" + repeated("}", 10000), true},
        {"\\bin4294967295", R"({\rtf1 a\bin4294967295 abc})", false},
        {"a parameter of 1,000 digits",
         "{\\rtf1\\b" + repeated("9", 1000) + " x\\u" + repeated("9", 1000) + "?y}", true},
        {"1 MB of \\u65?", "{\\rtf1 " + repeated("\\u65?", 200'000) + "}", true},
        {"empty input", "", false},
        // Patterns that make the most markup per byte.
        {"formatting switched for every quote",
         "{\\rtf1\\b\\i\\ul\\strike " + repeated("{\\b0\"}\"", 20'000) + "}", true},
        {"table paragraphs switched by groups",
         "{\\rtf1 " + repeated("{\\intbl\"}\"", 20'000) + "}", true},
        {"tables left by groups",
         "{\\rtf1\\intbl\\b\\i\\ul\\strike " + repeated("{\\pard\"}\"", 20'000) + "}", true},
        {"rows and paragraphs",
         "{\\rtf1\\b\\i\\ul\\strike " + repeated("\\row\"\\par\"\\cell<", 20'000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t steps = 0;
        const auto shown = readRtfForDisplay(c.rtf, steps);
        EXPECT_EQ(shown.kind, Kind::Rtf);
        EXPECT_EQ(shown.complete, c.complete);
        EXPECT_LE(shown.text.size(), kRtfPageGrowth * c.rtf.size() + kRtfPageFrame);
        EXPECT_EQ(utf::sanitize(shown.text), shown.text);
        EXPECT_LE(steps, 24 * c.rtf.size() + 512);
        // Every character of the text is on the page.
        const auto text = readRtf(c.rtf).text;
        for (const char mark : {'"', 'A'}) {
            const auto wanted = std::count(text.begin(), text.end(), mark);
            const std::string_view escaped = mark == '"' ? "&quot;" : "A";
            std::size_t found = 0;
            for (auto at = shown.text.find(escaped); at != std::string::npos;
                 at = shown.text.find(escaped, at + 1))
                ++found;
            EXPECT_EQ(found, static_cast<std::size_t>(wanted)) << mark;
        }
    }
}

}  // namespace
}  // namespace velmarq::store
