#include "store/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "store/model/message_text.h"
#include "store/model/prop_tags.h"
#include "store/model/rtf_wrap.h"
#include "tests/support/fixtures.h"
#include "tests/support/rtf_text_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

using Kind = RtfContentKind;

struct ReaderCase {
    const char* what;
    std::string rtf;
    Kind kind;
    std::string text;
    bool complete = true;
};

std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

void expectRead(const ReaderCase& c) {
    SCOPED_TRACE(c.what);
    const auto content = readRtf(c.rtf);
    EXPECT_EQ(content.kind, c.kind);
    EXPECT_EQ(content.text, c.text);
    EXPECT_EQ(content.complete, c.complete);
    EXPECT_LE(content.text.size(), 3 * c.rtf.size());
}

TEST(RtfReader, Cases) {
    const ReaderCase cases[] = {
        {"encapsulated HTML: tags kept, RTF of the converter dropped, also in nested groups",
         R"({\rtf1\ansi\ansicpg1252\fromhtml1 \deff0{\fonttbl{\f0\fswiss Arial;}})"
         R"({\*\htmltag19 <html>}{\*\htmltag50 <body>}\htmlrtf {\b \htmlrtf0 Bold\htmlrtf })"
         R"(\htmlrtf0 {\*\htmltag84 <b>}x{\*\htmltag92 </b>}\htmlrtf\par\htmlrtf0)"
         R"({\*\htmltag58 </body>}})",
         Kind::Html, "<html><body>Bold<b>x</b></body>"},
        {"escapes, line ends and code-page bytes inside HTML tags",
         R"({\rtf1\ansi\ansicpg1252\fromhtml1 {\*\htmltag241 <style>\par p \{ color: red \}\par </style>})"
         R"({\*\htmltag0 <p title="caf\'e9">}\htmlrtf x\htmlrtf0 caf\'e9{\*\htmltag0 </p>}})",
         Kind::Html,
         "<style>\r\np { color: red }\r\n</style><p title=\"caf\xC3\xA9\">caf\xC3\xA9</p>"},
        {"a tag with a rewritten URL: the original tag is used",
         R"({\rtf1\fromhtml1{\*\mhtmltag84 <img src="cid:1">}{\*\htmltag84 <img src="a.png">}})",
         Kind::Html, "<img src=\"a.png\">"},
        {"encapsulated text",
         R"({\rtf1\ansi\fromtext{\fonttbl{\f0 Courier;}}Line one\par )"
         R"(Line\tab two\htmlrtf{\b hidden}\htmlrtf0 \par})",
         Kind::Text, "Line one\r\nLine\ttwo\r\n"},
        {"a declaration after the text does not count", R"({\rtf1 text \fromhtml1 more})",
         Kind::Rtf, "text more"},
        {"code page 1252 escape and a Unicode character with its fallback",
         R"({\rtf1\ansi\ansicpg1252 Caf\'e9 5\u8364? now})", Kind::Rtf,
         "Caf\xC3\xA9 5\xE2\x82\xAC now"},
        {"code page 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", Kind::Rtf,
         "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"code page 932: double-byte characters, one with a plain trail byte",
         R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83A})", Kind::Rtf, "\xE3\x81\x82\xE3\x82\xA2"},
        {"no fallback with \\uc0", R"({\rtf1\uc0\u8364 x})", Kind::Rtf,
         "\xE2\x82\xAC"
         "x"},
        {"two fallback characters with \\uc2, escapes counted as one",
         R"({\rtf1{\uc2\u8364\'80\'80y}{\uc2 \u8364 abc}})", Kind::Rtf,
         "\xE2\x82\xACy\xE2\x82\xAC"
         "c"},
        {"a negative \\u and a surrogate pair", R"({\rtf1\u-10179?\u-8694?\u-4064?})", Kind::Rtf,
         "\xF0\x9F\x98\x8A\xEF\x80\xA0"},
        {"a lone high surrogate", R"({\rtf1\u55357?x})", Kind::Rtf, "\xEF\xBF\xBDx"},
        {"a huge \\uc only skips what is there", R"({\rtf1{\uc99999999999 \u8364 abcdef}z})",
         Kind::Rtf,
         "\xE2\x82\xAC"
         "z"},
        {"escaped braces and backslash", R"({\rtf1 \{a\} \\ b})", Kind::Rtf, "{a} \\ b"},
        {"header destinations, pictures and field instructions skipped",
         R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
         R"({\info{\title T}}{\*\generator W;}a{\pict\pngblip 89504e47}{\field{\*\fldinst HYPERLINK)"
         R"( "x"}{\fldrslt link}}{\*\unknown z}\line b})",
         Kind::Rtf, "alink\nb"},
        {"binary data skipped", R"({\rtf1 a\bin3 {}}b})", Kind::Rtf, "ab"},
        {"text after the document's group is not read", R"({\rtf1 a}b{c})", Kind::Rtf, "a"},
        {"an unbalanced close before the document", R"(}{\rtf1 x})", Kind::Rtf, "x", false},
        {"groups left open", R"({\rtf1 a{\b b)", Kind::Rtf, "ab", false},
        {"a control word cut by the end", R"({\rtf1 abc\pa)", Kind::Rtf, "abc", false},
        {"a backslash at the end", "{\\rtf1 abc\\", Kind::Rtf, "abc", false},
        {"an escape cut by the end", R"({\rtf1 a\'4)", Kind::Rtf, "a", false},
        {"a \\bin longer than the input", R"({\rtf1 a\bin999 xyz})", Kind::Rtf, "a", false},
        {"10,000 nested groups",
         "{\\rtf1 " + repeated("{", 10000) + "deep" + repeated("}", 10000) + " after}", Kind::Rtf,
         "deep after"},
        {"hidden destination deeper than the bound stays hidden",
         "{\\rtf1 " + repeated("{", 600) + "{\\fonttbl x}" + repeated("}", 600) + "y}", Kind::Rtf,
         "y"},
        {"a declaration inside a later group does not count",
         R"({\rtf1{\fromhtml1}{\*\htmltag0 <p>}text})", Kind::Rtf, "text"},
        {"footnotes hidden, with their references",
         R"({\rtf1 a{\cs1\super\chftn{\footnote\pard{\super\chftn} note\par}}b})", Kind::Rtf, "ab"},
    };
    for (const auto& c : cases)
        expectRead(c);
}

