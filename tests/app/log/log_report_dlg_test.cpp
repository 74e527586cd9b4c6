// The log window: its table, saving a log (names, the replace question, targets that cannot be
// written, a longer old file), clearing, its keys, the command that opens it, and a picture.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

#include "app/common/message_pictures.h"
#include "app/common/start_stop_dlg.h"
#include "app/log/log_report_dlg.h"
#include "app/log/log_rows_model.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::testing {
namespace {

using app::CLogReportDlg;
using app::kAnswerNo;
using app::kAnswerYes;
using app::LogRows;

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns nothing because the fatal assertions need a void function. They leave only this helper,
// so the calling test goes on after a failure.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A log as a short repair leaves it.
LogRows SampleLog() {
    // The tests address these rows by index: the source path is row 1 and "Quarterly figures" is
    // row 6. An entry added above them shifts those numbers.
    LogRows rows;
    app::AddLogSummary(rows, QStringLiteral("/home/ann/Mail/archive 2019.pst"),
                       QStringLiteral("1.50 MB"),
                       QStringLiteral("Tuesday, March 14, 1995, 12:41:29"), 0);
    app::AddLogFolderEntry(rows, "Top of Personal Folders");
    app::AddLogFolderEntry(rows, "Inbox");
    // The 2 is the attachment count, and the 1 is the kind that the table shows as "Message (Mail
    // item)".
    app::AddLogItemEntry(rows, QStringLiteral("Quarterly figures"), 2, 1);
    app::AddLogItemEntry(rows, QStringLiteral("Lunch on Friday?"), 0, 1);
    app::AddLogFolderEntry(rows, "Calendar");
    app::AddLogItemEntry(rows, QStringLiteral("Team meeting"), 0, 8);
    app::AddLogFolderEntry(rows, "Contacts");
    app::AddLogItemEntry(rows, QStringLiteral("J\u00F6rg M\u00FCller"), 0, 9);
    app::AddLogSummary(rows, {}, {}, QStringLiteral("Tuesday, March 14, 1995, 12:42:03"), 9);
    return rows;
}

class LogReportDlgTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The dialog over `rows`, whose chooser hands out the scripted names, then cancels.
    std::unique_ptr<CLogReportDlg> Make() {
        // The dialog works on the fixture's own rows and count, which is how a test sees them
        // cleared. It also uses the message service passed here, so a test that replaces the
        // service does so before calling this.
        auto dialog = std::make_unique<CLogReportDlg>(rows, repairedCount, *messages);
        dialog->SetSaveFileChooser([this](QWidget*, const QString& filter) {
            // Noted on every call, cancelled ones included, so the size of the list is the number
            // of times the chooser was opened.
            filters.push_back(filter);
            // An empty name stands for a cancelled chooser. It also ends the asking again that
            // follows an error, once the scripted names are used up.
            if (names.empty())
                return QString();
            QString next = names.front();
            names.pop_front();
            return next;
        });
        return dialog;
    }

    QString InFolder(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // The texts shown, in order.
    std::vector<QString> Shown() const {
        std::vector<QString> texts;
        for (const auto& asked : messages->asked())
            texts.push_back(asked.text);
        return texts;
    }

    QTemporaryDir folder;
    LogRows rows = SampleLog();
    int repairedCount = 9;
    // Held by pointer so that a loop over several cases can start each one with a fresh service
    // and no earlier messages.
    std::unique_ptr<ScriptedMessageService> messages = std::make_unique<ScriptedMessageService>();
    std::deque<QString> names;
    std::vector<QString> filters;
};

TEST_F(LogReportDlgTest, TheTableShowsEveryRowInFourColumns) {
    auto dialog = Make();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Corvane Kestrel Outlook PST Repair"));
    QTableView* list = dialog->list();
    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), static_cast<int>(rows.size()));
    ASSERT_EQ(model->columnCount(), 4);
    const char* headers[] = {"Item Type", "Attachment(s)", "Description", "Status"};
    const int widths[] = {150, 90, 160, 80};
    // Header texts and opening widths are checked column by column, so the two arrays must keep
    // the order of the columns.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(),
                  QString::fromLatin1(headers[column]));
        EXPECT_EQ(list->horizontalHeader()->sectionSize(column), widths[column]);
    }
    EXPECT_EQ(model->index(6, 0).data().toString(), QStringLiteral("Message (Mail item)"));
    EXPECT_EQ(model->index(6, 1).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model->index(6, 2).data().toString(), QStringLiteral("Quarterly figures"));
    EXPECT_EQ(model->index(6, 3).data().toString(), QStringLiteral("Repaired"));
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->clearButton()->isEnabled());
}

