// The HTML view: a clicked link leaves the program only as a web or mail address and never
// changes the page; a stored body is read in the charset it declares; very deep bodies are shown
// as text; an empty body is an empty page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

#include <string>

#include "engine/core/preview_text.h"
#include "pst/text/utf16.h"
#include "tests/ui/mail/html_view_support.h"

namespace velmarq::ui {
namespace {

using testing::BytesOf;
using testing::HasTable;
using testing::WatchedView;

constexpr const char* kLinks[] = {
    "http://example.com/a",
    "https://example.com/b",
    "mailto:ann@example.com",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "data:text/html,hello",
    "ftp://example.com/f",
    "other.html",
    "//example.com/protocol-relative",
    "http:///no-host",
};
constexpr int kLeavingLinks = 3;  // the first three

// Puts the links in paragraphs of their own, with the index in kLinks as part of the text: entry 2
// shows as "link2". The click test uses that number to go from a place on the page back to the
// address it expects there.
std::string LinkPage() {
    std::string page = "<html><body>";
    for (int i = 0; i < static_cast<int>(std::size(kLinks)); ++i)
        page +=
            "<p><a href=\"" + std::string(kLinks[i]) + "\">link" + std::to_string(i) + "</a></p>";
    return page + "</body></html>";
}

// The centre of the first character of that text, in viewport coordinates.
QPoint TextPoint(CExplorer1& view, const QString& text) {
    // A position in the plain text is also a cursor position in the document, so the index can be
    // used directly. When the text is missing, indexOf gives -1 and the expectation records a
    // failure without stopping the caller, which then gets a point at position 0.
    const int at = view.document()->toPlainText().indexOf(text);
    EXPECT_GE(at, 0) << text.toStdString();
    QTextCursor cursor(view.document());
    cursor.setPosition(at + 1);
    // The caret at `at + 1` stands between the first and second characters. Three pixels to its
    // left lies inside the first one, where anchorAt and mouse events find the link and not its
    // edge.
    return view.cursorRect(cursor).center() - QPoint(3, 0);
}

TEST(HtmlView, AClickHandsOnlyWebAndMailAddressesToTheOpener) {
    WatchedView shown;
    shown.view().ShowHtml(LinkPage());
    // The page must be laid out before TextPoint asks where its characters are.
    shown.Settle();
    const QString before = shown.view().toHtml();
    for (int i = 0; i < static_cast<int>(std::size(kLinks)); ++i) {
        const QString text = QStringLiteral("link%1").arg(i);
        const QPoint point = TextPoint(shown.view(), text);
        // Proves that the point lies on link i before it is clicked. Without this, a click that
        // missed a link would look the same as one the view refused.
        ASSERT_EQ(shown.view().anchorAt(point), QString::fromLatin1(kLinks[i])) << kLinks[i];
        QTest::mouseClick(shown.view().viewport(), Qt::LeftButton, {}, point);
        shown.Settle(10);
    }
    // Stops the test on a wrong count, since the loop below indexes opened() up to kLeavingLinks.
    // The clicks went in the order of kLinks, so the addresses must come back in that order too.
    ASSERT_EQ(shown.opened().size(), static_cast<std::size_t>(kLeavingLinks));
    for (int i = 0; i < kLeavingLinks; ++i)
        EXPECT_EQ(shown.opened()[i], QUrl(QString::fromLatin1(kLinks[i])));
    EXPECT_EQ(shown.view().toHtml(), before);
}

TEST(HtmlView, EnterOnAFocusedLinkOpensItAsAClickDoes) {
    WatchedView shown;
    shown.view().ShowHtml("<p><a href=\"https://example.com/kb\">help</a></p>");
    shown.Settle();
    shown.view().setFocus();
    // Tab moves the focus to the link, the first on the page. Return acts on the focused link, so
    // without this step there would be nothing for it to open.
    QTest::keyClick(&shown.view(), Qt::Key_Tab);
    QTest::keyClick(&shown.view(), Qt::Key_Return);
    ASSERT_EQ(shown.opened().size(), 1u);
    EXPECT_EQ(shown.opened()[0], QUrl(QStringLiteral("https://example.com/kb")));
}

TEST(HtmlView, NeverNavigatesInPlace) {
    WatchedView shown;
    shown.view().ShowHtml("<p>the mail</p>");
    const QString before = shown.view().toPlainText();
    // These calls go straight to the browser's own navigation, past the handling of clicks. They
    // try a local file, a loopback web address and a relative name; loading one, or failing to and
    // showing a blank page, would change the text compared below.
    for (const char* address : {"file:///etc/passwd", "http://127.0.0.1:1/", "other.html"})
        shown.view().setSource(QUrl(QString::fromLatin1(address)));
    shown.view().backward();
    shown.view().home();
    shown.Settle();
    EXPECT_EQ(shown.view().toPlainText(), before);
    EXPECT_TRUE(shown.view().isReadOnly());
}

TEST(HtmlView, ARightClickOpensNoMenu) {
    WatchedView shown;
    shown.view().ShowHtml("<p><a href=\"http://example.com/\">a link</a> and text</p>");
    shown.Settle();
    const QPoint point = TextPoint(shown.view(), QStringLiteral("a link"));
    // The event is sent directly to the viewport, so the request for a menu is tried whether or
    // not the simulated right click further down raises one itself.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                            shown.view().viewport()->mapToGlobal(point));
    QApplication::sendEvent(shown.view().viewport(), &event);
    QTest::mouseClick(shown.view().viewport(), Qt::RightButton, {}, point);
    shown.Settle();
    // An open menu would be the active popup.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(shown.opened().empty());
}

TEST(HtmlView, ATitleFromTheMailShowsAsItsCharacters) {
    WatchedView shown;
    shown.view().ShowHtml(
        "<p><span title=\"&lt;img src=&quot;file:///etc/passwd&quot;&gt; &lt;b&gt;x\">hover "
        "here</span></p>");
    shown.Settle();
    const QPoint point = TextPoint(shown.view(), QStringLiteral("hover"));
    // Sends the help event that Qt would send after the mouse has rested on the word, so the test
    // need not wait for the hover delay.
    QHelpEvent help(QEvent::ToolTip, point, shown.view().viewport()->mapToGlobal(point));
    QApplication::sendEvent(shown.view().viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // Reads the tip as rich text, the way a tooltip would. Correctly escaped markup comes back as
    // the characters of the title, tags included; a title passed on unescaped would lose its tags
    // here and the comparison would fail.
    QTextDocument tip;
    tip.setHtml(QToolTip::text());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("<img src=\"file:///etc/passwd\"> <b>x"));
    // Hides the tip so that it does not linger into the tests that follow.
    QToolTip::hideText();
}

// A stored body, its item's text as the engine read it, and a word the view must show.
struct CharsetCase {
    const char* name;
    std::string bytes;
    // UTF-8 text, handed to ShowHtmlBytes beside the bytes. Where the two would read differently,
    // the row's expected word tells which of them the view used.
    std::string fallback;
    std::int32_t internetCodePage;
    // In UTF-8, since the test decodes it with fromUtf8.
    const char* shows;
};

// Writes the low byte first and adds no byte order mark: U+00FC becomes FC 00. For the page below
// this means that nothing in its bytes but their pattern says they are UTF-16; the code page 1200
// is passed beside them.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

TEST(HtmlView, AStoredBodyIsReadInTheCharsetItDeclares) {
    const std::string utf16 =
        Utf16Le(u"<html><body><p>Gr\u00fc\u00dfe aus K\u00f6ln</p></body></html>");
    const pst::CodePageConverter converter;
    // A usable declaration decides how the bytes are read. The fallback text is expected when
    // nothing is declared, and when utf-16 is declared inside text that is plainly 8-bit. For an
    // unknown name the bytes are read as UTF-8: C3 A9 must show as one é, where code page 1252
    // would give two characters, and the fallback holds a different word. Invalid bytes turn into
    // U+FFFD without losing what follows; that takes two rows, since a row checks a single piece
    // of text.
    const CharsetCase cases[] = {
        {"windows-1251", "<meta charset=windows-1251><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>", "", 0,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"iso-8859-1 in content",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
         "<p>caf\xE9 cr\xE8me</p>",
         "", 0, "caf\xC3\xA9 cr\xC3\xA8me"},
        {"shift_jis", "<meta charset=\"shift_jis\"><p>\x93\xFA\x96\x7B\x8C\xEA</p>", "", 0,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"utf-8", "<meta charset=utf-8><p>\xC3\xA9t\xC3\xA9</p>", "", 0, "\xC3\xA9t\xC3\xA9"},
        {"UTF-16LE item", utf16, engine::HtmlBodyText(BytesOf(utf16), 1200, converter), 1200,
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln"},
        {"UTF-16LE item, no text read", utf16, "", 1200,
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln"},
        {"utf-16 declared in 8-bit text", "<meta charset=utf-16><p>from the bytes</p>",
         "<p>from the text</p>", 1252, "from the text"},
        {"no declaration", "<p>caf\xE9</p>", "<p>caf\xC3\xA9</p>", 1252, "caf\xC3\xA9"},
        {"unknown name", "<meta charset=x-unheard-of><p>\xC3\xA9t\xC3\xA9</p>", "<p>wrong</p>",
         1252, "\xC3\xA9t\xC3\xA9"},
        {"invalid bytes",
         "<meta charset=utf-8><p>a\xFF\xFE"
         "b and the rest</p>",
         "", 0, "a\xEF\xBF\xBD"},
        {"invalid bytes, the rest",
         "<meta charset=utf-8><p>a\xFF\xFE"
         "b and the rest</p>",
         "", 0, "and the rest"},
    };
    // One view serves all the rows, so a body must also replace the one before it.
    WatchedView shown;
    for (const CharsetCase& c : cases) {
        shown.view().ShowHtmlBytes(BytesOf(c.bytes), c.fallback, c.internetCodePage);
        EXPECT_TRUE(shown.view().toPlainText().contains(QString::fromUtf8(c.shows)))
            << c.name << ": " << shown.view().toPlainText().toStdString();
    }
}

TEST(HtmlView, TextAlreadyDecodedIgnoresItsOwnDeclaration) {
    WatchedView shown;
    // ShowHtml takes UTF-8 text. If the declared windows-1251 were applied to it, the two bytes C3
    // A9 would show as two characters and not as é.
    shown.view().ShowHtml("<meta charset=windows-1251><p>\xC3\xA9t\xC3\xA9</p>");
    EXPECT_TRUE(shown.view().toPlainText().contains(QString::fromUtf8("\xC3\xA9t\xC3\xA9")));
}

// An empty `close` leaves the elements open to the end of the page, as the unclosed <div> row
// below needs.
std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string page;
    for (int i = 0; i < depth; ++i)
        page += open;
    // The <b> serves as a probe for ShownAsHtml and adds one level to the depth. The plain text
    // reads "deepest cell" in either form of display.
    page += "deepest <b>cell</b>";
    for (int i = 0; i < depth; ++i)
        page += close;
    return page;
}

// Laid out as HTML, the last word is bold; as text it is a plain word.
bool ShownAsHtml(CExplorer1& view) {
    const int at = view.document()->toPlainText().indexOf(QLatin1String("cell"));
    QTextCursor cursor(view.document());
    // charFormat describes the character before the cursor, so `at + 1` reads the format of the
    // "c". When the word is missing, `at` is -1, the cursor goes to 0 and the return line answers
    // false.
    cursor.setPosition(at + 1);
    return at >= 0 && cursor.charFormat().fontWeight() >= QFont::Bold;
}

std::string NestedTables(int depth) {
    return Nested("<table border=1><tr><td>", "</td></tr></table>", depth);
}

TEST(HtmlView, DeepBodiesAreShownAsText) {
    // Two limits meet here: 12 nested tables are laid out and 13 are not, and 1,000 nested
    // elements still are. Thirteen tables make only 39 table, row and cell levels, so it is the
    // table limit that turns them into text.
    const struct {
        std::string html;
        bool asHtml;
    } cases[] = {
        {NestedTables(10), true},
        {NestedTables(12), true},
        {NestedTables(13), false},
        {NestedTables(20), false},
        {NestedTables(5000), false},
        {Nested("<div>", "</div>", 999), true},  // with the <b>, 1,000 levels
        {Nested("<div>", "", 5000), false},
    };
    WatchedView shown;
    for (const auto& c : cases) {
        shown.view().ShowHtml(c.html);
        shown.Settle(10);
        EXPECT_TRUE(shown.view().toPlainText().contains(QLatin1String("deepest cell")));
        // Shown as text, a body must lose its tags; it is not its source that appears.
        EXPECT_FALSE(shown.view().toPlainText().contains(QLatin1Char('<')));
        // Prints the start and the size of the body, because thousands of nested tags would bury
        // the message.
        EXPECT_EQ(ShownAsHtml(shown.view()), c.asHtml) << c.html.substr(0, 30) << c.html.size();
        // The <div> rows have no table in either form, so HasTable could not tell the two apart
        // there.
        if (c.html.find("<table") != std::string::npos) {
            EXPECT_EQ(HasTable(*shown.view().document()), c.asHtml) << c.html.size();
        }
    }
}

TEST(HtmlView, TheWindowSurvivesFiveThousandNestedTablesFromStoredBytes) {
    WatchedView shown;
    const std::string page = "<meta charset=utf-8>" + NestedTables(5000);
    // The same page goes in as bytes and as fallback, so whichever is used, the depth has to be
    // noticed on the way through ShowHtmlBytes.
    shown.view().ShowHtmlBytes(BytesOf(page), page, 65001);
    // A new width makes the view lay the page out again, which a page kept as nested tables would
    // have to survive a second time.
    shown.view().resize(300, 200);
    shown.Settle();
    EXPECT_TRUE(shown.view().toPlainText().contains(QLatin1String("deepest cell")));
}

TEST(HtmlView, AnEmptyBodyIsAnEmptyPage) {
    WatchedView shown;
    // A mail is shown first, here and again before ShowEmptyPage, so that the empty text comes
    // from the call under test and not from a view that has shown nothing yet.
    shown.view().ShowHtml("<p>a mail</p>");
    shown.view().ShowHtmlBytes({}, std::string(), 0);
    EXPECT_TRUE(shown.view().toPlainText().isEmpty());
    shown.view().ShowHtml("<p>a mail</p>");
    shown.view().ShowEmptyPage();
    EXPECT_TRUE(shown.view().toPlainText().isEmpty());
}

}  // namespace
}  // namespace velmarq::ui
