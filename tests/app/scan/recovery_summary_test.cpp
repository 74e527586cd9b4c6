// The summary at the end of a repair: its hint only after a normal scan; OK, Enter and Escape end
// it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/common/res_text.h"
#include "app/scan/recovery_summary_dlg.h"
#include "tests/support/modal_driver.h"

namespace velmarq::app {
namespace {

// Items the load could not read are counted beside the completion, so that "completed" never
// stands alone over a loss.
TEST(RecoverySummary, ItemsThatCouldNotBeReadAreCounted) {
    // With nothing lost the text has no second line at all, rather than a count of 0.
    const struct {
        std::uint64_t notRead;
        const char* text;
    } cases[] = {{0, "Scanning of selected PST file completed."},
                 {3, "Scanning of selected PST file completed.\nItems that could not be read: 3"}};
    for (const auto& c : cases) {
        CRecoverySummaryDlg dialog(false, false, c.notRead);
        // The label is found by its object name, so renaming it in the dialog means changing it in
        // these tests too.
        EXPECT_EQ(dialog.findChild<QLabel*>("completedText")->text(), c.text);
    }
}

TEST(RecoverySummary, TheHintShowsOnlyAfterANormalScan) {
    const struct {
        bool advanceScan;
        bool hint;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advanceScan);
        CRecoverySummaryDlg dialog(c.advanceScan);
        // A child of a window not yet shown is never visible, so isVisible() below needs this.
        dialog.show();
        EXPECT_EQ(dialog.hintShown(), c.hint);
        // Checks the label itself as well, so that hintShown() cannot disagree with what the user
        // sees.
        EXPECT_EQ(dialog.findChild<QLabel*>("advanceScanHint")->isVisible(), c.hint);
        EXPECT_EQ(dialog.findChild<QLabel*>("completedText")->text(),
                  "Scanning of selected PST file completed.");
        EXPECT_EQ(dialog.okButton()->text(), "OK");
        EXPECT_EQ(dialog.windowTitle(), "Corvane Kestrel Outlook PST Repair");
    }
}

TEST(RecoverySummary, AStoppedLoadIsSaidToBeStoppedWithItsFoldersPartial) {
    // Both modes are tried because a stop also hides the hint after a normal scan, where it would
    // otherwise show.
    for (const bool advanceScan : {false, true}) {
        SCOPED_TRACE(advanceScan);
        CRecoverySummaryDlg dialog(advanceScan, /*stopped=*/true);
        dialog.show();
        const QString text = dialog.findChild<QLabel*>("completedText")->text();
        EXPECT_EQ(text, ResText(20055));
        // The words are checked besides the resource text, so that rewording the resource cannot
        // turn a stopped load into a completed one.
        EXPECT_FALSE(text.contains(QStringLiteral("completed")));
        EXPECT_TRUE(text.contains(QStringLiteral("stopped")));
        EXPECT_TRUE(text.contains(QStringLiteral("partial")));
        EXPECT_FALSE(dialog.hintShown());
    }
}

TEST(RecoverySummary, HasNoWindowMenuCloseBoxOrHelpButton) {
    CRecoverySummaryDlg dialog(false);
    // Qt gives a plain dialog a system menu and a close button by default, so these checks hold
    // only while the dialog sets its own flags.
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
}

// Enter and Escape answer it as its OK does, wherever the focus is.
TEST(RecoverySummary, EnterAndEscapeAnswerOk) {
    // Key_Return is the main Enter key and Key_Enter the one on the keypad; Qt reports them as
    // different keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        CRecoverySummaryDlg dialog(false);
        bool answered = false;
        // Has to be set up before exec(), which does not return until the dialog is closed.
        testing::WhenModalShows([&](QWidget*) {
            // Takes the focus away from OK, so that the key cannot work merely because the button
            // holds it.
            dialog.findChild<QLabel*>("completedText")->setFocus();
            QTest::keyClick(&dialog, key);
            answered = !dialog.isVisible();
            // If the key did nothing, the click on OK still ends exec(), so the test fails below
            // instead of hanging.
            if (!answered)
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_TRUE(answered) << key;
    }
}

}  // namespace
}  // namespace velmarq::app