TEST_F(LogReportDlgTest, SavedUnderTheChosenNameWithTheTxtRule) {
    // A name without an extension gets .txt, one that ends in .TXT is kept as typed, and another
    // extension is added to and not replaced: report.log becomes report.log.txt.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"plain", "plain.txt"},
        {"upper.TXT", "upper.TXT"},
        {"report.log", "report.log.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        messages = std::make_unique<ScriptedMessageService>();
        names = {InFolder(c.chosen)};
        auto dialog = Make();
        dialog->saveButton()->click();
        EXPECT_EQ(ReadAll(InFolder(c.written)), app::LogReportText(rows));
        // Where the written name differs, nothing may exist under the chosen one. For upper.TXT
        // both names are equal, so the second half is false and the check passes.
        EXPECT_FALSE(QFile::exists(InFolder(c.chosen)) && QString(c.chosen) != c.written);
        // One message only: the targets are new, so no replace question comes before the
        // confirmation.
        ASSERT_EQ(messages->asked().size(), 1u);
        EXPECT_EQ(messages->asked()[0].text,
                  "Log Report has been saved: " + InFolder(c.written) + ".");
        EXPECT_EQ(messages->asked()[0].iconKind, app::kMessageInformation);
        EXPECT_TRUE(messages->asked()[0].okOnly);
        // Saved at the first name: the chooser was not asked again.
        EXPECT_TRUE(names.empty());
    }
    EXPECT_EQ(filters.front(), QStringLiteral("Log File (*.TXT)"));
}

TEST_F(LogReportDlgTest, ReplacingALongerFileLeavesNothingOfItsOldEnd) {
    const QString target = InFolder("old.txt");
    // Far longer than the report, so writing over it without cutting the file would leave a tail
    // of x bytes after the text.
    WriteAll(target, QByteArray(100000, 'x'));
    messages->script({kAnswerYes});
    // Chosen without its extension, yet the question names old.txt: the extension has to be added
    // before the check for an existing file.
    names = {InFolder("old")};
    auto dialog = Make();
    dialog->OnBnClickedSaveLog();
    EXPECT_EQ(ReadAll(target), app::LogReportText(rows));
    ASSERT_EQ(messages->asked().size(), 2u);
    EXPECT_EQ(
        messages->asked()[0].text,
        QStringLiteral("The file old.txt already exist. Do you want to replace existing file?"));
    EXPECT_EQ(messages->asked()[0].iconKind, app::kMessageQuestion);
    EXPECT_FALSE(messages->asked()[0].okOnly);
    EXPECT_FALSE(messages->asked()[0].yesNoCaptions);
    EXPECT_TRUE(messages->asked()[1].text.startsWith(QStringLiteral("Log Report has been saved")));
}

TEST_F(LogReportDlgTest, ReplaceAnsweredCancelLeavesTheOldFileByteForByte) {
    const QString target = InFolder("keep.txt");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 12 bytes for the first line, 12 for the second, the zero, 6 for "binary" and the last byte
    // make 32.
    QByteArray old("first line\r\nsecond line\n\0binary\xFF", 32);
    WriteAll(target, old);
    messages->script({kAnswerNo});
    names = {target};
    auto dialog = Make();
    dialog->OnBnClickedSaveLog();
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Shown(), (std::vector<QString>{
                           QStringLiteral("The file keep.txt already exist. Do you want to "
                                          "replace existing file?"),
                           QStringLiteral("Please choose another file name.")}));
    EXPECT_EQ(messages->asked()[1].iconKind, app::kMessageError);
    EXPECT_TRUE(messages->asked()[1].okOnly);
    // The chooser came back once more (and was cancelled there).
    EXPECT_EQ(filters.size(), 2u);
    // Nothing but the old file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.txt")});
}

