// "Find Mailbox" over a folder tree made here: rows, texts, messages, and the ways a search ends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>

#include "app/common/message_service.h"
#include "app/common/start_stop_dlg.h"
#include "app/jobs/busy_indicator.h"
#include "app/scan/find_pst_dlg.h"
#include "app/scan/find_pst_thread.h"
#include "app/scan/search_start_folders.h"
#include "pst/text/filetime.h"
#include "tests/app/scan/find_tree.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::app {
namespace {

using test::FindTree;
using velmarq::testing::ScriptedMessageService;

// Runs the event loop by hand until `done` holds, so that what the search thread sends can reach
// the dialog while the test waits. `done` is asked before the clock, so a condition that already
// holds gives true at once, even with a timeout of 0. False means more than `timeoutMs` went by.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Handles waiting events for at most 20 ms, then sleeps a little, so the loop leaves the
        // processor to the search thread when nothing is queued.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// The texts come in the order of the rows, so comparing with a list checks the order of the rows
// as well as their content.
QStringList Column(const QTreeWidget& list, int column) {
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(column);
    return texts;
}

QStringList ToQt(const std::vector<std::string>& paths) {
    QStringList texts;
    for (const auto& path : paths)
        texts << QString::fromStdString(path);
    return texts;
}

// Questions and plain messages are both in here, in the order they were asked.
QStringList Texts(const ScriptedMessageService& messages) {
    QStringList texts;
    for (const auto& asked : messages.asked())
        texts << asked.text;
    return texts;
}

// Each test keeps its dialog as a local, so the dialog is gone before the tree and the message
// service it points to.
class FindPstDlgTest : public ::testing::Test {
  protected:
    // The dialog over the test's tree, taken with "Find in folder"; `holdAt` names a folder whose
    // opening waits for the test.
    std::unique_ptr<CFindPstDlg> MakeDialog(std::string holdAt = {}, QString folder = QString()) {
        // The dialog gets its outside world through these options: the messages are recorded
        // instead of shown, the folders are opened through the test's tree, and no real folder
        // chooser appears.
        FindPstDlgOptions options;
        options.messages = &m_messages;
        options.openFolder = m_tree.Opener(std::move(holdAt));
        options.startFolders = {QStringLiteral("/")};
        // An empty `folder` stands for the root of the test's tree.
        const QString chosen =
            folder.isEmpty() ? QString::fromStdString(m_tree.rootText()) : folder;
        // Answers at once with the folder and notes the title asked for. It captures `this`, so
        // the dialog must not be used after the fixture is gone.
        options.chooseFolder = [this, chosen](QWidget*, const QString& title) {
            m_chooserTitles << title;
            return chosen;
        };
        auto dialog = std::make_unique<CFindPstDlg>(nullptr, std::move(options));
        // Calls the handler directly, which puts the chosen folder into the "look in" box and
        // selects it. The only start folder is "/", so without this step Start would search the
        // whole file system instead of the test's tree.
        dialog->OnBnClickedFindInFolder();
        dialog->show();
        return dialog;
    }

    // Presses Start and waits until the search has shown its result.
    void Search(CFindPstDlg& dialog) {
        int finished = 0;
        // Connected before the click, so an end that comes quickly is not missed.
        auto connection =
            QObject::connect(&dialog, &CFindPstDlg::searchFinished, [&finished] { ++finished; });
        dialog.startButton()->click();
        EXPECT_TRUE(WaitUntil([&] { return finished > 0; }));
        // The connection writes to a local of this call. It must go before the return, because
        // tests search again with the same dialog and a later end would write to a dead variable.
        QObject::disconnect(connection);
    }