// \'hh is read in the code page of the current font: its \cpgN, else its \fcharsetN, else the
// document's \ansicpgN.
TEST(RtfReader, FontsGiveTheCodePage) {
    const std::string fonts =
        R"({\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset204 Times Cyr;})"
        R"({\f2\fnil\fcharset128 MS Gothic;}{\f3\fnil\cpg1253 Greek;})"
        R"({\f4\fnil\fcharset204\cpg1253 Both;}{\f5 Plain;}{\f6\fcharset2 Symbol;}})";
    const ReaderCase cases[] = {
        {"a Cyrillic font under code page 1252",
         "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f1\\'c0}", Kind::Rtf, "\xD0\x90"},
        {"a Japanese font: two escapes, one character",
         "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f2\\'82\\'a0}", Kind::Rtf, "\xE3\x81\x82"},
        {"a code page in the font table", "{\\rtf1\\ansi" + fonts + "\\f3\\'e1}", Kind::Rtf,
         "\xCE\xB1"},
        {"the code page wins over the character set", "{\\rtf1\\ansi" + fonts + "\\f4\\'e1}",
         Kind::Rtf, "\xCE\xB1"},
        {"a Western font under code page 1251", "{\\rtf1\\ansi\\ansicpg1251" + fonts + "\\f0\\'c0}",
         Kind::Rtf, "\xC3\x80"},
        {"fonts without a code page, or unknown, use the document's",
         "{\\rtf1\\ansi\\ansicpg1251" + fonts + "\\f5\\'c0\\f6\\'c0\\f9\\'c0}", Kind::Rtf,
         "\xD0\x90\xD0\x90\xD0\x90"},
        {"a group's end restores the font",
         "{\\rtf1\\ansi\\ansicpg1252" + fonts + "{\\f1\\'c0}\\'c0}", Kind::Rtf, "\xD0\x90\xC3\x80"},
        {"the default font until another is chosen, and again after \\plain",
         "{\\rtf1\\ansi\\deff1" + fonts + "\\'c0\\f0\\'c0\\plain\\'c0}", Kind::Rtf,
         "\xD0\x90\xC3\x80\xD0\x90"},
        {"a table defined without groups", R"({\rtf1{\fonttbl\f0\fcharset204 A;\f1 B;}\f0\'c0})",
         Kind::Rtf, "\xD0\x90"},
        {"a font switch inside encapsulated HTML",
         "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1" + fonts +
             R"({\*\htmltag0 <p>}\htmlrtf{\f1\htmlrtf0 \'c0\'c1\htmlrtf}\htmlrtf0 \'c0)"
             R"({\*\htmltag0 </p>}})",
         Kind::Html, "<p>\xD0\x90\xD0\x91\xC3\x80</p>"},
        {"a font switch inside encapsulated text",
         "{\\rtf1\\ansi\\ansicpg1252\\fromtext" + fonts + R"({\f2\'82\'a0}\par})", Kind::Text,
         "\xE3\x81\x82\r\n"},
    };
    for (const auto& c : cases)
        expectRead(c);
}

