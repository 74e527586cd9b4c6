// The EML writer, read back by another MIME reader (Python's email package): decoded headers, the
// tree of parts, file names and bytes, nested messages; header injection; the output rules.
#include "store/eml/eml_writer.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "store/model/html_body.h"
#include "store/model/prop_tags.h"
#include "store/model/recipient_row.h"
#include "store/model/rtf_wrap.h"
#include "store/model/store_error.h"
#include "tests/support/failing_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace velmarq::store {
namespace {

namespace fs = std::filesystem;

constexpr PropTag kClientSubmitTime = 0x00390040;
constexpr PropTag kSentRepresentingAddressType = 0x0064001F;
constexpr PropTag kSentRepresentingAddress = 0x0065001F;
constexpr PropTag kSenderAddress = 0x0C1F001F;
constexpr PropTag kDeliveryTime = 0x0E060040;
constexpr PropTag kInternetMessageId = 0x1035001F;
constexpr PropTag kInternetReferences = 0x1039001F;
constexpr PropTag kInReplyToId = 0x1042001F;
constexpr PropTag kTransportHeaders = 0x007D001F;

// What a Python script prints about the file, one line each.
std::set<std::string> scriptLines(const char* script, const fs::path& file) {
    const std::string command =
        std::string("/usr/bin/python3 ") + script + " '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::set<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// What Python's email package reads from the file, one fact a line (see read_eml.py).
std::set<std::string> readBack(const fs::path& file) {
    return scriptLines(VELMARQ_READ_EML_SCRIPT, file);
}

std::string hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string allLines(const std::set<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

#define EXPECT_LINE(lines, text) \
    EXPECT_TRUE((lines).count(text)) << "missing: " << (text) << "\nin:\n" << allLines(lines)

Attachment fileAttachment(const std::string& name, Bytes bytes, const std::string& mimeTag = "",
                          const std::string& contentId = "") {
    Attachment attachment;
    attachment.props.set(PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    attachment.props.set(PR_ATTACH_LONG_FILENAME, name);
    if (!mimeTag.empty())
        attachment.props.set(PR_ATTACH_MIME_TAG, mimeTag);
    if (!contentId.empty())
        attachment.props.set(PR_ATTACH_CONTENT_ID, contentId);
    attachment.data = std::move(bytes);
    return attachment;
}

void setHtml(MapiMessage& message, const std::string& html) {
    const EncodedHtml encoded = encodeHtmlBody(html, kCodePageUtf8);
    message.props.set(PR_HTML, encoded.bytes);
    message.props.set(PR_INTERNET_CPID, encoded.codePage);
}

MapiMessage richMessage() {
    MapiMessage message;
    message.props.set(PR_MESSAGE_CLASS, std::string("IPM.Note"));
    message.props.set(PR_SUBJECT, std::string("Grüße – Übersicht für März"));
    message.props.set(PR_SENT_REPRESENTING_NAME, std::string("Jörg Müller"));
    message.props.set(kSentRepresentingAddressType, std::string("SMTP"));
    message.props.set(kSentRepresentingAddress, std::string("joerg@example.com"));
    message.props.set(kClientSubmitTime, FileTime::fromUtc(2024, 3, 5, 14, 30, 0));
    message.props.set(kInternetMessageId, std::string("<abc.123@example.com>"));
    message.props.set(kInReplyToId, std::string("not an id"));
    message.props.set(kInternetReferences, std::string("<r1@example.com> broken <r2@example.com>"));
    // Stored transport headers describe another structure: never copied.
    message.props.set(kTransportHeaders,
                      std::string("X-Stored: yes\r\nContent-Type: multipart/signed\r\n"));
    message.props.set(PR_BODY, std::string("Hallo Welt – plain"));
    setHtml(message,
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=windows-1252\"></head><body><p>Hallo <img src=\"cid:img1@x\"></p></body>"
            "</html>");
    message.recipients.push_back(
        makeRecipientRow({"Ana Núñez", "ana@example.com", "SMTP", RecipientType::To}, 0));
    message.recipients.push_back(
        makeRecipientRow({"Bob", "bob@example.com", "SMTP", RecipientType::To}, 1));
    message.recipients.push_back(
        makeRecipientRow({"Zoë", "zoe@example.com", "SMTP", RecipientType::Cc}, 2));
    message.recipients.push_back(makeRecipientRow({"Nur Name", "", "", RecipientType::Cc}, 3));

    message.attachments.push_back(
        fileAttachment("pic.png", test::noise(300, 1), "image/png", "img1@x"));
    message.attachments.back().props.set(PR_ATTACH_CONTENT_LOCATION,
                                         std::string("http://example.com/pic.png"));
    message.attachments.push_back(
        fileAttachment("report.pdf", test::noise(5000, 2), "text/html\r\nX-Injected: y"));
    message.attachments.push_back(fileAttachment("Prüfbericht ä.dat", test::noise(77, 3)));

    MapiMessage inner;
    inner.props.set(PR_SUBJECT, std::string("Innen ö"));
    inner.props.set(PR_BODY, std::string("inner body"));
    inner.props.set(PR_SENDER_NAME, std::string("Carol"));
    inner.attachments.push_back(fileAttachment("deep.bin", test::noise(40, 4)));
    Attachment embedded;
    embedded.props.set(PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
    embedded.data = EmbeddedMessage(inner);
    message.attachments.push_back(std::move(embedded));
    return message;
}

TEST(EmlWriter, AnotherReaderSeesHeadersStructureAttachmentsAndTheNestedMessage) {
    test::TempDir dir;
    const fs::path file = dir.path() / "mail.eml";
    const MapiMessage message = richMessage();
    WriteEmlFile(message, file);
    const auto lines = readBack(file);

    EXPECT_LINE(lines, "m Subject: Grüße – Übersicht für März");
    EXPECT_LINE(lines, "m From: Jörg Müller <joerg@example.com>");
    EXPECT_LINE(lines, "m To: Ana Núñez <ana@example.com>; Bob <bob@example.com>");
    EXPECT_LINE(lines, "m Cc: Zoë <zoe@example.com>; Nur Name:;");
    EXPECT_LINE(lines, "m Date: Tue, 05 Mar 2024 14:30:00 +0000");
    EXPECT_LINE(lines, "m Message-ID: <abc.123@example.com>");
    EXPECT_LINE(lines, "m References: <r1@example.com> <r2@example.com>");
    EXPECT_LINE(lines, "m MIME-Version: 1.0");
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("In-Reply-To"), std::string::npos) << line;
        EXPECT_EQ(line.find("X-Stored"), std::string::npos) << line;
        EXPECT_EQ(line.find("X-Injected"), std::string::npos) << line;
        EXPECT_EQ(line.find("defects"), std::string::npos) << line;
    }

    EXPECT_LINE(lines, "m type: multipart/mixed");
    EXPECT_LINE(lines, "m.1 type: multipart/alternative");
    EXPECT_LINE(lines, "m.1.1 type: text/plain");
    EXPECT_LINE(lines, "m.1.1 charset: utf-8");
    EXPECT_LINE(lines, "m.1.1 text: \"Hallo Welt – plain\"");
    EXPECT_LINE(lines, "m.1.2 type: multipart/related");
    EXPECT_LINE(lines, "m.1.2.1 type: text/html");
    EXPECT_LINE(lines, "m.1.2.1 charset: utf-8");
    EXPECT_LINE(lines,
                "m.1.2.1 text: \"<html><head><meta http-equiv=\\\"Content-Type\\\" "
                "content=\\\"text/html; charset=utf-8\\\"></head><body><p>Hallo <img "
                "src=\\\"cid:img1@x\\\"></p></body></html>\"");
    EXPECT_LINE(lines, "m.1.2.2 type: image/png");
    EXPECT_LINE(lines, "m.1.2.2 disposition: inline");
    EXPECT_LINE(lines, "m.1.2.2 content-id: <img1@x>");
    EXPECT_LINE(lines, "m.1.2.2 content-location: http://example.com/pic.png");
    EXPECT_LINE(lines, "m.1.2.2 bytes: " + hex(test::noise(300, 1)));
    // A stored type that is not one type/subtype pair: the type of the file name instead.
    EXPECT_LINE(lines, "m.2 type: application/pdf");
    EXPECT_LINE(lines, "m.2 disposition: attachment");
    EXPECT_LINE(lines, "m.2 filename: report.pdf");
    EXPECT_LINE(lines, "m.2 bytes: " + hex(test::noise(5000, 2)));
    EXPECT_LINE(lines, "m.3 filename: Prüfbericht ä.dat");
    EXPECT_LINE(lines, "m.3 bytes: " + hex(test::noise(77, 3)));
    EXPECT_LINE(lines, "m.4 type: message/rfc822");
    EXPECT_LINE(lines, "m.4 filename: Innen ö");
    EXPECT_LINE(lines, "m.4.m Subject: Innen ö");
    EXPECT_LINE(lines, "m.4.m type: multipart/mixed");
    EXPECT_LINE(lines, "m.4.m.1 text: \"inner body\"");
    EXPECT_LINE(lines, "m.4.m.2 filename: deep.bin");
    EXPECT_LINE(lines, "m.4.m.2 bytes: " + hex(test::noise(40, 4)));
    EXPECT_FALSE(lines.count("m.5 type: message/rfc822")) << allLines(lines);
}

TEST(EmlWriter, LineBreaksInValuesNeverStartAHeader) {
    MapiMessage message;
    message.props.set(PR_SUBJECT, std::string("Hello\r\nBcc: evil@example.com\r\n\r\nbody"));
    message.props.set(PR_SENT_REPRESENTING_NAME, std::string("Eve\r\nX-Name: 1"));
    message.props.set(kSentRepresentingAddress, std::string("eve@example.com"));
    message.props.set(PR_BODY, std::string("text"));
    message.recipients.push_back(makeRecipientRow(
        {"Mallory\nReply-To: m@example.com", "m@example.com", "SMTP", RecipientType::To}, 0));
    message.attachments.push_back(
        fileAttachment("a\r\nX-File: 1.bin", test::noise(5, 5), "", "id\r\nX-Cid: 1"));

    test::TempDir dir;
    const fs::path file = dir.path() / "mail.eml";
    WriteEmlFile(message, file);
    const auto lines = readBack(file);
    EXPECT_LINE(lines, "m header-names: From,Subject,To,MIME-Version,Content-Type");
    EXPECT_LINE(lines, "m Subject: Hello Bcc: evil@example.com body");
    EXPECT_LINE(lines, "m From: Eve X-Name: 1 <eve@example.com>");
    EXPECT_LINE(lines, "m To: Mallory Reply-To: m@example.com <m@example.com>");
    EXPECT_LINE(lines, "m.2 filename: a X-File: 1.bin");
    for (const auto& line : lines)
        EXPECT_EQ(line.find("defects"), std::string::npos) << line;
}

// Text that looks like an encoded word is a subject like any other: it comes back as written.
TEST(EmlWriter, SubjectsThatLookEncodedComeBackLiterally) {
    const std::string subjects[] = {
        "=?utf-8?q?abc?=",
        "Re: =?iso-8859-1?b?SGk=?= and more",
        "=?utf-8?b?" + std::string(100, 'x') + "?= äöü " + std::string(80, 'y'),
    };
    for (const std::string& subject : subjects) {
        MapiMessage message;
        message.props.set(PR_SUBJECT, subject);
        test::TempDir dir;
        const fs::path file = dir.path() / "mail.eml";
        WriteEmlFile(message, file);
        const auto lines = readBack(file);
        EXPECT_LINE(lines, "m Subject: " + subject);
    }
}

TEST(EmlWriter, AnEmptyMessageIsOnePlainPartWithoutDate) {
    test::TempDir dir;
    const fs::path file = dir.path() / "empty.eml";
    WriteEmlFile(MapiMessage{}, file);
    const auto lines = readBack(file);
    EXPECT_LINE(lines, "m type: text/plain");
    EXPECT_LINE(lines, "m text: \"\"");
    EXPECT_FALSE(lines.count("m Date:")) << allLines(lines);
    const Bytes bytes = EmlBytes(MapiMessage{});
    const std::string text(bytes.begin(), bytes.end());
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "every line ends in CRLF";
}

// Every encoded word and every parameter section holds whole characters, whichever encoder made
// it (GMime's or ours) and wherever a cut falls: texts of 2-, 3- and 4-byte characters, each
// shifted by up to three ASCII bytes, long enough for several words or sections.
TEST(EmlWriter, EachEncodedWordAndParameterSectionHoldsWholeCharacters) {
    const std::string texts[] = {
        "Übersicht über Prüfungen für Änderungen",
        "报告报告报告报告报告报告报告报告报告报告报告报告报告报告报告报告报告报告",
        "\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E"
        "\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E"
        "\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E\xF0\x9F\x93\x8E",
        "Отчёт о проделанной работе 报告 ä \xF0\x9F\x93\x8E за квартал",
    };
    for (const std::string& text : texts)
        for (std::size_t shift = 0; shift < 4; ++shift) {
            const std::string shifted = std::string(shift, 'x') + text + text;
            SCOPED_TRACE(shifted);
            MapiMessage m;
            m.props.set(PR_SUBJECT, shifted);
            m.props.set(PR_SENT_REPRESENTING_NAME, shifted);
            m.props.set(kSentRepresentingAddress, std::string("a@example.com"));
            // Text that looks like an encoded word is encoded by our own writer, not GMime's.
            m.recipients.push_back(makeRecipientRow(
                {"=?x?= " + shifted, "b@example.com", "SMTP", RecipientType::To}, 0));
            m.recipients.push_back(
                makeRecipientRow({shifted, "c@example.com", "SMTP", RecipientType::Cc}, 1));
            m.attachments.push_back(fileAttachment(shifted + ".pdf", test::noise(3, 1)));
            m.attachments.push_back(fileAttachment("=?x?= " + shifted, test::noise(3, 2)));
            MapiMessage inner;
            inner.props.set(PR_SUBJECT, "=?x?= " + shifted);
            Attachment embedded;
            embedded.props.set(PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
            embedded.data = EmbeddedMessage(inner);
            m.attachments.push_back(std::move(embedded));
            test::TempDir dir;
            const fs::path file = dir.path() / "mail.eml";
            WriteEmlFile(m, file);
            const auto lines = scriptLines(VELMARQ_WHOLE_CHARACTERS_SCRIPT, file);
            // "checked" sorts before the failures.
            ASSERT_FALSE(lines.empty());
            ASSERT_TRUE(lines.begin()->starts_with("checked ")) << allLines(lines);
            // Subject twice, From, To, Cc and three names in two parameters each at least.
            EXPECT_GE(std::stoi(lines.begin()->substr(8)), 20) << allLines(lines);
            EXPECT_EQ(lines.size(), 1u) << allLines(lines);
        }
}

constexpr const char* kLongEncodedLookingName =
    "=?utf-8?q?x?= Überlange Bezeichnung einer Datei mit vielen Wörtern, damit sie umbricht.pdf";

// HTML as an RTF body encapsulates it, with a code page declaration and an image by content id.
constexpr const char* kHtmlInRtf =
    R"({\rtf1\ansi\ansicpg1252\fromhtml1 \deff0{\fonttbl{\f0\fswiss Arial;}})"
    R"({\*\htmltag19 <html>}{\*\htmltag34 <head>})"
    R"({\*\htmltag241 <meta http-equiv="Content-Type" content="text/html; charset=windows-1252">})"
    R"({\*\htmltag41 </head>}{\*\htmltag50 <body>}\htmlrtf {\htmlrtf0 Caf\'e9\htmlrtf\par})"
    R"(\htmlrtf0 {\*\htmltag84 <img src="cid:pic@x">}{\*\htmltag58 </body>}{\*\htmltag27 </html>}})";

// Each case: a message and what another reader must (and must not) see in it.
struct ShapeCase {
    const char* name;
    MapiMessage (*build)();
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

const ShapeCase kShapeCases[] = {
    {"plain only",
     [] {
         MapiMessage m;
         m.props.set(PR_BODY, std::string("just text\nline two\r\nÄ\rÖ ÜÜÜÜÜÜÜÜÜÜÜÜÜÜ"));
         return m;
     },
     {"m type: text/plain", "m charset: utf-8",
      "m text: \"just text\\nline two\\nÄ\\nÖ ÜÜÜÜÜÜÜÜÜÜÜÜÜÜ\""},
     {"m.1 type: text/plain", "m bare-line-ends: yes"}},
    {"HTML only: the plain part is the HTML's text",
     [] {
         MapiMessage m;
         setHtml(m, "<html><body><p>Only <b>HTML</b></p></body></html>");
         return m;
     },
     {"m type: multipart/alternative", "m.1 type: text/plain", "m.1 text: \"Only HTML\"",
      "m.2 type: text/html"},
     {}},
    {"only images the HTML uses go beside it; another with a content id stays an attachment",
     [] {
         MapiMessage m;
         setHtml(m, "<p>no images</p><img src=\"cid:unused@x2\"><img src='CID:used@x'>");
         m.attachments.push_back(fileAttachment("x.gif", test::noise(9, 6), "", "unused@x"));
         m.attachments.push_back(fileAttachment("y.jpg", test::noise(9, 7), "", "used@x"));
         return m;
     },
     {"m type: multipart/mixed", "m.1 type: multipart/alternative", "m.2 type: image/gif",
      "m.2 disposition: attachment", "m.2 content-id: <unused@x>", "m.1.2 type: multipart/related",
      "m.1.2.2 content-id: <used@x>"},
     {"m.1.2.3 type: image/gif"}},
    {"an RTF body encapsulating HTML gives the HTML part, declared UTF-8, with its images",
     [] {
         MapiMessage m;
         m.props.set(PR_RTF_COMPRESSED, wrapUncompressedRtf(kHtmlInRtf));
         m.attachments.push_back(fileAttachment("p.png", test::noise(9, 9), "", "pic@x"));
         return m;
     },
     {"m type: multipart/alternative", "m.1 type: text/plain", "m.1 text: \"Caf\xC3\xA9\"",
      "m.2 type: multipart/related", "m.2.1 type: text/html", "m.2.1 charset: utf-8",
      "m.2.1 text: \"<html><head><meta http-equiv=\\\"Content-Type\\\" content=\\\"text/html; "
      "charset=utf-8\\\"></head><body>Caf\xC3\xA9<img src=\\\"cid:pic@x\\\"></body></html>\"",
      "m.2.2 content-id: <pic@x>", "m.2.2 disposition: inline"},
     {}},
    {"an RTF body encapsulating text gives one plain part",
     [] {
         MapiMessage m;
         m.props.set(PR_RTF_COMPRESSED,
                     wrapUncompressedRtf(R"({\rtf1\ansi\fromtext Hi\par there})"));
         return m;
     },
     {"m type: text/plain", "m charset: utf-8"},
     {"m type: multipart/alternative", "m.2 type: text/html"}},
    {"a zero submit time gives way to the delivery time",
     [] {
         MapiMessage m;
         m.props.set(kClientSubmitTime, FileTime{0});
         m.props.set(kDeliveryTime, FileTime::fromUtc(2001, 2, 3, 4, 5, 6));
         return m;
     },
     {"m Date: Sat, 03 Feb 2001 04:05:06 +0000"},
     {}},
    {"sender as a display text with the address in brackets, delivery time as the date",
     [] {
         MapiMessage m;
         m.props.set(PR_SENDER_NAME, std::string("Dora Díaz[dora@example.com]"));
         m.props.set(kDeliveryTime, FileTime::fromUtc(1999, 12, 31, 23, 59, 58));
         return m;
     },
     {"m From: Dora Díaz <dora@example.com>", "m Date: Fri, 31 Dec 1999 23:59:58 +0000"},
     {}},
    {"an Exchange address is no internet address: a sender keeps its name before an empty "
     "address, a recipient its name as an empty group",
     [] {
         MapiMessage m;
         m.props.set(PR_SENT_REPRESENTING_NAME, std::string("Ed"));
         m.props.set(kSentRepresentingAddressType, std::string("EX"));
         m.props.set(kSentRepresentingAddress, std::string("/O=ORG/OU=X/CN=ED"));
         m.recipients.push_back(
             makeRecipientRow({"Fay", "/O=ORG/CN=FAY", "EX", RecipientType::Bcc}, 0));
         return m;
     },
     {"m From: Ed <>", "m Bcc: Fay:;"},
     {"m From: Ed:;"}},
    {"Exchange mailboxes with SMTP addresses stored beside: the SMTP addresses, the sender apart",
     [] {
         MapiMessage m;
         m.props.set(PR_SENT_REPRESENTING_NAME, std::string("Ed Boss"));
         m.props.set(kSentRepresentingAddressType, std::string("EX"));
         m.props.set(kSentRepresentingAddress, std::string("/O=ORG/OU=X/CN=ED"));
         m.props.set(PR_SENT_REPRESENTING_SMTP_ADDRESS, std::string("ed@example.org"));
         m.props.set(PR_SENDER_NAME, std::string("Sue Aide"));
         m.props.set(PR_SENDER_ADDRTYPE, std::string("EX"));
         m.props.set(kSenderAddress, std::string("/O=ORG/OU=X/CN=SUE"));
         m.props.set(PR_SENDER_SMTP_ADDRESS, std::string("sue@example.org"));
         PropertyMap fay = makeRecipientRow({"Fay", "/O=ORG/CN=FAY", "EX", RecipientType::To}, 0);
         fay.set(PR_SMTP_ADDRESS, std::string("fay@example.org"));
         m.recipients.push_back(std::move(fay));
         return m;
     },
     {"m From: Ed Boss <ed@example.org>", "m Sender: Sue Aide <sue@example.org>",
      "m To: Fay <fay@example.org>"},
     {}},
    {"one mailbox that sent as itself: no Sender beside the From",
     [] {
         MapiMessage m;
         m.props.set(PR_SENDER_NAME, std::string("Ed"));
         m.props.set(PR_SENDER_ADDRTYPE, std::string("EX"));
         m.props.set(kSenderAddress, std::string("/O=ORG/OU=X/CN=ED"));
         m.props.set(PR_SENDER_SMTP_ADDRESS, std::string("ed@example.org"));
         m.props.set(PR_SENT_REPRESENTING_NAME, std::string("Ed"));
         m.props.set(kSentRepresentingAddressType, std::string("SMTP"));
         m.props.set(kSentRepresentingAddress, std::string("Ed@Example.org"));
         return m;
     },
     {"m From: Ed <Ed@Example.org>", "m header-names: From,MIME-Version,Content-Type"},
     {}},
    {"high importance, urgent, private: the headers mail programs write",
     [] {
         MapiMessage m;
         m.props.set(PR_IMPORTANCE, std::int32_t{2});
         m.props.set(PR_PRIORITY, std::int32_t{1});
         m.props.set(PR_SENSITIVITY, std::int32_t{2});
         return m;
     },
     {"m Importance: high", "m X-Priority: 1 (Highest)", "m Priority: urgent",
      "m Sensitivity: Private"},
     {}},
    {"low importance, not urgent, confidential",
     [] {
         MapiMessage m;
         m.props.set(PR_IMPORTANCE, std::int32_t{0});
         m.props.set(PR_PRIORITY, std::int32_t{-1});
         m.props.set(PR_SENSITIVITY, std::int32_t{3});
         return m;
     },
     {"m Importance: low", "m X-Priority: 5 (Lowest)", "m Priority: non-urgent",
      "m Sensitivity: Company-Confidential"},
     {}},
    {"the defaults and values out of range say nothing",
     [] {
         MapiMessage m;
         m.props.set(PR_IMPORTANCE, std::int32_t{1});
         m.props.set(PR_PRIORITY, std::int32_t{0});
         m.props.set(PR_SENSITIVITY, std::int32_t{7});
         return m;
     },
     {"m header-names: MIME-Version,Content-Type"},
     {}},
    {"an id with an \"@\" in its left part and a subject with blanks at its ends, as stored",
     [] {
         MapiMessage m;
         m.props.set(kInternetMessageId,
                     std::string("<003301cc306d$d7f83c00$87e8b400$@user@host.local>"));
         m.props.set(PR_SUBJECT, std::string("  two blanks before, one after "));
         return m;
     },
     {"m message-id-text: <003301cc306d$d7f83c00$87e8b400$@user@host.local>",
      "m subject-text: \"  two blanks before, one after \""},
     {}},
    {"a date past the years a Date header can hold is left out",
     [] {
         MapiMessage m;
         m.props.set(kClientSubmitTime, FileTime{0xFFFF'FFFF'FFFF'FFFFull});
         return m;
     },
     {"m header-names: MIME-Version,Content-Type"},
     {}},
    {"names and file names that look like encoded words stay literal",
     [] {
         MapiMessage m;
         m.props.set(PR_SENDER_NAME, std::string("=?utf-8?q?Boss?="));
         m.props.set(kSenderAddress, std::string("x@example.com"));
         m.recipients.push_back(
             makeRecipientRow({"Ann", "ann@example.com", "SMTP", RecipientType::To}, 0));
         m.recipients.push_back(
             makeRecipientRow({"=?utf-8?b?QQ==?= Ö", "", "", RecipientType::To}, 1));
         m.attachments.push_back(fileAttachment("=?utf-8?q?evil.exe?=", test::noise(3, 7)));
         m.attachments.push_back(fileAttachment(kLongEncodedLookingName, test::noise(4, 8)));
         MapiMessage inner;
         inner.props.set(PR_SUBJECT, std::string("=?utf-8?q?inner?="));
         Attachment embedded;
         embedded.data = EmbeddedMessage(inner);
         m.attachments.push_back(std::move(embedded));
         return m;
     },
     {"m From: =?utf-8?q?Boss?= <x@example.com>",
      "m To: Ann <ann@example.com>; =?utf-8?b?QQ==?= Ö:;", "m.2 filename: =?utf-8?q?evil.exe?="},
     {}},
    {"an empty attachment is an empty part that keeps its name, beside a full one",
     [] {
         MapiMessage m;
         m.props.set(PR_BODY, std::string("see the files"));
         m.attachments.push_back(fileAttachment("empty.bin", Bytes{}));
         m.attachments.push_back(fileAttachment("full.bin", Bytes{0x01, 0x02}));
         return m;
     },
     {"m.2 filename: empty.bin", "m.2 bytes: ", "m.3 filename: full.bin", "m.3 bytes: 0102"},
     {}},
};

// Fails the test on each of GMime's complaints about how it was called while it lives: each is a
// misuse of the library whose result GMime leaves undefined, whatever the file then looks like.
class FailOnGMimeCriticals {
  public:
    FailOnGMimeCriticals()
        : handler_(g_log_set_handler("gmime", G_LOG_LEVEL_CRITICAL, &fail, nullptr)) {}
    ~FailOnGMimeCriticals() { g_log_remove_handler("gmime", handler_); }
    FailOnGMimeCriticals(const FailOnGMimeCriticals&) = delete;
    FailOnGMimeCriticals& operator=(const FailOnGMimeCriticals&) = delete;

  private:
    static void fail(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
        ADD_FAILURE() << "GMime: " << message;
    }
    guint handler_;
};

TEST(EmlWriter, ShapesOfMessagesAsAnotherReaderSeesThem) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.path() / "mail.eml";
        {
            const FailOnGMimeCriticals criticals;
            WriteEmlFile(c.build(), file);
        }
        const auto lines = readBack(file);
        for (const auto& line : c.present)
            EXPECT_LINE(lines, line);
        for (const auto& line : c.absent)
            EXPECT_FALSE(lines.count(line)) << line;
        for (const auto& line : lines) {
            EXPECT_EQ(line.find(" defects:"), std::string::npos) << line;
        }
    }
}

// A message/* attachment (a delivery report, a forwarded message) may not be base64 (RFC 2046):
// it is written as its own lines, byte for byte, when its bytes are such lines, and as an
// octet stream in base64 otherwise. Either way a reader finds no defect.
struct MessagePartCase {
    const char* name;
    const char* mimeTag;
    std::string bytes;
    const char* writtenAs;  // the type a reader sees; the bytes are checked either way
};

const std::string kReport =
    "Reporting-MTA: dns; mx.example.com\r\n\r\nFinal-Recipient: rfc822; ann@example.com\r\n"
    "Action: failed\r\nStatus: 5.1.1\r\n";
const std::string kForwarded =
    "Subject: Inner report\r\nFrom: ann@example.com\r\n"
    "X-Long: folded\r\n  on two lines\r\n\r\nThe body, any text\r\n";

const MessagePartCase kMessagePartCases[] = {
    {"a delivery report", "message/delivery-status", kReport, "message/delivery-status"},
    {"a delivery report with its type in capitals", "Message/Delivery-Status", kReport,
     "message/delivery-status"},
    {"a forwarded message", "message/rfc822", kForwarded, "message/rfc822"},
    {"a message with 8-bit text", "message/rfc822",
     "Subject: Inner report\r\n\r\nGr\xC3\xBC\xC3\x9F"
     "e\r\n",
     "message/rfc822"},
    {"a disposition notice", "message/disposition-notification",
     "Reporting-UA: x\r\nFinal-Recipient: rfc822; a@example.com\r\n",
     "message/disposition-notification"},
    {"an empty message", "message/rfc822", "", "message/rfc822"},
    {"a line of 998 octets", "message/rfc822", "X-A: " + std::string(993, 'a') + "\r\n\r\nb",
     "message/rfc822"},
    {"a line of 999 octets", "message/rfc822", "X-A: " + std::string(994, 'a') + "\r\n\r\nb",
     "application/octet-stream"},
    {"a NUL byte", "message/delivery-status", kReport + std::string(1, '\0'),
     "application/octet-stream"},
    {"a bare CR", "message/rfc822", "Subject: a\rb\r\n\r\nbody\r\n", "application/octet-stream"},
    {"a bare LF", "message/rfc822", "Subject: a\n\nbody\n", "application/octet-stream"},
    {"a CR at the very end", "message/rfc822", "Subject: a\r\n\r\nbody\r",
     "application/octet-stream"},
    {"no header first", "message/rfc822", "Just some text\r\n\r\nbody\r\n",
     "application/octet-stream"},
    {"a continuation first", "message/rfc822", " cont\r\nSubject: a\r\n\r\nb\r\n",
     "application/octet-stream"},
    {"a report with a section of free text", "message/delivery-status",
     "Reporting-MTA: dns; x\r\n\r\nThe mail could not be delivered.\r\n",
     "application/octet-stream"},
    {"8-bit bytes in a part that must be 7bit", "message/partial", "Subject: \xFF\r\n\r\nx\r\n",
     "application/octet-stream"},
    {"random bytes", "message/rfc822",
     [] {
         const Bytes b = test::noise(500, 11);
         return std::string(b.begin(), b.end());
     }(),
     "application/octet-stream"},
};

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EmlWriter, MessagePartsAreTheirOwnLinesOrAnOctetStream) {
    for (const MessagePartCase& c : kMessagePartCases) {
        SCOPED_TRACE(c.name);
        MapiMessage message;
        message.props.set(PR_BODY, std::string("see the report"));
        message.attachments.push_back(
            fileAttachment("report", Bytes(c.bytes.begin(), c.bytes.end()), c.mimeTag));
        test::TempDir dir;
        const fs::path file = dir.path() / "mail.eml";
        {
            const FailOnGMimeCriticals criticals;
            WriteEmlFile(message, file);
        }
        const auto lines = readBack(file);
        EXPECT_LINE(lines, std::string("m.2 type: ") + c.writtenAs);
        for (const auto& line : lines)
            EXPECT_EQ(line.find(" defects:"), std::string::npos) << line;
        const std::string text = fileText(file);
        if (std::string_view(c.writtenAs).starts_with("message/")) {
            // Every byte as it was, between the part's header and the closing boundary.
            EXPECT_NE(text.find("\r\n\r\n" + c.bytes + "\r\n--"), std::string::npos) << text;
            EXPECT_EQ(text.find("base64"), std::string::npos) << text;
        } else {
            EXPECT_LINE(lines, "m.2 bytes: " + hex(Bytes(c.bytes.begin(), c.bytes.end())));
        }
    }
}

// GMime is set up once whichever thread comes first; each file's objects stay on its thread.
TEST(EmlWriter, ThreadsWriteFilesSideBySide) {
    test::TempDir dir;
    const MapiMessage message = richMessage();
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                try {
                    WriteEmlFile(message, dir.path() / (std::to_string(t) + "-" +
                                                        std::to_string(i) + ".eml"));
                } catch (const StoreError&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(dir.entries().size(), 20u);
    const auto lines = readBack(dir.path() / "3-4.eml");
    EXPECT_LINE(lines, "m.4.m.2 bytes: " + hex(test::noise(40, 4)));
}

// Nesting as deep as a damaged mailbox may give is written down to a fixed depth, never by
// recursing without end.
TEST(EmlWriter, DeeplyNestedMessagesStopAtAFixedDepth) {
    MapiMessage message;
    for (int i = 0; i < 200; ++i) {
        MapiMessage outer;
        outer.props.set(PR_SUBJECT, "level " + std::to_string(i));
        Attachment attachment;
        attachment.data = EmbeddedMessage(message);
        outer.attachments.push_back(std::move(attachment));
        message = std::move(outer);
    }
    const Bytes bytes = EmlBytes(message);
    const std::string text(bytes.begin(), bytes.end());
    std::size_t parts = 0;
    for (std::size_t at = text.find("message/rfc822"); at != std::string::npos;
         at = text.find("message/rfc822", at + 1))
        ++parts;
    EXPECT_EQ(parts, 64u);
}

TEST(EmlWriter, NeverReplacesAnExistingFileAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::vector<std::uint8_t> theirs = {1, 2, 3};
    const fs::path taken = dir.write("taken.eml", theirs);
    try {
        WriteEmlFile(richMessage(), taken);
        FAIL() << "an existing file was replaced";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
    }
    EXPECT_EQ(dir.entries().size(), 1u);
    std::ifstream in(taken, std::ios::binary);
    const std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(after, theirs);

    EXPECT_THROW(WriteEmlFile(richMessage(), dir.path() / "missing" / "x.eml"), StoreError);
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(EmlWriter, AnUnreadableAttachmentFailsTheFileAndLeavesNothing) {
    test::TempDir dir;
    MapiMessage message = richMessage();
    Attachment missing;
    missing.props.set(PR_ATTACH_LONG_FILENAME, std::string("gone.bin"));
    missing.data = FileSource{dir.path() / "no-such-source"};
    message.attachments.push_back(std::move(missing));
    try {
        WriteEmlFile(message, dir.path() / "mail.eml");
        FAIL() << "a mail without its attachment reported as written";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::Io);
    }
    EXPECT_TRUE(dir.entries().empty());
}

// The first write, one in the middle of the file (GMime writes it in many pieces), the flush and
// the publication.
TEST(EmlWriter, AFailingOutputIsDiscardedAndReportedAsAnOutputFailure) {
    using At = test::FailingSink::At;
    const std::pair<At, std::size_t> failures[] = {
        {At::Write, 1}, {At::Write, 20}, {At::Sync, 1}, {At::Commit, 1}};
    for (const auto& [at, nth] : failures) {
        test::FailingSink sink(std::make_unique<MemorySink>(), at, nth);
        try {
            WriteEml(richMessage(), sink);
            FAIL() << "a failed output reported as written";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreErrorCode::OutputFile);
        }
        EXPECT_EQ(sink.discards, 1u);
        if (at == At::Write) {
            EXPECT_EQ(sink.calls[0], nth) << "no write after the failed one";
        }
    }
}

}  // namespace
}  // namespace velmarq::store