    FindTree m_tree;
    ScriptedMessageService m_messages;
    QStringList m_chooserTitles;
};

TEST_F(FindPstDlgTest, ListsExactlyTheFilesWithTheirSizesAndTimes) {
    const std::string modified = m_tree.Path("B.PST");
    // utimensat takes the access time first and the modification time second. The first shows in
    // column 3 through pst::TimeText; the second is 0 and must leave column 4 empty.
    const timespec times[2] = {{1'000'000'000, 0}, {0, 0}};  // accessed; modified not after 1970
    ASSERT_EQ(utimensat(AT_FDCWD, modified.c_str(), times, 0), 0);

    auto dialog = MakeDialog();
    EXPECT_EQ(m_chooserTitles, QStringList{QStringLiteral("Select Source")});
    EXPECT_EQ(dialog->lookIn()->currentText(), QString::fromStdString(m_tree.rootText()));
    Search(*dialog);

    const QTreeWidget& list = *dialog->resultList();
    EXPECT_EQ(Column(list, 0), ToQt(m_tree.Paths(FindTree::ExpectedNames())));
    // Row 0 is ".h.pst", so mid(1, 3) takes the three after it. 1536 bytes are 1536 / 1024 = 1.50
    // KB, 1023 is just below one KB and stays in bytes, and kGiB is exactly 1.00 GB.
    const QStringList sizes = Column(list, 1);
    // "B.PST", "a.pst", "big.pst"
    EXPECT_EQ(sizes.mid(1, 3), (QStringList{"1.50(KB)", "1023(Bytes)", "1.00(GB)"}));
    const int b = 1;  // "B.PST"
    EXPECT_EQ(list.topLevelItem(b)->text(3), QString::fromStdString(pst::TimeText(1'000'000'000)));
    EXPECT_EQ(list.topLevelItem(b)->text(4), QString());

    // The tree has five files at its top and three below, so both texts must say 8.
    const std::size_t found = FindTree::ExpectedNames().size();
    const QString count = QString::number(found);
    EXPECT_EQ(dialog->totalText()->text(), "Total " + count + " Outlook Data File(s) Found.");
    ASSERT_EQ(m_messages.asked().size(), 1u);
    EXPECT_EQ(m_messages.asked()[0].text, "Found " + count + " Microsoft Outlook Data File(s).");
    EXPECT_EQ(m_messages.asked()[0].iconKind, 1);
    EXPECT_TRUE(m_messages.asked()[0].okOnly);

    // Idle after a search: the list can be cleared; OK waits for a row.
    EXPECT_TRUE(dialog->startButton()->isEnabled());
    EXPECT_FALSE(dialog->stopButton()->isEnabled());
    EXPECT_TRUE(dialog->clearListButton()->isEnabled());
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_FALSE(dialog->busyIndicator()->turning());
}

// The second search meets the same eight paths. They must not be listed twice, and the message
// must tell "nothing new" apart from "nothing found", which is the text for an empty list.
TEST_F(FindPstDlgTest, TheSameSearchAgainFindsNoNewMailbox) {
    auto dialog = MakeDialog();
    Search(*dialog);
    Search(*dialog);
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(),
              static_cast<int>(FindTree::ExpectedNames().size()));
    ASSERT_EQ(m_messages.asked().size(), 2u);
    EXPECT_EQ(m_messages.asked()[1].text, "Search completed. No new mailbox found.");
}

// The subfolder gives the walk something to enter, so an empty result does not come only from an
// empty root. With no rows there is no total and nothing to clear.
TEST_F(FindPstDlgTest, AFolderWithoutMailboxesFindsNone) {
    const velmarq::test::TempDir empty;
    std::filesystem::create_directory(empty.path() / "sub");
    auto dialog = MakeDialog({}, QString::fromStdString(empty.path().string()));
    Search(*dialog);
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->totalText()->text(), QString());
    EXPECT_EQ(Texts(m_messages),
              QStringList{"Search completed. No Microsoft Outlook Mailbox (PST) found."});
    EXPECT_FALSE(dialog->clearListButton()->isEnabled());
}

TEST_F(FindPstDlgTest, WithoutSubfoldersOnlyTheChosenFolder) {
    auto dialog = MakeDialog();
    // The box starts checked, so one click turns the subfolders off. Then neither "sub" nor the
    // folder "x.pst" is entered, and the five names at the top remain.
    dialog->searchSubfolders()->click();
    Search(*dialog);
    EXPECT_EQ(Column(*dialog->resultList(), 0), ToQt(m_tree.Paths(FindTree::TopNames())));
}

// Needs a file system that tells case apart; on one that does not, both writes would go to one
// file.
TEST_F(FindPstDlgTest, NamesDifferingInCaseAreTwoFiles) {
    const velmarq::test::TempDir folder;
    folder.write("m.pst", {1});
    folder.write("M.pst", {2});
    auto dialog = MakeDialog({}, QString::fromStdString(folder.path().string()));
    Search(*dialog);
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(), 2);
}

TEST(FindPstDlg, FoldersAddedOnceEachInOrderAndSelected) {
    ScriptedMessageService messages;
    // One answer is taken for each press of the button, and takeFirst needs a list that is not
    // empty, so there must be as many answers as presses. The last answer repeats the first to
    // test a folder that is already listed.
    QStringList answers{"/t/x", "/t/X", "/a", "/t/x"};
    FindPstDlgOptions options;
    options.messages = &messages;
    options.startFolders = {QStringLiteral("/home/u"), QStringLiteral("/")};
    options.chooseFolder = [&answers](QWidget*, const QString&) { return answers.takeFirst(); };
    CFindPstDlg dialog(nullptr, std::move(options));
    EXPECT_EQ(dialog.lookIn()->currentText(), "/");
    // The choice is selected each time, also when "/t/x" comes again and adds no entry.
    const QStringList selected = {"/t/x", "/t/X", "/a", "/t/x"};
    for (const QString& expected : selected) {
        dialog.OnBnClickedFindInFolder();
        EXPECT_EQ(dialog.lookIn()->currentText(), expected);
    }
    // The box is sorted by character code, not in the order of adding: "/t/X" stands before "/t/x"
    // because capitals have lower codes. Five entries remain from two start folders and four
    // choices, as one choice was a repeat.
    QStringList listed;
    for (int i = 0; i < dialog.lookIn()->count(); ++i)
        listed << dialog.lookIn()->itemText(i);
    // Names differing in case are two folders.
    EXPECT_EQ(listed, (QStringList{"/", "/a", "/home/u", "/t/X", "/t/x"}));
    EXPECT_EQ(dialog.fileType()->currentText(), "Outlook Data File (*.PST)");
    EXPECT_TRUE(dialog.searchSubfolders()->isChecked());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.clearListButton()->isEnabled());
    EXPECT_FALSE(dialog.stopButton()->isEnabled());
    const QStringList headers = {"Name", "Size", "Created", "Accessed", "Modified"};
    const int widths[] = {233, 100, 100, 100, 100};
    for (int i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(dialog.resultList()->headerItem()->text(i), headers[i]);
        EXPECT_EQ(dialog.resultList()->columnWidth(i), widths[i]);
    }
}

TEST_F(FindPstDlgTest, Screenshots) {
    // Holding the walk at "sub" gives a steady moment in the middle of a search: the files at the
    // top are listed and nothing more can arrive until the release.
    auto dialog = MakeDialog("sub");
    int finished = 0;
    QObject::connect(dialog.get(), &CFindPstDlg::searchFinished, [&finished] { ++finished; });
    // QStringLiteral takes only a string literal, so the build must define the macro as a quoted
    // path.
    const QString folder = QStringLiteral(VELMARQ_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));

    dialog->startButton()->click();
    const int top = static_cast<int>(FindTree::TopNames().size());
    // Both conditions are needed. The search thread sets Held itself, while the rows arrive
    // through the event loop, so the walk may be held before the last of the five rows is shown.
    ASSERT_TRUE(WaitUntil(
        [&] { return m_tree.Held() && dialog->resultList()->topLevelItemCount() == top; }));
    EXPECT_TRUE(dialog->grab().save(folder + "/find_mailbox_searching.png"));
    // The picture must be taken before this, and the wait for the end must come after it: a held
    // walk cannot finish.
    m_tree.Release();
    ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));

    dialog->resultList()->setCurrentItem(dialog->resultList()->topLevelItem(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(folder + "/find_mailbox_results.png"));
}

