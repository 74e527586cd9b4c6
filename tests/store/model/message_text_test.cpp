// The HTML a mail shows and its plain text, from whichever body it has: a stored HTML body wins,
// else an RTF body that encapsulates HTML; encapsulated text and plain RTF give no HTML.
#include "store/model/message_text.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"
#include "store/model/rtf_wrap.h"

namespace velmarq::store {
namespace {

constexpr const char* kHtmlRtf =
    R"({\rtf1\ansi\ansicpg1252\fromhtml1 \deff0{\fonttbl{\f0\fswiss Arial;}})"
    R"({\*\htmltag19 <html>}{\*\htmltag50 <body>}\htmlrtf {\b \htmlrtf0 Caf\'e9\htmlrtf })"
    R"(\htmlrtf0 {\*\htmltag58 </body>}{\*\htmltag27 </html>}})";

struct TextCase {
    const char* name;
    const char* html;  // PR_HTML, or none
    const char* rtf;   // the RTF of PR_RTF_COMPRESSED, or none
    std::optional<std::string> shownHtml;
    std::optional<std::string> bodyText;
};

const TextCase kCases[] = {
    {"RTF encapsulating HTML", nullptr, kHtmlRtf, "<html><body>Caf\xC3\xA9</body></html>",
     "Caf\xC3\xA9"},
    {"a stored HTML body wins over the RTF", "<p>stored</p>", kHtmlRtf, "<p>stored</p>", "stored"},
    {"RTF encapsulating text", nullptr, R"({\rtf1\ansi\fromtext Hi\par there})", std::nullopt,
     "Hi\r\nthere"},
    {"plain RTF", nullptr, R"({\rtf1\ansi\ansicpg1252 Caf\'e9})", std::nullopt, "Caf\xC3\xA9"},
    {"no body at all", nullptr, nullptr, std::nullopt, std::nullopt},
};

TEST(MessageText, HtmlShownAndBodyTextFromEachKindOfBody) {
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MapiMessage message;
        if (c.html != nullptr) {
            const std::string html = c.html;
            message.props.set(PR_HTML, Bytes(html.begin(), html.end()));
        }
        if (c.rtf != nullptr)
            message.props.set(PR_RTF_COMPRESSED, wrapUncompressedRtf(c.rtf));
        EXPECT_EQ(htmlOrEncapsulatedHtmlOf(message), c.shownHtml);
        EXPECT_EQ(bodyTextOf(message), c.bodyText);
    }
}

}  // namespace
}  // namespace velmarq::store
