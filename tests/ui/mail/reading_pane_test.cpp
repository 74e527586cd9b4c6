// The reading pane: which view shows each kind of body, the header texts shown as they are, the
// Cc row, the attachment list with its icons and names, opening an attachment only from the
// private temporary folder and a risky one only after a "yes", the keys it swallows, and its
// place as the frame's window 2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/common/file_type_icons.h"
#include "app/common/start_stop_dlg.h"
#include "app/shell/frame_splitter.h"
#include "app/windows/item_show.h"
#include "app/windows/window_registry.h"
#include "tests/support/fake_frame_files.h"
#include "ui/controls/list_ctrl_hidden_sb.h"
#include "ui/frame_windows.h"
#include "ui/mail/explorer1.h"
#include "ui/mail/reading_pane_form_view.h"

namespace velmarq::ui {
namespace {

namespace fs = std::filesystem;

// A pane over a recording frame whose private temporary folder is a real folder of the test.
class ReadingPane : public ::testing::Test, protected testing::FakeFrameFiles {
  protected:
    // The pane is shown here, before a test gives it a mail, because its first showing clears it.
    // Waiting for exposure also makes the later visibility and geometry checks meaningful.
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        pane = std::make_unique<CReadingPaneFormView>(frame);
        pane->resize(640, 420);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }

    // Both lookups search the pane's children by type and object name and give null when nothing
    // matches, so renaming a control in the pane breaks the tests that use its name.
    QLabel* Label(const char* name) const { return pane->findChild<QLabel*>(name); }
    QLineEdit* Field(const char* name) const { return pane->findChild<QLineEdit*>(name); }

