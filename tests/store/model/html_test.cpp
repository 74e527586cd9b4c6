#include <gtest/gtest.h>

#include "store/model/html_body.h"
#include "store/model/html_text.h"

namespace velmarq::store {
namespace {

struct HtmlCase {
    const char* what;
    const char* html;
    const char* text;
};

TEST(HtmlToText, Cases) {
    const HtmlCase cases[] = {
        {"plain", "Hello", "Hello"},
        {"paragraphs and breaks",
         "<html><body><p>Dear Ann,</p><p>See you<br>tomorrow.</p></body></html>",
         "Dear Ann,\n\nSee you\ntomorrow."},
        {"head, script, style and comments dropped",
         "<head><title>T</title><style>p{color:red}</style></head><script>var a='<p>';</script>"
         "<!-- note <b>x</b> -->Body",
         "Body"},
        {"white space collapsed", "  one\n\t two   <b>three</b>  ", "one two three"},
        {"entities", "a &amp; b &lt;c&gt; &quot;d&quot; &#233; &#xE9; &euro;&nbsp;&nbsp;x",
         "a & b <c> \"d\" \xC3\xA9 \xC3\xA9 \xE2\x82\xAC  x"},
        {"unknown entity and bare ampersand kept", "&bogus; & more", "&bogus; & more"},
        {"preformatted keeps lines", "<pre>a  b\n  c</pre>after", "a  b\n  c\nafter"},
        {"table cells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "a\tb\nc"},
        {"quoted '>' inside an attribute", "<a title=\"x>y\">link</a>", "link"},
        {"upper-case tags", "<P>one</P><DIV>two</DIV>", "one\n\ntwo"},
        {"divisions are lines", "<div>one</div><div>two</div>three", "one\ntwo\nthree"},
        {"leading blanks of a line go, nbsp indents stay", "<div> a</div>&nbsp;&nbsp;b", "a\n  b"},
        {"a lone '<' is text", "1 < 2", "1 < 2"},
        {"unclosed script drops the rest", "x<script>never closed", "x"},
        {"empty lines limited", "a<br><br><br><br>b", "a\n\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlToText(c.html), c.text) << c.what;
}

TEST(HtmlToText, HostileInputStaysLinear) {
    // Would take minutes if any step rescanned the text per tag or per ampersand.
    const std::string many(200000, '&');
    EXPECT_EQ(htmlToText(many).size(), many.size());
    std::string tags;
    for (int i = 0; i < 50000; ++i)
        tags += "<a \"</";
    EXPECT_NO_THROW(htmlToText("<script>" + tags));
    EXPECT_NO_THROW(htmlToText(tags));
}

TEST(HtmlBody, KeepsBytesWhereTheCodePageAgrees) {
    const std::string ascii = "<html><meta charset=windows-1252>Hi</html>";
    const auto kept = encodeHtmlBody(ascii, 1252);
    EXPECT_EQ(kept.codePage, 1252);
    EXPECT_EQ(std::string(kept.bytes.begin(), kept.bytes.end()), ascii);

    const std::string utf8 = "<p>caf\xC3\xA9</p>";
    const auto asUtf8 = encodeHtmlBody(utf8, kCodePageUtf8);
    EXPECT_EQ(asUtf8.codePage, kCodePageUtf8);
    EXPECT_EQ(std::string(asUtf8.bytes.begin(), asUtf8.bytes.end()), utf8);
}

TEST(HtmlBody, FallsBackToUtf8AndRewritesTheDeclaration) {
    const std::string html =
        "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=windows-1252\"><meta charset='iso-8859-1'/></head><body>caf\xC3\xA9</body></html>";
    const auto encoded = encodeHtmlBody(html, 1252);
    EXPECT_EQ(encoded.codePage, kCodePageUtf8);
    EXPECT_EQ(std::string(encoded.bytes.begin(), encoded.bytes.end()),
              "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=utf-8\"><meta charset='utf-8'/></head><body>caf\xC3\xA9</body></html>");
    // A page not known to keep ASCII bytes (UTF-16) gets UTF-8 even for ASCII text.
    EXPECT_EQ(encodeHtmlBody("<p>x</p>", 1200).codePage, kCodePageUtf8);
    EXPECT_EQ(encodeHtmlBody("<p>x</p>", 0).codePage, kCodePageUtf8);
    EXPECT_EQ(rewriteMetaCharset("<p>charset=x</p>", "utf-8"), "<p>charset=x</p>")
        << "only <meta> tags are touched";
}

}  // namespace
}  // namespace velmarq::store
