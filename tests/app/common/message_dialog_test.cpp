// The message dialog answers as the user acted, shows the buttons and picture it was asked for,
// and shows its whole text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/start_stop_dlg.h"
#include "tests/support/modal_driver.h"

namespace velmarq::app {
namespace {

// Works the message dialog as a user would and compares its answer, buttons, picture and layout
// with what was asked for. Asking blocks until the dialog ends, so a test first registers a
// callback with WhenModalShows and then calls ask. The callback runs while the dialog is up,
// checks it and carries out an Act through Perform; that ends the dialog, and the waiting call
// returns the answer to compare. The picture and layout tests need no answer, so they show a
// CStartStopDlg directly.
enum class Act { ClickFirst, ClickSecond, Enter, EnterOnSecond, Escape, CloseBox };

// One way of asking, one act of the user, and the answer and captions expected from them. The
// captions are in the order of the dialog's buttons().
struct AnswerCase {
    bool okOnly;
    bool yesNo;
    Act act;
    int answer;
    QStringList buttons;
};

// The buttons are taken from the two ends of the list. With a single OK both ends are the same
// button, so ClickSecond makes a difference only for dialogs with two.
void Perform(CStartStopDlg* dialog, Act act) {
    const QList<QPushButton*>& buttons = dialog->buttons();
    switch (act) {
        case Act::ClickFirst:
            QTest::mouseClick(buttons.front(), Qt::LeftButton);
            break;
        case Act::ClickSecond:
            QTest::mouseClick(buttons.back(), Qt::LeftButton);
            break;
        case Act::Enter:
            QTest::keyClick(dialog, Qt::Key_Return);
            break;
        case Act::EnterOnSecond:
            // Enter presses button 1 even when the focus is on the other one.
            buttons.back()->setFocus();
            QTest::keyClick(buttons.back(), Qt::Key_Return);
            break;
        case Act::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Act::CloseBox:
            // Closes the window without pressing a button or sending a key, so the answer must
            // come from how the dialog treats being closed.
            dialog->close();
            break;
    }
}

// Must be called while the dialog is on screen, since it also expects the buttons to be visible.
// Auto-default has to be off because a focused auto-default button takes Enter for itself, which
// would break the rule that Enter goes to the dialog's chosen button.
QStringList Captions(const CStartStopDlg& dialog) {
    QStringList captions;
    for (const QPushButton* button : dialog.buttons()) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(button->autoDefault());
        captions.append(button->text());
    }
    return captions;
}

TEST(MessageDialog, AnswersAsTheUserActed) {
    const QStringList ok{"OK"};
    const QStringList yesNo{"Yes", "No"};
    const QStringList okCancel{"OK", "Cancel"};
    // A lone OK gives kAnswerNone whatever the act, and okOnly wins when yesNo is set too, as the
    // fifth row shows. OK and Cancel give the same answers as Yes and No; Escape and the close box
    // count as the second button.
    const AnswerCase cases[] = {
        {true, false, Act::ClickFirst, kAnswerNone, ok},
        {true, false, Act::Enter, kAnswerNone, ok},
        {true, false, Act::Escape, kAnswerNone, ok},
        {true, false, Act::CloseBox, kAnswerNone, ok},
        {true, true, Act::Escape, kAnswerNone, ok},
        {false, true, Act::ClickFirst, kAnswerYes, yesNo},
        {false, true, Act::Enter, kAnswerYes, yesNo},
        {false, true, Act::EnterOnSecond, kAnswerYes, yesNo},
        {false, true, Act::ClickSecond, kAnswerNo, yesNo},
        {false, true, Act::Escape, kAnswerNo, yesNo},
        {false, true, Act::CloseBox, kAnswerNo, yesNo},
        {false, false, Act::ClickFirst, kAnswerYes, okCancel},
        {false, false, Act::Enter, kAnswerYes, okCancel},
        {false, false, Act::ClickSecond, kAnswerNo, okCancel},
        {false, false, Act::Escape, kAnswerNo, okCancel},
        {false, false, Act::CloseBox, kAnswerNo, okCancel},
    };
    MessageDialogService messages;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "okOnly " << c.okOnly << " yesNo " << c.yesNo
                                          << " act " << static_cast<int>(c.act));
        QStringList shown;
        testing::WhenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<CStartStopDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Corvane Kestrel Outlook PST Repair");
            // Read before Perform, which ends the dialog and hides the buttons.
            shown = Captions(*dialog);
            Perform(dialog, c.act);
        });
        EXPECT_EQ(messages.ask("Do you want to stop the current process?", kMessageQuestion,
                               c.okOnly, c.yesNo),
                  c.answer);
        EXPECT_EQ(shown, c.buttons);
        // The same service is used for the whole table, so a question still counted after its
        // answer would show up here.
        EXPECT_EQ(messages.openQuestionCount(), 0);
    }
}