TEST(RtfReader, SampleValuesHoldEncapsulatedText) {
    for (const char* name : {"rtf/LZFu.rtf", "rtf/MELA.rtf"}) {
        SCOPED_TRACE(name);
        const auto bytes = test::readFixture(name);
        const auto content =
            readRtf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(content.kind, Kind::Text);
        EXPECT_EQ(content.text, "body\r\n");
        EXPECT_TRUE(content.complete);
    }
}

TEST(RtfReader, PlainTextAgreesWithUnrtf) {
    const std::string documents[] = {
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red0\green0\blue0;})"
        R"({\stylesheet{\s0 Normal;}}{\info{\author Somebody}}\pard\plain\f0 First line\par)"
        R"(Second {\b bold {\i and italic}} line\tab tabbed\par \{braces\} and \\ slash\par})",
        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\*\generator Riched20;}Dear Ann,\par\par)"
        R"(See you {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt here}} tomorrow.\line Bob})",
    };
    test::TempDir dir;
    for (const auto& rtf : documents) {
        SCOPED_TRACE(rtf);
        const auto path = dir.write("doc.rtf", std::vector<std::uint8_t>(rtf.begin(), rtf.end()));
        const auto oracle = test::unrtfText(path);
        ASSERT_TRUE(oracle.has_value());
        EXPECT_EQ(test::textWords(readRtf(rtf).text), test::textWords(*oracle));
        std::filesystem::remove(path);
    }
}

TEST(BodyTextOf, DerivedFromAnRtfBody) {
    struct BodyCase {
        const char* what;
        std::string rtf;
        std::string body;
    };
    const BodyCase cases[] = {
        {"encapsulated HTML, as text",
         R"({\rtf1\fromhtml1{\*\htmltag0 <p>}Hello{\*\htmltag0 </p>}{\*\htmltag0 <p>}you{\*\htmltag0 </p>}})",
         "Hello\n\nyou"},
        {"encapsulated text", R"({\rtf1\fromtext Hi\par there})", "Hi\r\nthere"},
        {"plain RTF", R"({\rtf1{\fonttbl{\f0 A;}}Caf\'e9\par})", "Caf\xC3\xA9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapiMessage message;
        message.props.set(PR_RTF_COMPRESSED, wrapUncompressedRtf(c.rtf));
        EXPECT_EQ(bodyTextOf(message), c.body);
    }
    MapiMessage plain;
    plain.props.set(PR_BODY, std::string("kept"));
    plain.props.set(PR_RTF_COMPRESSED, wrapUncompressedRtf(R"({\rtf1 other})"));
    EXPECT_EQ(bodyTextOf(plain), "kept");
    EXPECT_EQ(bodyTextOf(MapiMessage{}), std::nullopt);
}

}  // namespace
}  // namespace velmarq::store