TEST_F(FindPstDlgTest, StopKeepsTheRowsFoundSoFar) {
    auto dialog = MakeDialog("sub");
    int finished = 0;
    QObject::connect(dialog.get(), &CFindPstDlg::searchFinished, [&finished] { ++finished; });
    dialog->startButton()->click();
    const int top = static_cast<int>(FindTree::TopNames().size());
    // Waits for all five rows at the top, so that what Stop must keep is known exactly.
    ASSERT_TRUE(WaitUntil(
        [&] { return m_tree.Held() && dialog->resultList()->topLevelItemCount() == top; }));
    EXPECT_FALSE(dialog->startButton()->isEnabled());
    EXPECT_FALSE(dialog->lookIn()->isEnabled());
    EXPECT_TRUE(dialog->busyIndicator()->turning());

    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    m_messages.script({kAnswerYes});
    // Stop is agreed to while the walk still waits at "sub". Once released, the search must end
    // without listing "sub/c.pst" or anything after it.
    dialog->stopButton()->click();
    m_tree.Release();
    ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));

    EXPECT_EQ(Column(*dialog->resultList(), 0), ToQt(m_tree.Paths(FindTree::TopNames())));
    // The question comes first, then the usual result message, which counts the five rows kept.
    ASSERT_EQ(m_messages.asked().size(), 2u);
    EXPECT_EQ(m_messages.asked()[0].text, "Do you want to stop the current process?");
    EXPECT_EQ(m_messages.asked()[0].iconKind, 2);
    EXPECT_EQ(m_messages.asked()[0].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(m_messages.asked()[1].text,
              "Found " + QString::number(top) + " Microsoft Outlook Data File(s).");
    EXPECT_TRUE(dialog->isVisible());
}