    // The pane is built over the frame held by the base class. As a member of the derived class it
    // is destroyed first, so the frame is still there while the pane goes.
    std::unique_ptr<CReadingPaneFormView> pane;
};

// The string and the byte form of the body are filled alike, so the result does not depend on
// which of them the pane reads.
engine::ItemContentRecord Html(const std::string& html) {
    engine::ItemContentRecord record;
    record.strHtml = html;
    record.strHtmlBytes.assign(html.begin(), html.end());
    return record;
}

engine::ItemContentRecord Text(const std::string& text) {
    engine::ItemContentRecord record;
    record.strText = text;
    return record;
}

// Only the RTF field is set. Whether the HTML or the text view is used then has to follow from the
// content of the RTF itself.
engine::ItemContentRecord Rtf(const std::string& rtf) {
    engine::ItemContentRecord record;
    record.strRtf = rtf;
    return record;
}

// The view expected to be visible for a body; the other one must be hidden and empty.
enum class Route { TextView, HtmlView };

// The rows run on one pane, in an order that switches between the views, so a view that kept its
// old text or stayed visible would fail in a later row.
TEST_F(ReadingPane, EachBodyGoesToItsView) {
    const struct {
        const char* what;
        engine::ItemContentRecord record;
        Route route;
        const char* shown;  // the whole text shown, or for HTML words it contains
    } cases[] = {
        {"plain text", Text("Dear Ann,\nthe figures are in."), Route::TextView,
         "Dear Ann,\nthe figures are in."},
        {"text that looks like markup", Text("a <b>bold</b> &amp; <img src=x> claim"),
         Route::TextView, "a <b>bold</b> &amp; <img src=x> claim"},
        // Each line end is one line break, not two.
        {"text with CRLF line ends", Text("one\r\ntwo\r\n\r\nfour"), Route::TextView,
         "one\ntwo\n\nfour"},
        {"text of many scripts", Text("Grüße — Привет — 日本語"), Route::TextView,
         "Grüße — Привет — 日本語"},
        {"HTML", Html("<html><body><p>Quarterly <b>figures</b></p></body></html>"), Route::HtmlView,
         "Quarterly figures"},
        {"RTF holding HTML",
         Rtf("{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag64 <p>}Encapsulated page{\\*\\htmltag72 "
             "</p>}}"),
         Route::HtmlView, "Encapsulated page"},
        {"RTF holding text", Rtf("{\\rtf1\\ansi\\fromtext Kept as <text>\\par\r\n}"),
         Route::TextView, "Kept as <text>\n"},
        {"plain RTF", Rtf("{\\rtf1\\ansi {\\b Bold} and plain words\\par}"), Route::HtmlView,
         "Bold and plain words"},
        {"no body", engine::ItemContentRecord{}, Route::HtmlView, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame clears the pane before each mail it shows.
        pane->ClearItem();
        pane->ShowMailItem(c.record);
        const bool text = c.route == Route::TextView;
        EXPECT_EQ(pane->textView()->isVisible(), text);
        EXPECT_EQ(pane->htmlView()->isVisible(), !text);
        if (text) {
            EXPECT_TRUE(pane->textView()->toPlainText().startsWith(QString::fromUtf8(c.shown)))
                << pane->textView()->toPlainText().toStdString();
            // The prefix check alone would accept extra lines at the end, so the number of blocks
            // is compared too. "one\ntwo\n\nfour" has three line breaks and so four blocks;
            // counting CR and LF separately would give six breaks and seven blocks.
            EXPECT_EQ(pane->textView()->document()->blockCount(),
                      QString::fromUtf8(c.shown).count('\n') + 1);
            EXPECT_TRUE(pane->htmlView()->toPlainText().isEmpty());
        } else {
            // Line breaks and runs of spaces depend on how the HTML is laid out, so they are
            // folded to single spaces before the words are compared.
            const QString shown = pane->htmlView()->toPlainText().simplified();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << shown.toStdString();
            // An empty expected text is contained in every string, so for the row without a body
            // this comparison is what proves that nothing is shown.
            EXPECT_EQ(shown.isEmpty(), std::string(c.shown).empty()) << shown.toStdString();
            EXPECT_TRUE(pane->textView()->toPlainText().isEmpty());
        }
    }
}

// The text ends with a line break and mixes scripts on each of 2000 lines, so a cut, a dropped
// last break or a wrong decoding would make the strings differ.
TEST_F(ReadingPane, TheWholeTextOfAPlainBodyIsShownExactly) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "Line " + std::to_string(i) + ": Zoë Ødegård 日本語 ☃\n";
    pane->ShowMailItem(Text(text));
    EXPECT_EQ(pane->textView()->toPlainText(), QString::fromStdString(text));
}

// The markup in these headers must reach the reader as characters. The image and link addresses
// are on the local machine.
TEST_F(ReadingPane, HeaderTextsAreShownAsTheyAre) {
    engine::ItemContentRecord mail = Text("body");
    mail.strSubject = "<img src=http://127.0.0.1:9/x.png> <b>Offer</b> &amp; more";
    mail.strFrom = "<a href='http://127.0.0.1:9/'>Ann</a> <ann@example.com>";
    mail.strTo = "Bob Stone <bob@example.com>; Carol King";
    mail.strCc = "Dan <i>Lee</i>";
    pane->ShowMailItem(mail);
    const struct {
        QString shown;
        std::string expected;
    } fields[] = {
        {Label("subjectText")->text(), mail.strSubject},
        {Label("fromText")->text(), mail.strFrom},
        {Field("toText")->text(), mail.strTo},
        {Field("ccText")->text(), mail.strCc},
    };
    for (const auto& field : fields)
        EXPECT_EQ(field.shown.toStdString(), field.expected);
    // A label's text() returns the string it was given even when it is drawn as rich text, so the
    // comparison above cannot tell the two apart. The format must be fixed to plain, because a
    // QLabel otherwise guesses from the content.
    EXPECT_EQ(Label("subjectText")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Label("fromText")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(Field("toText")->isReadOnly());
    EXPECT_TRUE(Field("ccText")->isReadOnly());
}

// The row is switched by ShowMailItem and not by ClearItem: hidden after a mail without Cc and
// still hidden after clearing, then visible after a mail with Cc and still visible after clearing,
// with its text gone.
TEST_F(ReadingPane, TheCcRowShowsOnlyForAMailWithCc) {
    const auto cc = [&] { return Label("ccLabel")->isVisible(); };
    engine::ItemContentRecord withCc = Text("one");
    withCc.strCc = "Carol King";
    engine::ItemContentRecord withoutCc = Text("two");
    pane->ShowMailItem(withoutCc);
    EXPECT_FALSE(cc());
    EXPECT_FALSE(Field("ccText")->isVisible());
    pane->ClearItem();
    // Clearing leaves the row as it was.
    EXPECT_FALSE(cc());
    pane->ShowMailItem(withCc);
    EXPECT_TRUE(cc());
    EXPECT_TRUE(Field("ccText")->isVisible());
    EXPECT_EQ(Field("ccText")->text(), "Carol King");
    pane->ClearItem();
    EXPECT_TRUE(cc());
    EXPECT_TRUE(Field("ccText")->text().isEmpty());
}

TEST_F(ReadingPane, TheBodyStartsBelowTheAttachmentRowAndFillsThePane) {
    // The body's place in the pane, whatever holds it.
    const auto bodyRect = [&] {
        // The rectangle is mapped into the pane's coordinates, so it can be compared with the
        // pane's edges even if the view sits inside another container.
        return QRect(pane->htmlView()->mapTo(pane.get(), QPoint(0, 0)), pane->htmlView()->size());
    };
    // Layout changes are applied through the event loop, so pending events are handled before
    // measuring. bodyRect() does not do this itself; below it is read only after a call of
    // bodyTop().
    const auto bodyTop = [&] {
        QCoreApplication::processEvents();
        return bodyRect().top();
    };
    pane->ShowMailItem(Html("<p>x</p>"));
    const int withoutAttachments = bodyTop();
    EXPECT_FALSE(pane->attachmentList()->isVisible());
    // The hidden list still has a geometry, and the body starts beneath it. The space of the row
    // is therefore kept, and the body does not jump when a mail with attachments follows.
    EXPECT_GT(withoutAttachments, pane->attachmentList()->geometry().bottom());
    engine::ItemContentRecord mail = Html("<p>x</p>");
    mail.arrAttachmentNames = {"a.pdf"};
    mail.arrAttachmentPaths = {Write("0a.pdf", "%PDF-1.4\n")};
    pane->ShowMailItem(mail);
    EXPECT_EQ(bodyTop(), withoutAttachments);
    const QRect body = bodyRect();
    // right() and bottom() name the last pixel inside a rectangle on both sides, so equal values
    // mean that no margin is left.
    EXPECT_EQ(body.right(), pane->rect().right());
    EXPECT_EQ(body.bottom(), pane->rect().bottom());
    EXPECT_EQ(Field("toText")->geometry().right(), pane->rect().right());
    // A subject far wider than the pane does not widen it.
    mail.strSubject = std::string(4000, 'W');
    pane->ShowMailItem(mail);
    // The label must not ask for the width of its text: 4000 wide letters would otherwise raise
    // the pane's minimum far above 400 pixels.
    EXPECT_LT(pane->minimumSizeHint().width(), 400);
}

// Attachments that wrap onto a second row show it whole.
TEST_F(ReadingPane, TheSecondRowOfAttachmentsIsShownWhole) {
    engine::ItemContentRecord mail = Html("<p>x</p>");
    // Twelve names of this length do not fit side by side in a pane 640 pixels wide, which forces
    // the wrap that the test needs.
    for (int i = 0; i < 12; ++i) {
        const std::string name = "attachment number " + std::to_string(i) + ".pdf";
        mail.arrAttachmentNames.push_back(name);
        mail.arrAttachmentPaths.push_back(Write(std::to_string(i) + name, "%PDF-1.4\n"));
    }
    pane->ShowMailItem(mail);
    QCoreApplication::processEvents();
    CListCtrlHiddenSB* list = pane->attachmentList();
    ASSERT_EQ(list->count(), 12);
    const QRect first = list->visualItemRect(list->item(0));
    int secondRow = -1;
    // Entries of one row share their top, so the first entry lying lower than entry 0 begins the
    // second row. The loop stops there and leaves -1 if the names never wrap.
    for (int i = 1; i < list->count() && secondRow < 0; ++i)
        if (list->visualItemRect(list->item(i)).top() > first.top())
            secondRow = i;
    ASSERT_GE(secondRow, 0) << "the names wrap onto a second row";
    // The bottom of a rectangle is its last pixel, so the limit is the height minus one: a
    // viewport 40 pixels high has pixel rows 0 to 39.
    EXPECT_LE(list->visualItemRect(list->item(secondRow)).bottom(), list->viewport()->height() - 1);
}

TEST_F(ReadingPane, AttachmentsAreListedWithTheIconOfTheFileWritten) {
    const app::FileTypeIcons& icons = frame.icons;
    // The comparisons below need loaded icons. A negative index here would mean that there is
    // nothing to compare, so the test stops.
    ASSERT_GE(icons.attachIconBase(), 0);
    const int pdf = icons.FindExtensionIconIndex(".pdf");
    const int png = icons.FindExtensionIconIndex(".png");
    ASSERT_GE(pdf, 0);
    ASSERT_GE(png, 0);
    const struct {
        std::string name;  // as the mailbox gives it
        const char* file;  // as written
        QByteArray content;
        QString listed;
        // Whether an image covers ".exe" depends on the icons loaded, so that row's expected value
        // falls back to the generic icon when the lookup finds none.
        int icon;
    } cases[] = {
        {"report.PDF", "0report.PDF", "%PDF-1.4\n", "report.PDF", pdf},
        {"photo.png", "1photo.png", "\x89PNG\r\n\x1a\n", "photo.png", png},
        // A name without "." is looked up whole.
        {"pdf", "pdf", "just words", "pdf", pdf},
        // A type no image covers gets the generic one.
        {"data.qqzz", "3data.qqzz", QByteArray(64, '\0'), "data.qqzz", icons.attachIconBase()},
        // The name cannot hide its end; the icon follows the file, whose name says "exe".
        {"invoice\u202Efdp.exe", "4invoicefdp.exe", "MZ", "invoicefdp.exe",
         icons.FindExtensionIconIndex(".exe") >= 0 ? icons.FindExtensionIconIndex(".exe")
                                                   : icons.attachIconBase()},
        // Without an extension, the content tells the type.
        {"scan", "5scan", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", "scan", pdf},
    };
    engine::ItemContentRecord mail = Text("see attached");
    for (const auto& c : cases) {
        mail.arrAttachmentNames.push_back(c.name);
        mail.arrAttachmentPaths.push_back(Write(c.file, c.content));
    }
    pane->ShowMailItem(mail);
    EXPECT_TRUE(Label("attachmentLabel")->isVisible());
    CListCtrlHiddenSB* list = pane->attachmentList();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ASSERT_EQ(list->count(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < list->count(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(list->item(i)->text(), cases[i].listed);
        // The entry keeps its icon index as user data, which lets the test compare the choice
        // itself, since a QIcon only shows that some image was set.
        EXPECT_EQ(list->item(i)->data(Qt::UserRole).toInt(), cases[i].icon);
        EXPECT_FALSE(list->item(i)->icon().isNull());
    }
    // The files are kept in the mail's order, so a row of the list is also the index of its file.
    EXPECT_EQ(pane->attachmentFiles(), mail.arrAttachmentPaths);

    // The next mail without attachments hides the row; clearing forgets the files.
    pane->ClearItem();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(pane->attachmentFiles().empty());
    EXPECT_TRUE(pane->attachmentNames().empty());
    pane->ShowMailItem(Text("none"));
    EXPECT_FALSE(Label("attachmentLabel")->isVisible());
    EXPECT_FALSE(list->isVisible());
}

TEST(AttachmentListName, KeepsNothingThatCouldHideTheNamesEnd) {
    const struct {
        const char* name;
        const char* listed;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"Grüße aus Zürich.docx", "Grüße aus Zürich.docx"},
        {"photo\u202Egnp.exe", "photognp.exe"},
        {"a\u202A\u202B\u202C\u202Db.txt", "ab.txt"},
        {"\u2066x\u2067\u2068\u2069.sh", "x.sh"},
        {"tab\there\r\nnew.txt", "tabherenew.txt"},
        {"c1\u0085\u009b.doc", "c1.doc"},
        {"bad\xff.txt", "bad\uFFFD.txt"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CReadingPaneFormView::AttachmentListName(c.name), QString::fromUtf8(c.listed))
            << c.name;
}

// What a double click on each file does: what was asked, opened and kept.
TEST_F(ReadingPane, OpensOnlyFilesOfTheFolderAndAsksBeforeRiskyOnes) {
    QTemporaryDir elsewhere;
    const fs::path outside = fs::path(elsewhere.path().toStdString());
    const fs::path inner = Write("10inner.pdf", "%PDF-1.4\n");
    // The link's target is an ordinary document inside the folder, so a refusal can only come from
    // the entry being a link. The second link tests the same for a folder on the way to the file.
    fs::create_symlink(inner, folder / "11link.pdf");
    fs::create_directory_symlink(outside, folder / "12away");
    Write(outside / "away.pdf", "%PDF-1.4\n");

    // NotAsked covers two outcomes, a file opened at once and a file refused without a question;
    // the opened column tells them apart.
    enum Answer { NotAsked, Yes, No };
    // The order of the rows matters: the path that climbs out with ".." leads to the outside.pdf
    // written by the row before it, so it is refused although the file exists. That path relies on
    // both temporary folders having the same parent.
    const struct {
        const char* what;
        fs::path file;
        QByteArray content;  // null: the file is not written
        Answer answer;
        bool opened;
    } cases[] = {
        {"a document", folder / "0report.pdf", "%PDF-1.4\n", NotAsked, true},
        {"a picture", folder / "1photo.png", "\x89PNG\r\n\x1a\n", NotAsked, true},
        {"a launcher, yes", folder / "2run.desktop", "[Desktop Entry]\nExec=xterm\n", Yes, true},
        {"a launcher, no", folder / "3run.desktop", "[Desktop Entry]\nExec=xterm\n", No, false},
        {"a script, yes", folder / "4setup.sh", "#!/bin/sh\n", Yes, true},
        {"a script, no", folder / "5setup.sh", "#!/bin/sh\n", No, false},
        {"a program", folder / "6setup.exe", "MZ", No, false},
        {"a page", folder / "7page.html", "<html><script></script></html>", Yes, true},
        {"a script by its content only", folder / "8notes", "#!/bin/sh\nrm -rf ~\n", No, false},
        {"a launcher dressed as text", folder / "9readme.txt", "[Desktop Entry]\nExec=x\n", No,
         false},
        {"a file outside the folder", outside / "outside.pdf", "%PDF-1.4\n", NotAsked, false},
        {"a name that climbs out",
         folder / ".." / outside.filename() / "outside.pdf",
         {},
         NotAsked,
         false},
        {"a symbolic link inside", folder / "11link.pdf", {}, NotAsked, false},
        {"a file under a linked folder", folder / "12away" / "away.pdf", {}, NotAsked, false},
        {"a missing file", folder / "13gone.pdf", {}, NotAsked, false},
        {"a folder", folder, {}, NotAsked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.content.isNull())
            Write(c.file, c.content);
        engine::ItemContentRecord mail = Text("x");
        // The question names the attachment as the list does, not as the file written.
        const std::string own = std::string("own name of ") + c.what;
        mail.arrAttachmentNames = {"shown name", own};
        // The file under test is row 1, and row 0 is a plain document that would open without a
        // question. Using the wrong row would therefore show up as a wrong file or a missing
        // question.
        mail.arrAttachmentPaths = {inner, c.file};
        pane->ClearItem();
        pane->ShowMailItem(mail);
        frame.opened.clear();
        frame.kept.clear();
        // The list of questions grows over the whole loop, so each case compares against the count
        // taken before its own double click.
        const std::size_t askedBefore = frame.messageScript.asked().size();
        // An answer is scripted only where a question is expected, so none is left lying for a
        // later case.
        if (c.answer != NotAsked)
            frame.messageScript.script({c.answer == Yes ? app::kAnswerYes : app::kAnswerNo});
        pane->OnDblclkAttachmentList(1);
        const auto& asked = frame.messageScript.asked();
        // This has to stop the test on a mismatch, because the checks below read the last
        // question.
        ASSERT_EQ(asked.size() - askedBefore, c.answer == NotAsked ? 0u : 1u);
        if (c.answer != NotAsked) {
            // Pressing Enter without reading must not open the file, so "No" is the default
            // answer.
            EXPECT_EQ(asked.back().defaultAnswer, app::kAnswerNo);
            EXPECT_EQ(asked.back().buttons, (QStringList{"Yes", "No"}));
            EXPECT_TRUE(asked.back().text.contains(QString::fromStdString(own)))
                << asked.back().text.toStdString();
            EXPECT_FALSE(asked.back().text.contains(QString::fromStdString(c.file.filename())))
                << asked.back().text.toStdString();
        }
        if (c.opened) {
            ASSERT_EQ(frame.opened.size(), 1u);
            EXPECT_EQ(frame.opened.front(),
                      QUrl::fromLocalFile(QString::fromStdString(c.file.string())));
            // An opened file is also handed to the frame to be kept, and a refused one is not:
            // each of the two lists holds exactly this file or nothing.
            EXPECT_EQ(frame.kept, std::vector<fs::path>{c.file});
        } else {
            EXPECT_TRUE(frame.opened.empty());
            EXPECT_TRUE(frame.kept.empty());
        }
    }
    // Every scripted answer was used up, so no expected question was skipped.
    EXPECT_EQ(frame.messageScript.answersLeft(), 0u);
}

TEST_F(ReadingPane, AnEmbeddedMessageWithoutAFileSaysItCannotBeOpened) {
    engine::ItemContentRecord mail = Text("x");
    mail.arrAttachmentNames = {"Inner mail"};
    // The empty path marks an attachment for which no file was written. Its name is still listed,
    // and a double click on it gives a message instead of doing nothing.
    mail.arrAttachmentPaths = {""};
    pane->ShowMailItem(mail);
    const std::size_t before = frame.messageScript.asked().size();
    pane->OnDblclkAttachmentList(0);
    EXPECT_TRUE(frame.opened.empty());
    EXPECT_TRUE(frame.kept.empty());
    ASSERT_EQ(frame.messageScript.asked().size(), before + 1);
    EXPECT_EQ(frame.messageScript.asked().back().text,
              QStringLiteral("The attached message \"Inner mail\" could not be written as an MSG "
                             "file, so it cannot be opened."));
}

TEST_F(ReadingPane, ADoubleClickOpensTheEntryClickedAndNothingElse) {
    engine::ItemContentRecord mail = Text("x");
    mail.arrAttachmentNames = {"a.pdf", "b.png"};
    mail.arrAttachmentPaths = {Write("0a.pdf", "%PDF-1.4\n"), Write("1b.png", "\x89PNG\r\n")};
    pane->ShowMailItem(mail);
    QListWidget* list = pane->attachmentList();
    // The entries get their places during layout, so pending events are handled before the
    // rectangle to click is read.
    QCoreApplication::processEvents();
    const QRect second = list->visualItemRect(list->item(1));
    // A double click is a click and then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // Exactly one opening is expected from the click and the double click together, so the single
    // click must not open the file.
    ASSERT_EQ(frame.opened.size(), 1u);
    EXPECT_EQ(frame.opened.front().toLocalFile().toStdString(), mail.arrAttachmentPaths[1]);
    // Rows past the files, and after a clearing, open nothing.
    pane->OnDblclkAttachmentList(2);
    pane->OnDblclkAttachmentList(-1);
    pane->ClearItem();
    pane->OnDblclkAttachmentList(0);
    // The record of opened files was not cleared, so an unchanged count covers all three calls:
    // the row past the end, the negative row and the row of an emptied list.
    EXPECT_EQ(frame.opened.size(), 1u);
}

// The question runs while the pane can still change. Row 0 exists in both mails, so checking the
// row again after the answer would not be enough: the answer belongs to the file asked about, and
// neither that file nor the new one may be opened.
TEST_F(ReadingPane, AYesGivenAfterTheMailChangedOpensNothing) {
    engine::ItemContentRecord first = Text("first");
    first.arrAttachmentNames = {"setup.sh"};
    first.arrAttachmentPaths = {Write("0setup.sh", "#!/bin/sh\n")};
    engine::ItemContentRecord next = Text("next");
    next.arrAttachmentNames = {"other.sh"};
    next.arrAttachmentPaths = {Write("1other.sh", "#!/bin/sh\n")};
    pane->ShowMailItem(first);
    frame.messageScript.script({app::kAnswerYes});
    // The callback runs while the question is open and swaps the mail before the scripted "yes" is
    // returned.
    frame.messageScript.whileNextQuestion([&] {
        pane->ClearItem();
        pane->ShowMailItem(next);
    });
    pane->OnDblclkAttachmentList(0);
    EXPECT_TRUE(frame.opened.empty());
    EXPECT_TRUE(frame.kept.empty());
}

// A widget that notes the keys it is given, other than the modifier keys themselves.
class KeyLog final : public QWidget {
  public:
    using QWidget::QWidget;
    std::vector<int> keys;

  protected:
    // QTest sends a press of its own for each modifier, which would add entries to the log. The
    // base class is not called, so the event stays accepted and does not travel on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt)
            keys.push_back(key);
    }
};

TEST_F(ReadingPane, SelectAllAndCopyKeysDoNothingAnywhereInIt) {
    pane->ShowMailItem(Text("words to keep"));
    // A known text on the clipboard makes a copy visible: had the key worked, "before" would be
    // replaced.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QPlainTextEdit* body = pane->textView();
    body->setFocus();
    QTest::keyClick(body, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(body->textCursor().hasSelection());
    // The selection is made by a direct call because the key cannot make one. Without it Ctrl+C
    // would have nothing to copy and the clipboard check would prove nothing.
    body->selectAll();
    QTest::keyClick(body, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // Controls added later, and controls inside them, are filtered too.
    auto* later = new QWidget(pane.get());
    // The logger is a grandchild of the pane created after the mail was shown, so a filter
    // installed once on the controls of that moment would miss it.
    auto* log = new KeyLog(later);
    // The digits are swallowed only from the keypad: Ctrl with keypad 1 or 3 is stopped, while
    // Ctrl with the main 1 or keypad 2 passes. Adding Shift to Ctrl+A does not let it through, and
    // A or C without Ctrl is left alone.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool passes;
    } keys[] = {
        {Qt::Key_A, Qt::ControlModifier, false},
        {Qt::Key_C, Qt::ControlModifier, false},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, false},
        {Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, false},
        {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_1, Qt::ControlModifier, true},
        {Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier, true},
        {Qt::Key_A, Qt::NoModifier, true},
        {Qt::Key_C, Qt::AltModifier, true},
    };
    for (const auto& k : keys) {
        log->keys.clear();
        QTest::keyClick(log, k.key, k.modifiers);
        // A key that passes is logged once and a swallowed one not at all; the log is emptied
        // before each row.
        EXPECT_EQ(log->keys.size(), k.passes ? 1u : 0u) << k.key << " " << k.modifiers;
    }

    // Paste passes where a field takes it.
    auto* field = new QLineEdit(later);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "pasted");
    // The field now holds "pasted", so a working Ctrl+A would leave a selection to find.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(field->hasSelectedText());
}

// Qt tries shortcuts before it delivers a key press, so swallowing the press alone would not keep
// this action from running.
TEST_F(ReadingPane, NoShortcutOfTheWindowActsOnTheSwallowedKeys) {
    auto* copy = new QAction(pane.get());
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // With this context the action applies while focus is in the pane or in one of its children,
    // which includes the text view that gets the key.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    pane->addAction(copy);
    int triggered = 0;
    QObject::connect(copy, &QAction::triggered, [&] { ++triggered; });
    pane->activateWindow();
    // Shortcuts act in the active window only. Without this wait the count could stay at 0 for the
    // wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    pane->ShowMailItem(Text("words"));
    pane->textView()->setFocus();
    QTest::keyClick(pane->textView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(triggered, 0);
}

// The casts give the list one element type, since the four controls are of different classes.
TEST_F(ReadingPane, TheBodyViewsAndAddressesHaveNoContextMenu) {
    for (QWidget* view :
         {static_cast<QWidget*>(pane->textView()), static_cast<QWidget*>(pane->htmlView()),
          static_cast<QWidget*>(Field("toText")), static_cast<QWidget*>(Field("ccText"))})
        EXPECT_EQ(view->contextMenuPolicy(), Qt::NoContextMenu) << view->objectName().toStdString();
}

TEST_F(ReadingPane, ClearingEmptiesEverythingItShows) {
    engine::ItemContentRecord mail = Text("body text");
    mail.strSubject = "Subject";
    mail.strFrom = "Ann";
    mail.strTo = "Bob";
    mail.strCc = "Carol";
    mail.arrAttachmentNames = {"a.pdf"};
    mail.arrAttachmentPaths = {Write("0a.pdf", "%PDF-1.4\n")};
    pane->ShowMailItem(mail);
    // The frame's reset clears through the window's own call.
    static_cast<app::IFrameView&>(*pane).ClearItems();
    EXPECT_TRUE(Label("subjectText")->text().isEmpty());
    EXPECT_TRUE(Label("fromText")->text().isEmpty());
    EXPECT_TRUE(Field("toText")->text().isEmpty());
    EXPECT_TRUE(Field("ccText")->text().isEmpty());
    // The text view is hidden as well as emptied, so the pane does not wait for the next mail to
    // leave the plain-text layout.
    EXPECT_FALSE(pane->textView()->isVisible());
    EXPECT_TRUE(pane->textView()->toPlainText().isEmpty());
    EXPECT_TRUE(pane->htmlView()->toPlainText().isEmpty());
    EXPECT_EQ(pane->attachmentList()->count(), 0);
    EXPECT_TRUE(pane->attachmentFiles().empty());
    // Clearing deletes no file: the frame lets the mail's files go.
    EXPECT_TRUE(fs::exists(mail.arrAttachmentPaths[0]));
}

// The pane is built here and not by the fixture, because the fixture has already shown its own and
// the first showing is what is tested.
TEST(ReadingPaneWindow, TheFirstShowingMakesItTheFramesReadingPaneAndClearsIt) {
    testing::FakeViewFrame frame;
    CReadingPaneFormView pane(frame);
    pane.ShowMailItem(Text("shown before"));
    // Giving the pane a mail does not register it with the frame; that happens when it is shown.
    EXPECT_EQ(frame.recovery.m_hReadingPane, nullptr);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_EQ(frame.recovery.m_hReadingPane, &pane);
    EXPECT_TRUE(pane.textView()->toPlainText().isEmpty());
    // Only the first showing does so.
    pane.ShowMailItem(Text("shown after"));
    pane.hide();
    pane.show();
    // Hiding and showing again keeps the mail, so switching views in the frame does not empty the
    // pane.
    EXPECT_EQ(pane.textView()->toPlainText(), "shown after");
}

TEST(ReadingPaneWindow, IsTheFramesWindowTwo) {
    auto& registry = app::CFrameWindowRegistry::instance();
    registry.Clear();
    RegisterFrameWindows();
    testing::FakeViewFrame frame;
    // Make returns a plain pointer that the test owns and deletes. The frame is declared earlier
    // and so outlives the window made for it.
    std::unique_ptr<app::IFrameView> made(registry.Make(app::kReadingPaneWindow, frame));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CReadingPaneFormView*>(made.get()), nullptr);
    // The window must also be reachable as an item display from its plain widget.
    EXPECT_NE(app::ItemShowOf(made->Widget()), nullptr);
    // The registry and the splitter factory belong to the whole process, so both are reset for the
    // tests that follow.
    registry.Clear();
    app::SetFrameSplitterFactory(nullptr);
}

// The mode counts only while hiding is on: 0 names the horizontal bar, 1 the vertical one, 2
// neither and 3 both. With hiding off, modes 0 and 3 alike leave both bars as needed.
TEST(ListCtrlHiddenSB, HidesTheBarsItsModeNames) {
    const struct {
        bool hide;
        int mode;
        Qt::ScrollBarPolicy horizontal;
        Qt::ScrollBarPolicy vertical;
    } cases[] = {
        {false, 3, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded},
        {true, 0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded},
        {true, 1, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff},
        {true, 2, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded},
        {true, 3, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
        {false, 0, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded},
    };
    // One list takes all the rows, so each call must also bring back what the last one hid: after
    // mode 1 has turned the vertical bar off, mode 2 has to restore it.
    CListCtrlHiddenSB list;
    EXPECT_FALSE(list.hidesScrollBars());
    // A new list starts with mode 3 but with hiding off, so its bars are not hidden until the
    // switch is set.
    EXPECT_EQ(list.hideMode(), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hide << " " << c.mode);
        list.SetHideScrollBars(c.hide, c.mode);
        EXPECT_EQ(list.horizontalScrollBarPolicy(), c.horizontal);
        EXPECT_EQ(list.verticalScrollBarPolicy(), c.vertical);
    }
}

}  // namespace
}  // namespace velmarq::ui