TEST_F(LogReportDlgTest, ATargetThatCannotBeCreatedGivesTheErrorAndTheChooserAgain) {
    // A file where the folder should be holds even for root, who may write anywhere else.
    WriteAll(InFolder("plainfile"), "not a folder");
    // The first path has no parent folder at all, while the second has an ordinary file in the
    // place of its parent.
    const char* targets[] = {"missing/folder/log.txt", "plainfile/log.txt"};
    for (const char* name : targets) {
        SCOPED_TRACE(name);
        messages = std::make_unique<ScriptedMessageService>();
        // Emptied for each target so that the count of 2 below covers this round alone: the failed
        // name and the one after it.
        filters.clear();
        names = {InFolder(name), InFolder("after.txt")};
        auto dialog = Make();
        dialog->OnBnClickedSaveLog();
        ASSERT_EQ(messages->asked().size(), 2u);
        EXPECT_EQ(messages->asked()[0].text,
                  QStringLiteral("Error creating file. Please choose another file name."));
        EXPECT_EQ(messages->asked()[0].iconKind, app::kMessageError);
        EXPECT_TRUE(messages->asked()[0].okOnly);
        EXPECT_FALSE(QFile::exists(InFolder(name)));
        // The second name, given after the error, is saved.
        EXPECT_EQ(messages->asked()[1].text,
                  "Log Report has been saved: " + InFolder("after.txt") + ".");
        EXPECT_EQ(filters.size(), 2u);
        // Without this the second round would find after.txt in place and ask whether to replace
        // it, which would add to the two messages expected.
        QFile::remove(InFolder("after.txt"));
    }
    // The failed attempt to write below this file must not have changed it.
    EXPECT_EQ(ReadAll(InFolder("plainfile")), QByteArray("not a folder"));
}

TEST_F(LogReportDlgTest, ACancelledChooserShowsNothing) {
    auto dialog = Make();
    dialog->OnBnClickedSaveLog();
    EXPECT_EQ(filters.size(), 1u);
    EXPECT_TRUE(messages->asked().empty());
}

TEST_F(LogReportDlgTest, SaveOnAnEmptyLogDoesNothing) {
    rows.clear();
    names = {InFolder("empty")};
    auto dialog = Make();
    // A newly opened dialog has Save enabled even when the log is empty, so the click does reach
    // the handler, and it is the handler that has to return without opening the chooser.
    dialog->saveButton()->click();
    EXPECT_TRUE(filters.empty());
    EXPECT_TRUE(messages->asked().empty());
    EXPECT_FALSE(QFile::exists(InFolder("empty.txt")));
}

TEST_F(LogReportDlgTest, ClearLogEmptiesTheLogAndTurnsSaveAndClearOff) {
    auto dialog = Make();
    dialog->clearButton()->click();
    EXPECT_TRUE(rows.empty());
    // The count belongs to the fixture, so the zero shows that the dialog cleared its owner's
    // value and not a copy.
    EXPECT_EQ(repairedCount, 0);
    EXPECT_EQ(dialog->list()->model()->rowCount(), 0);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
    EXPECT_TRUE(messages->asked().empty());
    // Opened again, both buttons are back.
    auto again = Make();
    // The buttons are turned off by the act of clearing and not by the log being empty: the rows
    // are still empty here.
    EXPECT_TRUE(again->saveButton()->isEnabled());
    EXPECT_TRUE(again->clearButton()->isEnabled());
}