// Answering no lets the search run to its end and list all eight files. Answering yes closes the
// dialog, but only after the search has ended, with the rows emptied and no result message.
TEST_F(FindPstDlgTest, CancelDuringASearchClosesAfterItsEndWithoutAResult) {
    const struct {
        int answer;
        bool closes;
    } cases[] = {{kAnswerNo, false}, {kAnswerYes, true}};
    for (const auto& c : cases) {
        // A fresh tree for each case, since a tree can be released only once, and a fresh service,
        // so the count of messages starts at zero.
        FindTree tree;
        ScriptedMessageService messages;
        FindPstDlgOptions options;
        options.messages = &messages;
        options.openFolder = tree.Opener("sub");
        // The tree's root is the only start folder here, so it is selected without the folder
        // chooser.
        options.startFolders = {QString::fromStdString(tree.rootText())};
        CFindPstDlg dialog(nullptr, std::move(options));
        dialog.show();
        int finished = 0;
        QObject::connect(&dialog, &CFindPstDlg::searchFinished, [&finished] { ++finished; });
        dialog.startButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return tree.Held(); }));

        messages.script({c.answer});
        dialog.cancelButton()->click();
        // The walk is still held: the dialog waits for it.
        EXPECT_TRUE(dialog.isVisible());
        tree.Release();
        ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));

        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.answer;
        ASSERT_FALSE(messages.asked().empty());
        // This question has other button texts than the one after Stop, yet it is answered with
        // the same kAnswerYes and kAnswerNo.
        EXPECT_EQ(messages.asked()[0].buttons, (QStringList{"OK", "Cancel"}));
        if (c.closes) {
            EXPECT_EQ(messages.asked().size(), 1u);
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(dialog.resultList()->topLevelItemCount(), 0);
        } else {
            EXPECT_EQ(dialog.resultList()->topLevelItemCount(),
                      static_cast<int>(FindTree::ExpectedNames().size()));
        }
    }
}

// Answers questions only after the search has ended, and notes any message shown while a
// question is still open.
class LateAnswerService final : public IMessageService {
  public:
    LateAnswerService(FindTree& tree, int answer) : m_tree(tree), m_answer(answer) {}
    // Must be called before the search starts. If the end came unseen, `ask` would wait out its
    // whole time and fail.
    void Watch(CFindThread* search) {
        QObject::connect(search, &CFindThread::searchEnded, [this] { m_ended = true; });
    }
    // A message with only an OK button is answered at once. A question first releases the walk and
    // then runs the event loop until the search has ended, so the end always falls between
    // question and answer. Whatever the dialog shows in that time calls `ask` again from inside
    // this call.
    int ask(const QString& text, int, bool okOnly, bool, std::uint64_t, int) override {
        m_texts << text;
        // Checked before the return for plain messages, because the result message is one of those
        // and is the one that must not appear over an open question.
        if (m_open)
            m_nested = true;
        if (okOnly)
            return kAnswerNone;
        m_open = true;
        m_tree.Release();
        EXPECT_TRUE(WaitUntil([this] { return m_ended; }));
        // The dialog hears of the end through one more turn of the event loop.
        QCoreApplication::processEvents();
        m_open = false;
        return m_answer;
    }
    // Nothing to close: `ask` shows no window.
    void CloseQuestionsOf(std::uint64_t) override {}

    QStringList m_texts;
    bool m_nested = false;

  private:
    FindTree& m_tree;
    int m_answer;
    bool m_ended = false;
    // True only while a question waits for its answer; this is how a call from inside another is
    // recognised.
    bool m_open = false;
};

