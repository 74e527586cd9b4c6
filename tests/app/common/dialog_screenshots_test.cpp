// Pictures of the dialogs as a user sees them, written into the build folder to be looked at;
// each is checked for a text cut short.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <cerrno>

#include "app/common/message_pictures.h"
#include "app/common/start_stop_dlg.h"
#include "app/scan/detect_file_dlg.h"
#include "app/scan/recovery_summary_dlg.h"

namespace velmarq::app {
namespace {

// Every label and button of the dialog shows its whole text.
void ExpectNothingClipped(const QDialog& dialog) {
    // The search goes through nested children too. Hidden or empty labels are passed over, since
    // they have no text that could be cut.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        // The height the text needs when wrapped at the label's present width; a smaller label
        // would lose its last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // geometry() is in the coordinates of the parent, so this comparison holds for labels that
        // sit directly on the dialog. One inside a nested container would need its position mapped
        // first.
        EXPECT_TRUE(dialog.rect().contains(label->geometry()));
    }
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_TRUE(dialog.rect().contains(button->geometry()));
    }
}

// Shows the dialog and lets waiting events run before anything is measured, because the layout
// gives the parts their final sizes only then. The picture goes to the screenshot folder under the
// given name, so two calls with one name would overwrite each other: "message_error_ok" becomes
// message_error_ok.png.
void Save(QDialog& dialog, const char* name) {
    dialog.show();
    QApplication::processEvents();
    ExpectNothingClipped(dialog);
    const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
    // Also succeeds when the folder is already there. ASSERT returns from this function only, so
    // the test that called it goes on.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(dialog.grab().save(folder + "/" + name + ".png"));
    dialog.hide();
}

TEST(DialogScreenshots, MessagesOfEachKind) {
    // With both flags false the dialog has OK and Cancel, as in the question_ok_cancel row. The
    // names become file names and have to stay different.
    const struct {
        const char* name;
        const char* text;
        int kind;
        bool okOnly;
        bool yesNo;
    } cases[] = {
        {"message_information_ok", "Error in opening file.", kMessageInformation, true, false},
        {"message_question_yes_no",
         "Do you want to stop the current process?\n\nThis process cannot be resumed from current "
         "state and has to be restarted.",
         kMessageQuestion, false, true},
        {"message_question_ok_cancel", "Do you want to stop the current process?", kMessageQuestion,
         false, false},
        {"message_warning_ok", "The file is damaged; some items may be missing.", kMessageWarning,
         true, false},
        {"message_error_ok", "Not a valid PST file.", kMessageError, true, false},
        {"message_warning_long_text",
         "The file could not be read:\n/home/someone/Documents/Outlook Files/archive of the "
         "years 2009 to 2014 with a long name.pst\n\nCheck that the disk is connected and that "
         "you may read the file, then select it again. Nothing of the file has been changed.",
         kMessageWarning, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStartStopDlg dialog(c.text, c.kind, c.okOnly, c.yesNo);
        Save(dialog, c.name);
    }
}

TEST(DialogScreenshots, SummaryAfterANormalScan) {
    CRecoverySummaryDlg dialog(false);
    Save(dialog, "recovery_summary_normal_scan");
}

TEST(DialogScreenshots, SummaryAfterAStoppedLoad) {
    CRecoverySummaryDlg dialog(false, /*stopped=*/true);
    Save(dialog, "recovery_summary_stopped_load");
}

// The text is made from the error number itself, so the picture needs no file that really refuses
// to be read.
TEST(DialogScreenshots, AFileThatMayNotBeRead) {
    CStartStopDlg dialog(OpenFailureText(EACCES), kMessageError, true, false);
    Save(dialog, "message_unreadable_file");
}

}  // namespace
}  // namespace velmarq::app