TEST_F(LogReportDlgTest, EnterAndEscapeDoNotEndTheWindowButCloseDoes) {
    auto dialog = Make();
    dialog->show();
    QApplication::processEvents();
    // A QDialog normally closes on Escape and presses its default button on Enter, so the window
    // has to hold back both keys itself. Return goes to the table, as it would with a row in
    // focus.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The window grows with the user's pull; the description column takes the room, so the source
// path and the times show whole; every column can still be pulled wider or narrower.
TEST_F(LogReportDlgTest, TheWindowAndItsColumnsCanBeResized) {
    auto dialog = Make();
    dialog->show();
    QApplication::processEvents();
    // Taken after events were served, when the layout has settled; all later sizes are measured
    // against it.
    const QSize first = dialog->size();
    QHeaderView* header = dialog->list()->horizontalHeader();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::Interactive) << column;
    // The description column opens as wide as its text allows.
    const int firstDescription = header->sectionSize(2);
    const int grow = 320;
    dialog->resize(first.width() + grow, first.height() + 120);
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(first.width() + grow, first.height() + 120));
    // The whole 320 pixels go to the description column, so the others must have kept their
    // widths.
    EXPECT_EQ(header->sectionSize(2), firstDescription + grow);
    const QFontMetrics metrics = dialog->list()->fontMetrics();
    // Row 1 is the source path from the opening summary, and the second row from the end belongs
    // to the closing one.
    for (const int row : {1, static_cast<int>(rows.size()) - 2}) {
        const QString text = dialog->list()->model()->index(row, 2).data().toString();
        EXPECT_LT(metrics.horizontalAdvance(text), header->sectionSize(2)) << text.toStdString();
    }
    // Narrower again, never below its first size.
    dialog->resize(first.width() - 100, first.height() - 50);
    // The request was for 100 by 50 pixels less than the opening size, so getting that size back
    // shows that it is also the minimum. The description column gives up just what it had gained.
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), first);
    EXPECT_EQ(header->sectionSize(2), firstDescription);
}

TEST_F(LogReportDlgTest, PictureWithRows) {
    auto dialog = Make();
    dialog->show();
    QApplication::processEvents();
    // A selected row puts the highlight into the picture as well.
    dialog->list()->selectRow(4);
    QApplication::processEvents();
    // A button narrower than its size hint would cut off its caption.
    for (QPushButton* button : {dialog->saveButton(), dialog->clearButton(), dialog->closeButton()})
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    // The four columns fit side by side without a horizontal scroll bar.
    EXPECT_FALSE(dialog->list()->horizontalScrollBar()->isVisible());
    const QString shots = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
    // The folder is made if needed; a picture that cannot be written fails the test.
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(dialog->grab().save(shots + "/log_report.png"));
}

TEST(LogRowsModel, KeepsQtsModelRulesThroughAClear) {
    LogRows rows = SampleLog();
    app::LogRowsModel model(rows);
    // Watches the model's signals from here on, so it must exist before clear() is called. In this
    // mode a broken rule, such as rows that vanish without notice, ends the program at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), static_cast<int>(rows.size()));
    // Columns run from 0 to 3, so column 4 gives an invalid index, which has no data.
    EXPECT_FALSE(model.index(0, 4).data().isValid());
    EXPECT_EQ(model.index(1, 2).data(Qt::ToolTipRole).toString(),
              QStringLiteral("/home/ann/Mail/archive 2019.pst"));
    model.clear();
    // The model was built over this list and holds no copy of its own, so clearing it empties the
    // caller's rows.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(MainFrameTest, ANewScansResetEmptiesTheLog) {
    // A reference to the application's own log, which outlives the test and the frame it makes.
    auto& appLog = app::CVelmarqApp::instance()->m_arrLogInfo;
    appLog = SampleLog();
    app::CMainFrame& made = Make();
    // Set to 9 before the reset so that the zero expected afterwards shows a change.
    state().m_nRepairedCount = 9;
    made.ResetSessionState();
    EXPECT_TRUE(appLog.empty());
    EXPECT_EQ(state().m_nRepairedCount, 0);
}

TEST_F(MainFrameTest, TheLogReportCommandShowsTheApplicationsLog) {
    auto& appLog = app::CVelmarqApp::instance()->m_arrLogInfo;
    appLog = SampleLog();
    app::CMainFrame& made = Make();
    state().m_bEnableLogReport = true;
    // Carries the flag set above over to the command. A disabled QAction ignores trigger(), and
    // then no window would open.
    made.RefreshCommands();
    // No table has -1 rows, so a window that never opened is told apart from an empty one.
    int shownRows = -1;
    // Set up before the trigger, because that call does not return until the modal window has
    // closed, which the click on Close inside takes care of.
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<CLogReportDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownRows = dialog->list()->model()->rowCount();
        dialog->closeButton()->click();
    });
    made.command(32786)->trigger();
    EXPECT_EQ(shownRows, static_cast<int>(appLog.size()));
    // Showing and closing the window must leave the log as it was.
    EXPECT_EQ(appLog, SampleLog());
    // The application object is shared with later tests, so the sample rows are taken out again.
    appLog.clear();
}

}  // namespace
}  // namespace velmarq::testing
