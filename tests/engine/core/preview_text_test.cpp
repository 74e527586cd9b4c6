// Text rules of the previews: the charset table searched by substring in its order, the charset
// an HTML body declares, the page its text is read in, and the shown attachment name.
#include <gtest/gtest.h>

#include "engine/core/preview_text.h"

namespace velmarq::engine {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(PreviewText, CharsetToCodePage) {
    struct Case {
        const char* charset;
        std::uint32_t codePage;
    };
    const Case cases[] = {
        {"windows-1252", 1252},
        {"Windows-1251", 1251},
        {"ISO-8859-15", 28605},
        {"iso-8859-1", 28591},
        {"iso-8859-8-i", 28598},
        {"x-big5-hkscs", 950},
        {"utf-8\"", 65001},
        {"UTF-16", 1200},
        {"koi8-r", 20866},
        {"shift_jis", 932},
        {"", 65001},
        {"nothing-known", 65001},
        {"windows-874", 874},
        {"us-ascii", 20127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage) << c.charset;
}

TEST(PreviewText, HtmlCharset) {
    struct Case {
        const char* html;
        std::uint32_t codePage;
        bool declared;
    };
    const Case cases[] = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">", 1252,
         true},
        {"<meta charset= iso-8859-2 >", 28592, true},
        {"<html><body>no declaration</body></html>", 65001, false},
        {"charset=windows-1250 without a closing bracket", 65001, false},
        {"<meta charset=>", 65001, false},
        // An unknown name is a declaration, read as UTF-8; only its absence lets the caller fall
        // back to a text read otherwise.
        {"<meta charset=x-unheard-of>", 65001, true},
        {"<meta charset=utf-8>", 65001, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlCharsetCodePage(bytesOf(c.html)), c.codePage) << c.html;
        EXPECT_EQ(HtmlDeclaresCharset(bytesOf(c.html)), c.declared) << c.html;
    }
}

TEST(PreviewText, HtmlBodyTextPage) {
    const pst::CodePageConverter converter;
    // "é" in windows-1252 is E9; in UTF-8 it is C3 A9.
    const std::string declared1252 = "<meta charset=windows-1252><p>caf\xE9</p>";
    EXPECT_EQ(HtmlBodyText(bytesOf(declared1252), 0, converter),
              "<meta charset=windows-1252><p>caf\xC3\xA9</p>");
    // A positive internet code page wins over the declaration.
    const std::string utf8Body = "<meta charset=windows-1252><p>caf\xC3\xA9</p>";
    EXPECT_EQ(HtmlBodyText(bytesOf(utf8Body), 65001, converter), utf8Body);
    // Without either, the body is read as UTF-8.
    EXPECT_EQ(HtmlBodyText(bytesOf("<p>\xC3\xA9</p>"), 0, converter), "<p>\xC3\xA9</p>");
}

TEST(PreviewText, AttachmentDisplayName) {
    EXPECT_EQ(AttachmentDisplayName("report.pdf"), "report.pdf");
    EXPECT_EQ(AttachmentDisplayName(std::string(248, 'a')), std::string(248, 'a'));
    EXPECT_EQ(AttachmentDisplayName(std::string(249, 'a')), "Unknown");
}

}  // namespace
}  // namespace velmarq::engine