// Runs Stop and Cancel with both answers. The end of the search must be kept back while the
// question is open. Afterwards the dialog either closes without a result, for Cancel answered yes,
// or shows the result and is ready for a new search.
TEST(FindPstDlg, AnEndDuringAQuestionWaitsForTheAnswer) {
    const QString stopQuestion = QStringLiteral("Do you want to stop the current process?");
    const struct {
        bool viaCancel;
        int answer;
        bool closes;
    } cases[] = {{false, kAnswerYes, false},
                 {false, kAnswerNo, false},
                 {true, kAnswerNo, false},
                 {true, kAnswerYes, true}};
    for (const auto& c : cases) {
        FindTree tree;
        LateAnswerService messages(tree, c.answer);
        FindPstDlgOptions options;
        options.messages = &messages;
        options.openFolder = tree.Opener("sub");
        options.startFolders = {QString::fromStdString(tree.rootText())};
        CFindPstDlg dialog(nullptr, std::move(options));
        // The search thread is looked up as a child of the dialog, which has it before Start is
        // pressed, so the watch is in place in time.
        messages.Watch(dialog.findChild<CFindThread*>());
        dialog.show();
        dialog.startButton()->click();
        ASSERT_TRUE(WaitUntil([&] { return tree.Held(); }));
        (c.viaCancel ? dialog.cancelButton() : dialog.stopButton())->click();
        QCoreApplication::processEvents();

        const QString scope = QStringLiteral("%1 %2").arg(c.viaCancel).arg(c.answer);
        EXPECT_FALSE(messages.m_nested) << scope.toStdString();
        EXPECT_EQ(dialog.isVisible(), !c.closes) << scope.toStdString();
        EXPECT_FALSE(dialog.searching()) << scope.toStdString();
        EXPECT_TRUE(dialog.startButton()->isEnabled() || c.closes) << scope.toStdString();
        ASSERT_FALSE(messages.m_texts.isEmpty());
        EXPECT_EQ(messages.m_texts.front(), stopQuestion);
        // One text is the question alone; two are the question and the result after it.
        EXPECT_EQ(messages.m_texts.size(), c.closes ? 1 : 2) << scope.toStdString();
        if (!c.closes) {
            EXPECT_TRUE(messages.m_texts.last().startsWith("Found ")) << scope.toStdString();
        }
    }
}

TEST_F(FindPstDlgTest, OkGivesTheChosenRowsPath) {
    auto dialog = MakeDialog();
    Search(*dialog);
    // The handler is called directly because the button is disabled without a selected row, and
    // clicking a disabled button does nothing.
    dialog->OnBnClickedOk();
    EXPECT_EQ(Texts(m_messages).last(), "Please select an item in List Control.");
    EXPECT_TRUE(dialog->isVisible());

    // Row 2 is "a.pst", after ".h.pst" and "B.PST".
    dialog->resultList()->setCurrentItem(dialog->resultList()->topLevelItem(2));
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    dialog->okButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->chosenPath(), QString::fromStdString(m_tree.Path("a.pst")));
    // Accepting empties the list, so the chosen path has to be kept apart from the rows.
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(), 0);
}

// Clearing also forgets which files were already found. Otherwise the second search would say that
// no new mailbox was found, as it does when the rows are still there.
TEST_F(FindPstDlgTest, ClearListEmptiesTheRowsAndTheNextSearchListsThemAgain) {
    auto dialog = MakeDialog();
    Search(*dialog);
    dialog->clearListButton()->click();
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->clearListButton()->isEnabled());
    Search(*dialog);
    EXPECT_EQ(dialog->resultList()->topLevelItemCount(),
              static_cast<int>(FindTree::ExpectedNames().size()));
    EXPECT_TRUE(Texts(m_messages).last().startsWith("Found "));
}

TEST(SearchStartFolders, RealFileSystemsAndTheHomeFolderInOrder) {
    const QStringList folders = SearchStartFolders();
    EXPECT_TRUE(folders.contains(QDir::homePath()));
    for (const QString& pseudo : {QStringLiteral("/proc"), QStringLiteral("/sys")})
        EXPECT_FALSE(folders.contains(pseudo)) << pseudo.toStdString();
    // Checks the sorting entry by entry: the place of folder i among the i folders before it must
    // be i, which is the end. A folder that belongs earlier would get a smaller number.
    for (int i = 1; i < folders.size(); ++i)
        EXPECT_EQ(SortedPlace(folders.mid(0, i), folders[i]), i) << folders[i].toStdString();
    EXPECT_TRUE(IsPseudoFileSystemType("cgroup2"));
    EXPECT_FALSE(IsPseudoFileSystemType("ext4"));
}

}  // namespace
}  // namespace velmarq::app
