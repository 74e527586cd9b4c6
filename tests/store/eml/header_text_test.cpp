// What header values are cleaned of, and which stored ids and MIME types are taken.
#include "store/eml/header_text.h"

#include <gtest/gtest.h>

namespace velmarq::store::eml {
namespace {

TEST(HeaderText, ControlCharactersGoAndLineBreaksBecomeOneBlank) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"a\r\nBcc: x", "a Bcc: x"},
        {"  tabs\tand\n\nbreaks \r\n", "tabs and breaks"},
        {std::string("nul\0here", 8), "nulhere"},
        {"bell\a del\x7f", "bell del"},
        {"c1 \xC2\x85next", "c1 next"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"Grüße", "Grüße"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanHeaderText(c.in), c.out) << c.in;
}

// For a subject: blanks at the ends are kept, breaks at the ends go, breaks between words are one
// blank.
TEST(HeaderText, AHeaderLineKeepsItsOwnBlanks) {
    EXPECT_EQ(cleanHeaderLine("  two and one "), "  two and one ");
    EXPECT_EQ(cleanHeaderLine("\r\nHello\r\nBcc: x\r\n"), "Hello Bcc: x");
    EXPECT_EQ(cleanHeaderLine(" a \t b\n"), " a  b");
    EXPECT_EQ(cleanHeaderLine("a\tb"), "a b");
}

TEST(HeaderText, MimeTypesAreOneTokenPair) {
    EXPECT_EQ(validMimeType("Image/PNG"), "image/png");
    EXPECT_EQ(validMimeType("application/vnd.ms-excel"), "application/vnd.ms-excel");
    for (const char* bad : {"", "text", "text/", "/html", "text/html\r\nX: y", "text/html; x=1",
                            "text /html", "a/b/c"})
        EXPECT_FALSE(validMimeType(bad)) << bad;
}

TEST(HeaderText, MessageIdsAreCheckedOneByOne) {
    EXPECT_EQ(validMessageId("<a.b@c>"), "a.b@c");
    EXPECT_EQ(validMessageId("a.b@c"), "a.b@c");
    // An "@" in the left part is kept as the mail program wrote it.
    EXPECT_EQ(validMessageId("<003301cc306d$d7f83c00$87e8b400$@user@host.local>"),
              "003301cc306d$d7f83c00$87e8b400$@user@host.local");
    for (const char* bad :
         {"", "<>", "no-at", "<a@b@>", "<a b@c>", "<a@c>\r\nX: y", "@c", "a@", "<@a@b>"})
        EXPECT_FALSE(validMessageId(bad)) << bad;
    EXPECT_EQ(validMessageIds(" <a@b>,bad\r\n\t<c@d> x@y "),
              (std::vector<std::string>{"<a@b>", "<c@d>", "<x@y>"}));
}

TEST(HeaderText, Rfc2231ParametersArePercentEncodedInSections) {
    EXPECT_EQ(rfc2231Parameter("filename", "a b=?ü"), "\n filename*0*=utf-8''a%20b%3D%3F%C3%BC");
    const std::string sections = rfc2231Parameter("name", std::string(100, 'x'));
    EXPECT_EQ(sections,
              "\n name*0*=utf-8''" + std::string(53, 'x') + ";\n name*1*=" + std::string(47, 'x'));
    // A character's bytes are never parted, though the first would fit the section.
    EXPECT_EQ(rfc2231Parameter("name", std::string(50, 'x') + "ü"),
              "\n name*0*=utf-8''" + std::string(50, 'x') + ";\n name*1*=%C3%BC");
}

}  // namespace
}  // namespace velmarq::store::eml