// The counterpart of the Enter rows above: with kAnswerNo as the default, Enter gives No where it
// gave Yes before. Clicks and Escape keep their meaning, so a click on the first button is still
// Yes.
TEST(MessageDialog, AQuestionAskedWithNoAsItsDefaultTakesEnterAsNo) {
    const struct {
        Act act;
        int answer;
    } cases[] = {
        {Act::Enter, kAnswerNo},
        {Act::ClickFirst, kAnswerYes},
        {Act::ClickSecond, kAnswerNo},
        {Act::Escape, kAnswerNo},
    };
    MessageDialogService messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.act));
        testing::WhenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<CStartStopDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Two buttons are required first, so that front() and back() below are different ones.
            ASSERT_EQ(dialog->buttons().size(), 2);
            EXPECT_FALSE(dialog->buttons().front()->isDefault());
            EXPECT_TRUE(dialog->buttons().back()->isDefault());
            // Default mark and focus must agree on the second button, so that Enter leads to the
            // same answer by either route.
            EXPECT_EQ(dialog->focusWidget(), dialog->buttons().back());
            Perform(dialog, c.act);
        });
        EXPECT_EQ(
            messages.ask("Open \"run.sh\"?", kMessageQuestion, false, true, kNoTiedJob, kAnswerNo),
            c.answer);
    }
    // Asked through the function for when there is no frame, the same.
    testing::WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<CStartStopDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->buttons().back()->isDefault());
        Perform(dialog, Act::Enter);
    });
    EXPECT_EQ(ShowMessageDialog("Open?", kMessageQuestion, false, true, nullptr, kAnswerNo),
              kAnswerNo);
}

TEST(MessageDialog, ShowsThePictureOfItsKindOnly) {
    // Kinds 1 to 4 have a picture; 0, 5 and -1 lie just outside that range or below zero and must
    // give number 0 and no picture. Kind 3, for example, gives 238, so a picture label is
    // expected.
    const struct {
        int kind;
        int bitmap;
    } cases[] = {{0, 0}, {1, 230}, {2, 225}, {3, 238}, {4, 235}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(MessageBitmapNumber(c.kind), c.bitmap);
        CStartStopDlg dialog("Not a valid PST file.", c.kind, true, false);
        dialog.show();
        // The label exists only when there is a picture to show, so a null pointer is the expected
        // result for kinds without one.
        const auto* picture = dialog.findChild<QLabel*>("messagePicture");
        EXPECT_EQ(picture != nullptr, c.bitmap != 0);
        if (picture) {
            EXPECT_TRUE(picture->isVisible());
            EXPECT_FALSE(picture->pixmap().isNull());
        }
        EXPECT_EQ(dialog.findChild<QLabel*>("messageText")->text(), "Not a valid PST file.");
    }
}

TEST(MessageDialog, TheSingleOkStandsInTheMiddle) {
    CStartStopDlg dialog("Error in opening file.", kMessageInformation, true, false);
    dialog.show();
    ASSERT_EQ(dialog.buttons().size(), 1);
    const int middle = dialog.buttons().front()->geometry().center().x();
    // Two pixels of play allow for the rounding of centres when widths are odd or even.
    EXPECT_NEAR(middle, dialog.rect().center().x(), 2);
}

TEST(MessageDialog, ALongTextMakesItTallerAndIsShownWhole) {
    // Three lines, one of them blank, and four long paths make seven lines even before wrapping,
    // more than the messages in the other tests.
    QString text =
        "Do you want to stop the current process?\n\nThis process cannot be resumed "
        "from current state and has to be restarted.";
    for (int i = 0; i < 4; ++i)
        text += "\nC:/Users/someone/Documents/Outlook Files/a rather long mailbox name.pst";
    CStartStopDlg dialog(text, kMessageWarning, false, true);
    dialog.show();
    const auto* label = dialog.findChild<QLabel*>("messageText");
    // The height the text needs at the width the label really got; if the dialog did not grow with
    // its text, the label would fall short of it.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(dialog.width(), 420);
}

}  // namespace
}  // namespace velmarq::app
