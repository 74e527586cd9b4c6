#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pst/text/filetime.h"
#include "store/mail_file/html_file_writer.h"
#include "store/mail_file/rtf_file_writer.h"
#include "store/model/prop_tags.h"
#include "store/model/rtf_wrap.h"
#include "store/model/store_error.h"
#include "store/model/utf.h"
#include "store/rtf/rtf_reader.h"
#include "tests/support/failing_sink.h"
#include "tests/support/fixtures.h"
#include "tests/support/rtf_text_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store {
namespace {

constexpr PropTag kSenderAddress = 0x0C1F001F;
constexpr PropTag kSubmitTime = 0x00390040;

const FileTime kSubmitted = FileTime::fromUtc(2024, 3, 5, 14, 7, 9);

Attachment fileAttachment(const std::string& name) {
    Attachment attachment;
    attachment.props.set(PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    attachment.props.set(PR_ATTACH_LONG_FILENAME, name);
    attachment.data = Bytes{1, 2, 3};
    return attachment;
}

MapiMessage mail(const std::string& sender, const std::string& subject, const std::string& body) {
    MapiMessage message;
    message.props.set(PR_SENDER_NAME, sender);
    message.props.set(kSenderAddress, std::string("sender@example.org"));
    message.props.set(PR_DISPLAY_TO, std::string("Ann Smith"));
    message.props.set(PR_SUBJECT, subject);
    message.props.set(kSubmitTime, kSubmitted);
    if (!body.empty())
        message.props.set(PR_BODY, body);
    message.attachments.push_back(fileAttachment("report.pdf"));
    MapiMessage inner;
    inner.props.set(PR_SUBJECT, std::string("inner"));
    Attachment embedded;
    embedded.props.set(PR_ATTACH_METHOD, std::int32_t{5});
    embedded.props.set(PR_DISPLAY_NAME, std::string("embedded one"));
    embedded.data = EmbeddedMessage(inner);
    message.attachments.push_back(std::move(embedded));
    return message;
}

std::string dateText() {
    return pst::TimeText(kSubmitted.unixSeconds());
}

std::string readText(const std::filesystem::path& path) {
    const auto bytes = test::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The text a reader shows for the header block, lines ended as the reader ends them.
std::string blockText(const std::string& sender, const std::string& subject, const char* end) {
    return "From: " + sender + " <sender@example.org>" + end + "Date: " + dateText() + end +
           "To: Ann Smith" + end + "Subject: " + subject + end + "Attachment: report.pdf" + end +
           end;
}

TEST(MailFiles, PlainMailAsRtfAndHtml) {
    struct Case {
        const char* what;
        std::string sender;
        std::string subject;
        std::string body;
    };
    const Case cases[] = {
        {"ASCII, with RTF and HTML specials", "Bob Jones", "Plans {draft} \\ <b>",
         "Line <1> & {x} \\ y\nSecond\tline"},
        {"outside ASCII", "Zo\xC3\xAB",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x8A",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 caf\xC3\xA9"},
        {"no body", "Bob", "Empty", ""},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MapiMessage message = mail(c.sender, c.subject, c.body);
        const auto rtfPath = dir.path() / "mail.rtf";
        const auto htmlPath = dir.path() / "mail.html";
        writeRtfFile(message, rtfPath);
        writeHtmlFile(message, htmlPath);

        const std::string rtf = readText(rtfPath);
        EXPECT_TRUE(utf::isAscii(rtf));
        const auto read = readRtf(rtf);
        EXPECT_TRUE(read.complete);
        EXPECT_EQ(read.text, blockText(c.sender, c.subject, "\n") + c.body + "\n");
        if (utf::isAscii(c.sender + c.subject + c.body)) {
            const auto oracle = test::unrtfText(rtfPath);
            ASSERT_TRUE(oracle.has_value());
            EXPECT_EQ(test::textWords(*oracle), test::textWords(read.text));
        }

        const std::string html = readText(htmlPath);
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(
            html.find("<b>From:</b> " + htmlEscaped(c.sender) + " &lt;sender@example.org&gt;<br>"),
            std::string::npos);
        EXPECT_NE(html.find("<b>Date:</b> " + dateText() + "<br>"), std::string::npos);
        EXPECT_NE(html.find("<b>Subject:</b> " + htmlEscaped(c.subject) + "<br>"),
                  std::string::npos);
        EXPECT_NE(html.find("<b>Attachment:</b> report.pdf<br>"), std::string::npos);
        EXPECT_EQ(html.find("Cc:"), std::string::npos);
        EXPECT_EQ(html.find("embedded one"), std::string::npos);
        EXPECT_NE(html.find("<pre>" + htmlEscaped(c.body) + "</pre>"), std::string::npos);
        std::filesystem::remove(rtfPath);
        std::filesystem::remove(htmlPath);
    }
}

TEST(MailFiles, LabelsAndCcLine) {
    MapiMessage message = mail("Bob", "S", "b");
    message.props.set(PR_DISPLAY_CC, std::string("Cy; Dee"));
    HeaderLabels labels;
    labels.from = "Von";
    labels.cc = "Kopie";
    const auto read = readRtf(rtfFileOf(message, labels));
    EXPECT_NE(read.text.find("Von: Bob <sender@example.org>\n"), std::string::npos);
    EXPECT_NE(read.text.find("\nKopie: Cy; Dee\n"), std::string::npos);
    EXPECT_NE(htmlFileOf(message, labels).find("<b>Kopie:</b> Cy; Dee<br>"), std::string::npos);
}

TEST(MailFiles, RtfMailKeepsItsBytesAroundTheBlock) {
    const auto bytes = test::readFixture("rtf/MELA.rtf");
    const std::string original(bytes.begin(), bytes.end());
    MapiMessage message = mail("Bob", "Hi", "");
    message.props.set(PR_RTF_COMPRESSED, wrapUncompressedRtf(original));
    const std::string rtf = rtfFileOf(message, {});
    // The block goes in just before the first text of the body.
    const auto at = original.find("body\\par");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(rtf.substr(0, at), original.substr(0, at));
    EXPECT_TRUE(rtf.ends_with(original.substr(at)));
    const auto read = readRtf(rtf);
    EXPECT_EQ(read.kind, RtfContentKind::Text);
    EXPECT_EQ(read.text, blockText("Bob", "Hi", "\r\n") + "body\r\n");
}

TEST(MailFiles, EncapsulatedHtmlGetsTheBlockAfterItsBodyTag) {
    const std::string original =
        "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
        "{\\*\\htmltag19 <html>}{\\*\\htmltag34 <head>}{\\*\\htmltag41 </head>}"
        "{\\*\\htmltag50 <body class=\"x\">}\\htmlrtf {\\htmlrtf0 Hello \\'e9\\htmlrtf\\par}"
        "\\htmlrtf0 {\\*\\htmltag58 </body>}{\\*\\htmltag27 </html>}}";
    MapiMessage message = mail("Bob <b>", "Hi & bye", "");
    message.props.set(PR_RTF_COMPRESSED, wrapUncompressedRtf(original));
    const auto read = readRtf(rtfFileOf(message, {}));
    ASSERT_EQ(read.kind, RtfContentKind::Html);
    EXPECT_EQ(
        read.text,
        "<html><head></head><body class=\"x\"><div><b>From:</b> Bob &lt;b&gt; "
        "&lt;sender@example.org&gt;<br>\r\n<b>Date:</b> " +
            dateText() +
            "<br>\r\n<b>To:</b> Ann Smith<br>\r\n<b>Subject:</b> Hi &amp; bye<br>\r\n"
            "<b>Attachment:</b> report.pdf<br>\r\n</div><hr>\r\nHello \xC3\xA9</body></html>");
    // The HTML file of the same mail is its encapsulated HTML.
    const std::string html = htmlFileOf(message, {});
    EXPECT_NE(html.find("<head><meta charset=\"utf-8\"></head><body class=\"x\">\n<div>"),
              std::string::npos);
    EXPECT_NE(html.find("Hello \xC3\xA9</body>"), std::string::npos);
}

TEST(MailFiles, HtmlMailKeepsItsHtml) {
    struct Case {
        const char* what;
        std::string html;
        std::string expectedStart;  // up to and including the block's first line
    };
    const std::string firstLine = "\n<div>\n<b>From:</b> Bob &lt;sender@example.org&gt;<br>";
    const Case cases[] = {
        {"a cp1252 declaration and an upper-case body tag",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=windows-1252\"></head><BODY bgcolor=\"a>b\"><p>Hi</p><script>x()</script>"
         "</BODY></html>",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
         "</head><BODY bgcolor=\"a>b\">" +
             firstLine},
        {"no body, head or html tag", "<p>Hi</p><script>x()</script>",
         "<meta charset=\"utf-8\">" + firstLine},
        {"a head without a declaration",
         "<HEAD><title>t</title></HEAD><body><p>Hi</p><script>x()</script>",
         "<HEAD><meta charset=\"utf-8\"><title>t</title></HEAD><body>" + firstLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapiMessage message = mail("Bob", "S", "plain, not used");
        message.props.set(PR_HTML, Bytes(c.html.begin(), c.html.end()));
        const std::string html = htmlFileOf(message, {});
        EXPECT_TRUE(html.starts_with(c.expectedStart)) << html;
        EXPECT_NE(html.find("<p>Hi</p><script>x()</script>"), std::string::npos);
        EXPECT_EQ(html.find("plain, not used"), std::string::npos);
    }
}

TEST(MailFiles, FailuresLeaveNothingBehind) {
    test::TempDir dir;
    const MapiMessage message = mail("Bob", "S", "b");
    const auto taken = dir.path() / "taken.html";
    test::writeFile(taken, {'x'});
    EXPECT_THROW(writeHtmlFile(message, taken), StoreError);
    EXPECT_EQ(readText(taken), "x");
    for (const auto at : {test::FailingSink::At::Write, test::FailingSink::At::Commit}) {
        MailFileOptions options;
        options.wrapOutput = [at](std::unique_ptr<OutputSink> file) -> std::unique_ptr<OutputSink> {
            return std::make_unique<test::FailingSink>(std::move(file), at, 1);
        };
        try {
            writeRtfFile(message, dir.path() / "failed.rtf", options);
            ADD_FAILURE() << "no failure reported";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
        }
    }
    EXPECT_EQ(dir.entries(), std::vector<std::filesystem::path>{taken});
}

}  // namespace
}  // namespace velmarq::store
