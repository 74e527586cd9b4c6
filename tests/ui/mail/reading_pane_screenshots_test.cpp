// Pictures of the reading pane to be looked at: a plain-text mail with Cc and three attachments,
// and an HTML mail. Run on an X server (VELMARQ_TEST_PLATFORM=xcb under xvfb-run) they are taken
// from the screen; offscreen, from the window.
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "app/common/file_type_icons.h"
#include "app/filing/recovery_state.h"
#include "app/shell/frame_splitter.h"
#include "app/shell/main_frame.h"
#include "app/shell/velmarq_app.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fake_view_frame.h"
#include "tests/support/window_shot.h"
#include "ui/frame_windows.h"
#include "ui/mail/reading_pane_form_view.h"

namespace velmarq::ui {
namespace {

// The folder macro must expand to a string literal, because QStringLiteral builds its data at
// compile time.
void Shoot(QWidget& window, const QString& name) {
    testing::ShootWindowInto(QStringLiteral(VELMARQ_SCREENSHOT_DIR), window, name);
}

// One pane shows both mails in turn, so the second picture would also show anything left over from
// the first. The checks here cover the set-up, while the look of the pane is judged from the
// pictures.
TEST(ReadingPaneScreenshots, PlainTextWithCcAndAttachmentsThenHtml) {
    QTemporaryDir temp;
    testing::FakeViewFrame frame;
    // The attachments below are written into this same folder, which the frame state names as the
    // temporary one.
    frame.recovery.m_szTempFolder = temp.path().toStdString();
    // The icons are loaded before the first mail because the attachment entries get theirs while
    // the mail is being shown.
    frame.icons.LoadFileTypeIcons(app::CollectFileTypeIconSources(QMimeDatabase()));
    CReadingPaneFormView pane(frame);
    pane.setGeometry(40, 40, 760, 460);
    // The pane has to be on screen before it gets a mail: its first showing clears it, so a mail
    // given earlier would be lost from the picture.
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    engine::ItemContentRecord mail;
    mail.strSubject = "Quarterly figures <draft> & notes";
    mail.strFrom = "Zoë Ødegård <zoe@example.com>";
    mail.strTo = "Bob Stone <bob@example.com>; Carol King <carol@example.com>";
    mail.strCc = "Dan Lee <dan@example.com>";
    // The tags around "not bold" should be readable in the picture, since this body is plain text.
    mail.strText =
        "Hello Bob,\n\nthe figures for the quarter are attached, with the chart and the "
        "notes.\nGrüße aus Zürich — Привет — 日本語\n\n<b>not bold</b>\n\nZoë";
    // Each row pairs the name shown with the name on disk. The third name holds a right-to-left
    // override: drawn as it stands, "notes" followed by the reversed "txt.exe" would look like
    // "notesexe.txt".
    const struct {
        const char* name;
        const char* file;
        QByteArray content;
    } attachments[] = {
        {"figures.pdf", "0figures.pdf", "%PDF-1.4\n"},
        {"chart.png", "1chart.png", "\x89PNG\r\n\x1a\n"},
        {"notes\u202Etxt.exe", "2notestxt.exe", "MZ"},
    };
    // Names and paths are matched by index, so both are appended in the same pass. Each QFile
    // closes at the end of its pass, which puts the content on disk before the mail is shown.
    for (const auto& a : attachments) {
        const QString path = temp.filePath(QLatin1String(a.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(a.content);
        mail.arrAttachmentNames.push_back(a.name);
        mail.arrAttachmentPaths.push_back(path.toStdString());
    }
    pane.ClearItem();
    pane.ShowMailItem(mail);
    Shoot(pane, QStringLiteral("reading_pane_text.png"));

    engine::ItemContentRecord html;
    html.strSubject = "Newsletter";
    html.strFrom = "News <news@example.com>";
    html.strTo = "Ann Lee";
    // The image address points at the local machine, so the picture depends on no outside host.
    html.strHtml =
        "<html><body><h2>This week</h2><p>Some <b>bold</b> and <i>italic</i> words, and a "
        "<a href='https://example.com/'>link</a>.</p><img src='http://127.0.0.1:9/x.png'>"
        "</body></html>";
    // The record carries the HTML both as a string and as bytes, and the two are kept equal.
    html.strHtmlBytes.assign(html.strHtml.begin(), html.strHtml.end());
    pane.ClearItem();
    pane.ShowMailItem(html);
    Shoot(pane, QStringLiteral("reading_pane_html.png"));
}

// In the real frame the mail view shows the pane, which then receives the frame's mails, and the
// frame's clearing empties it.
// Hebrew beside Latin names: each name reads in its own direction, the list keeps its order and
// every field stays at the left, under its label.
TEST(ReadingPaneScreenshots, RightToLeftNamesAndSubject) {
    testing::FakeViewFrame frame;
    CReadingPaneFormView pane(frame);
    pane.setGeometry(40, 40, 760, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    engine::ItemContentRecord mail;
    // Text of both directions in one line shows whether the Latin part in brackets lands in the
    // right place.
    mail.strSubject =
        "\u05e4\u05d2\u05d9\u05e9\u05d4 \u05d1\u05d9\u05d5\u05dd \u05e9\u05e0\u05d9 (Montag)";
    mail.strFrom = "\u05d3\u05d5\u05d3 \u05db\u05d4\u05df <david@example.co.il>";
    // To starts with a Hebrew name and Cc with a Latin one, so the picture shows whether the first
    // letter of a field changes its alignment or the order of its names.
    mail.strTo = "\u05d3\u05d5\u05d3 \u05db\u05d4\u05df; J\u00fcrgen M\u00fcller";
    mail.strCc = "Ann Lee; \u05e9\u05e8\u05d4 \u05dc\u05d5\u05d9";
    mail.strText = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd.\nHello.";
    pane.ShowMailItem(mail);
    Shoot(pane, QStringLiteral("reading_pane_right_to_left.png"));
}

TEST(ReadingPaneScreenshots, InTheFrame) {
    // The registry is one object for the whole process, so entries left by another test are
    // dropped before the windows are registered. Registration comes before Create so that the
    // frame can find the pane.
    app::CFrameWindowRegistry::instance().Clear();
    RegisterFrameWindows();
    QTemporaryDir temp;
    // Declared outside the inner block, the message service and the temporary folder outlive the
    // frame that uses them.
    testing::TimedMessageService messages;
    {
        app::CMainFrame frame(*app::CVelmarqApp::instance(),
                              testing::StandaloneFrameOptions(messages, temp));
        ASSERT_TRUE(frame.Create());
        frame.setGeometry(20, 20, 1000, 640);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.SwitchView(1);
        QCoreApplication::processEvents();
        auto* pane =
            dynamic_cast<CReadingPaneFormView*>(frame.frameWindow(app::kReadingPaneWindow));
        ASSERT_NE(pane, nullptr);
        // The first showing both registers the pane with the frame and clears it, so the test
        // waits for it before checking the handle and giving the pane a mail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }));
        EXPECT_EQ(frame.state().m_hReadingPane, pane);
        engine::ItemContentRecord mail;
        mail.strSubject = "Team meeting moved to Thursday";
        mail.strFrom = "Ann Lee <ann@example.com>";
        mail.strTo = "Bob Stone";
        mail.strText = "Hi all,\n\nthe meeting is now on Thursday at ten.\n\nAnn";
        pane->ShowMailItem(mail);
        Shoot(frame, QStringLiteral("reading_pane_frame.png"));
        // The mail was put into the pane directly, so an empty text view afterwards shows that the
        // frame's clearing reaches this same pane.
        frame.ClearReadingPane();
        EXPECT_TRUE(pane->textView()->toPlainText().isEmpty());
    }
    // The frame is gone by now, so the process-wide registry and splitter factory can be emptied
    // for the tests that follow.
    app::CFrameWindowRegistry::instance().Clear();
    app::SetFrameSplitterFactory(nullptr);
}

}  // namespace
}  // namespace velmarq::ui
