// Choosing the mailbox and scanning it: the file's names, the dialog's states, the layout
// detection and the read pass on real and made-up files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/scan/detect_file_dlg.h"
#include "app/shell/help_window.h"
#include "app/shell/traverse_pst_file.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/modal_driver.h"
#include "tests/support/source_faults.h"

namespace velmarq::testing {
namespace {

using app::CTraversePstFile;

// Only a last extension of .pst or .ost, in any case, is taken. The base name loses just that
// extension, so "y.z.pst" gives "y.z", and the output always ends in ".pst", also for an .ost. A
// name without a dot, such as "pst", or with a space after the extension is refused.
TEST(SourceFileNames, TheExtensionDecidesAndTheNamesFollow) {
    const struct {
        const char* path;
        bool taken;
        const char* base;
        const char* output;
    } cases[] = {
        {"/x/a.PsT", true, "a", "/x/a Repaired.pst"},
        {"/x/y.z.pst", true, "y.z", "/x/y.z Repaired.pst"},
        {"a.pst", true, "a", "a Repaired.pst"},
        {"/x/.pst", true, "", "/x/ Repaired.pst"},
        {"/x/a.ost", true, "a", "/x/a Repaired.pst"},
        {"/x/b.OsT", true, "b", "/x/b Repaired.pst"},
        {"/x/a.txt", false, "", ""},
        {"/x/ost", false, "", ""},
        {"/x/pst", false, "", ""},
        {"pst", false, "", ""},
        {"/x/a.pst ", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto names = app::SourceFileNamesOf(c.path, "Repaired");
        // Stops the test on a mismatch. For the refused paths there are no names to compare, so
        // their last two columns stay empty.
        ASSERT_EQ(names.has_value(), c.taken) << c.path;
        if (!names)
            continue;
        EXPECT_EQ(names->baseName, c.base) << c.path;
        EXPECT_EQ(names->outputPath, c.output) << c.path;
    }
}

// Adds to the main frame's fixture a way to act inside the modal selection dialog, and short cuts
// for files and messages.
class MailboxSelectionTest : public MainFrameTest {
  public:
    // Opens the selection dialog through the command and runs `act` on it while it shows.
    void WithDialog(const std::function<void(CTraversePstFile&)>& act) {
        bool shown = false;
        // The action is set up before the command is triggered, because the command does not
        // return while the modal dialog is open. `act` must therefore close the dialog or start a
        // scan that closes it.
        WhenModalShows([&](QWidget* widget) {
            auto* dialog = qobject_cast<CTraversePstFile*>(widget);
            ASSERT_NE(dialog, nullptr);
            shown = true;
            act(*dialog);
        });
        frame->command(32784)->trigger();
        // Fails when no selection dialog came up; without it, the checks inside `act` could be
        // skipped unnoticed.
        EXPECT_TRUE(shown);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = temp.filePath(QString::fromStdString(name)).toStdString();
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before its path is given out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Returns copies, so a list taken earlier does not change when more messages come.
    std::vector<QString> AskedTexts() const {
        std::vector<QString> texts;
        for (const auto& asked : messages.scripted.asked())
            texts.push_back(asked.text);
        return texts;
    }
};

TEST_F(MailboxSelectionTest, ClosingBeforeStartLeavesTheFrameUntouched) {
    Make();
    // The address is kept to see that the folders are still the same object afterwards, not a new
    // one with equal content.
    const auto* folders = &state().folders();
    // A value that a reset would change, so that it shows whether closing the dialog touched the
    // count.
    state().m_nRepairedCount = 7;
    WithDialog([&](CTraversePstFile& dialog) {
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        EXPECT_EQ(dialog.heading()->text(), app::ResText(125));
        dialog.close();
    });
    EXPECT_FALSE(state().m_bReadPassStarted);
    EXPECT_EQ(state().m_nRepairedCount, 7);
    EXPECT_EQ(&state().folders(), folders);
    EXPECT_TRUE(messages.scripted.asked().empty());
}

TEST_F(MailboxSelectionTest, F1AndTheImportLinkOpenTheHelpPage) {
    Make();
    WithDialog([&](CTraversePstFile& dialog) {
        QTest::keyClick(&dialog, Qt::Key_F1);
        // The help window is looked for among the dialog's children: it belongs to the dialog,
        // which must stay open beside it.
        const auto windows = dialog.findChildren<app::CHelpWindow*>();
        ASSERT_EQ(windows.size(), 1);
        EXPECT_TRUE(windows[0]->isVisible());
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
    });
}

TEST_F(MailboxSelectionTest, APstOrAnOstIsTakenAndAnythingElseIsRefusedWithItsReason) {
    Make();
    WithDialog([&](CTraversePstFile& dialog) {
        // The button takes its answer from `chosenFile`, so this is set before each click.
        chosenFile = QStringLiteral("/x/notes.txt");
        dialog.selectButton()->click();
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        // A refused file leaves the path empty and Start disabled, as if nothing had been chosen.
        EXPECT_TRUE(dialog.pathEdit()->text().isEmpty());
        ASSERT_EQ(AskedTexts().size(), 1u);
        EXPECT_EQ(AskedTexts()[0], app::ResTextWith(20060, chosenFile));
        EXPECT_TRUE(AskedTexts()[0].contains(QStringLiteral("/x/notes.txt")));
        EXPECT_TRUE(AskedTexts()[0].contains(QStringLiteral(".ost")));

        // No such file is needed here: a path with the right extension is taken, and a missing
        // file is told only at Start.
        chosenFile = QStringLiteral("/x/offline.OST");
        dialog.selectButton()->click();
        EXPECT_TRUE(dialog.startButton()->isEnabled());
        EXPECT_EQ(dialog.pathEdit()->text(), QStringLiteral("/x/offline.OST"));
        EXPECT_EQ(state().m_strSourceBaseName, "offline");
        EXPECT_EQ(state().m_strOutputPath, std::filesystem::path("/x/offline Repaired.pst"));

        // A file from the search goes the same way as a chosen one and replaces the path and both
        // names derived from it.
        foundFile = QStringLiteral("/mail/y.z.PST");
        dialog.findButton()->click();
        EXPECT_TRUE(dialog.startButton()->isEnabled());
        EXPECT_EQ(dialog.pathEdit()->text(), QStringLiteral("/mail/y.z.PST"));
        dialog.close();
    });
    // Still the one refusal from the start: taking a file brings no message.
    EXPECT_EQ(AskedTexts().size(), 1u);
    EXPECT_EQ(state().m_strSourcePath, std::filesystem::path("/mail/y.z.PST"));
    EXPECT_EQ(state().m_strSourceBaseName, "y.z");
    EXPECT_EQ(state().m_strOutputPath, std::filesystem::path("/mail/y.z Repaired.pst"));
}

// A FIFO or a device named like a mailbox is refused at once, with the reason, and without
// waiting for a writer the FIFO will never get.
TEST_F(MailboxSelectionTest, WhatIsNotARegularFileIsRefusedWithItsReason) {
    const std::string fifo = temp.filePath(QStringLiteral("x.pst")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = temp.filePath(QStringLiteral("null.pst")).toStdString();
    // The link has a mailbox name but leads to a device, so the check must look at what the link
    // points to.
    std::filesystem::create_symlink("/dev/null", device);
    Make();
    WithDialog([&](CTraversePstFile& dialog) {
        const struct {
            std::string path;
            QString why;
        } cases[] = {{fifo, QStringLiteral("not a regular file")},
                     {device, QStringLiteral("not a regular file")}};
        for (const auto& c : cases) {
            // The messages of both cases add up in one service, so each case counts from where the
            // one before stopped.
            const std::size_t before = AskedTexts().size();
            chosenFile = QString::fromStdString(c.path);
            dialog.selectButton()->click();
            EXPECT_FALSE(dialog.startButton()->isEnabled()) << c.path;
            EXPECT_TRUE(dialog.pathEdit()->text().isEmpty()) << c.path;
            ASSERT_EQ(AskedTexts().size(), before + 1) << c.path;
            EXPECT_EQ(AskedTexts().back(), QStringLiteral("The file \"") + chosenFile +
                                               QStringLiteral("\" is not taken: ") + c.why +
                                               QStringLiteral("."));
        }
        dialog.close();
    });
}

// The patterns of a name filter: the words in its last brackets.
QStringList PatternsOf(const QString& filter) {
    // The last bracket is searched for because a filter's description may hold brackets of its
    // own. The length leaves out both brackets: in "X (a b)" the size is 7 and `open` is 2, so
    // mid(3, 3) gives "a b".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    return filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '));
}

// Which of the names each filter shows: the first shows every mailbox file, whatever the case of
// its extension; each kind's own shows its kind.
TEST(SourceFileFilters, MatchPstAndOstInAnyCase) {
    const QStringList names = {QStringLiteral("a.pst"),     QStringLiteral("B.PST"),
                               QStringLiteral("c.Ost"),     QStringLiteral("d.OST"),
                               QStringLiteral("e.pst.txt"), QStringLiteral("f.txt")};
    // Goes through the names in the outer loop, so the result keeps their order and can be
    // compared with a slice of `names`. A name that fits several patterns is taken once.
    const auto shown = [&](const QString& filter) {
        QStringList out;
        for (const QString& name : names)
            for (const QString& pattern : PatternsOf(filter))
                if (QDir::match(pattern, name) && !out.contains(name))
                    out << name;
        return out;
    };
    const QStringList filters = app::SourceFileNameFilters();
    ASSERT_EQ(filters.size(), 4);
    // The slices follow the order of `names`: two .pst files, two .ost files, then two others.
    // "e.pst.txt" must appear only under the last filter, since its real extension is .txt.
    EXPECT_EQ(shown(filters[0]), names.mid(0, 4));
    EXPECT_EQ(shown(filters[1]), names.mid(0, 2));
    EXPECT_EQ(shown(filters[2]), names.mid(2, 2));
    EXPECT_EQ(shown(filters[3]), names);
}

TEST_F(MailboxSelectionTest, TheFileDialogOffersTheMailboxFiltersAndTakesATypedOstPath) {
    const std::string ost = WriteFile("offline.ost", "x");
    QStringList filters;
    QString startFolder;
    QString startFilter;
    // Runs while the chooser is open inside ChooseSourceFileWithDialog. What it sees is stored in
    // the locals above and checked after the call returns.
    WhenModalShows([&](QWidget* widget) {
        auto* chooser = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(chooser, nullptr);
        startFolder = chooser->directory().absolutePath();
        startFilter = chooser->selectedNameFilter();
        // What the user reads in the list of file types.
        if (auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                filters << types->itemText(i);
        // Typed under the first filter, which hides the file.
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Looks up Qt's own file dialog by the object names of its parts, so the test needs that
        // dialog and not the desktop's native one.
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(ost));
        // accept is protected in QFileDialog but public in QDialog. The call through the base
        // class is allowed and still runs the file dialog's own version.
        static_cast<QDialog*>(chooser)->accept();  // as the Open button
    });
    const QString chosen = app::ChooseSourceFileWithDialog(nullptr);
    // The list shows each filter without its last bracket of patterns.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Outlook Data Files (*.PST, *.OST)"),
                                    QStringLiteral("Outlook Data File (*.PST)"),
                                    QStringLiteral("Offline Outlook Data File (*.OST)"),
                                    QStringLiteral("All files")}));
    EXPECT_EQ(chosen, QString::fromStdString(ost));
    // The first time in the home folder, under the filter of both kinds; then in the folder of
    // the file chosen.
    EXPECT_EQ(startFolder, QDir(QDir::homePath()).absolutePath());
    // The selected filter comes whole, with the patterns after this text, so only its beginning is
    // compared.
    EXPECT_TRUE(startFilter.startsWith(QStringLiteral("Outlook Data Files (*.PST, *.OST)")))
        << startFilter.toStdString();
    // The second chooser is only looked at and then cancelled. A cancelled choice gives an empty
    // path, and the start folder shows that the earlier choice was remembered.
    WhenModalShows([&](QWidget* widget) {
        startFolder = qobject_cast<QFileDialog*>(widget)->directory().absolutePath();
        static_cast<QDialog*>(widget)->reject();
    });
    EXPECT_TRUE(app::ChooseSourceFileWithDialog(nullptr).isEmpty());
    EXPECT_EQ(startFolder, QFileInfo(chosen).absolutePath());
}

TEST_F(MailboxSelectionTest, AFileOfNoLayoutIsNotAPstAndStartWaitsForAnother) {
    Make();
    // 64 KiB of one letter: the file opens and reads well, so the only thing wrong is that no
    // layout fits it.
    chosenFile = QString::fromStdString(WriteFile("junk.pst", std::string(64 * 1024, 'x')));
    WithDialog([&](CTraversePstFile& dialog) {
        dialog.selectButton()->click();
        dialog.startButton()->click();
        // After the failure the dialog is back in its first state, with the first heading. The
        // same file cannot be started again; another has to be selected.
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        EXPECT_TRUE(dialog.selectButton()->isEnabled());
        EXPECT_EQ(dialog.heading()->text(), app::ResText(125));
        EXPECT_EQ(dialog.status(1)->text(), app::ResText(201));
        dialog.close();
    });
    EXPECT_EQ(AskedTexts(), std::vector<QString>{app::ResText(121)});
    EXPECT_EQ(messages.scripted.asked()[0].iconKind, 4);
    EXPECT_FALSE(state().m_bReadPassActive);
    // The start block of the log was written before the detection.
    EXPECT_EQ(state().m_nRepairedCount, 3);
}

// A file this process may not read: one without read permission, or for the superuser, whom
// permissions do not stop, a write-only attribute of the kernel; none when there is no such file.
std::optional<std::string> UnreadableFile(const std::string& folder) {
    // Permission bits stop an ordinary user, so taking them all away is enough.
    if (::geteuid() != 0) {
        const std::string path = folder + "/locked.pst";
        std::ofstream(path) << "x";
        std::filesystem::permissions(path, std::filesystem::perms::none);
        return path;
    }
    const std::string attribute = "/sys/bus/pci/rescan";
    const int fd = ::open(attribute.c_str(), O_RDONLY);
    // Kept at once, since later calls may change errno.
    const int error = errno;
    // If the open succeeds, the file is readable here after all and of no use to the test.
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Any other error, such as a system without this attribute, is not the refusal wanted, and the
    // case is left out.
    if (error != EACCES)
        return std::nullopt;
    // Under a name the dialog takes.
    const std::string path = folder + "/locked.pst";
    // Opening follows the link, so the kernel's refusal is met under a name that ends in ".pst".
    std::filesystem::create_symlink(attribute, path);
    return path;
}

TEST_F(MailboxSelectionTest, AFileThatCannotBeOpenedGetsOneErrorNamingTheCause) {
    Make();
    const std::string folder = temp.path().toStdString();
    // A folder with a mailbox name passes the check of the extension and fails only when it is
    // opened or read as a file.
    std::filesystem::create_directory(folder + "/folder.pst");
    struct Case {
        const char* what;
        // Empty when this process has no file it may not read; the case is then skipped instead of
        // failing.
        std::optional<std::string> path;
        int error;
        const char* cause;
    };
    const Case cases[] = {
        {"gone", folder + "/gone.pst", ENOENT, "No such file or directory"},
        {"a folder", folder + "/folder.pst", EISDIR, "Is a directory"},
        {"not readable", UnreadableFile(folder), EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.path)
            continue;  // nothing here this process may not read
        const std::size_t before = messages.scripted.asked().size();
        WithDialog([&](CTraversePstFile& dialog) {
            // Sets the path without the select button, which would refuse a folder before Start
            // could be pressed.
            dialog.SetSourceFile(QString::fromStdString(*c.path));
            dialog.startButton()->click();
            EXPECT_FALSE(dialog.startButton()->isEnabled());
            EXPECT_TRUE(dialog.selectButton()->isEnabled());
            EXPECT_EQ(dialog.heading()->text(), app::ResText(125));
            dialog.close();
        });
        // One message, as an error, saying why; no "Not a valid PST file." after it.
        const auto& asked = messages.scripted.asked();
        ASSERT_EQ(asked.size(), before + 1);
        EXPECT_EQ(asked.back().text, app::OpenFailureText(c.error));
        EXPECT_TRUE(asked.back().text.startsWith(app::ResText(110)));
        EXPECT_TRUE(asked.back().text.contains(QString::fromLatin1(c.cause)))
            << asked.back().text.toStdString();
        EXPECT_EQ(asked.back().iconKind, 4);
        // Nothing could be logged of a file that cannot be read.
        EXPECT_EQ(state().m_nRepairedCount, 0);
    }
}

// A file that opens but whose reads fail is not called "not a PST file": one error says it could
// not be read, and why.
TEST_F(MailboxSelectionTest, AReadFailureInTheDetectionIsToldWithItsCause) {
    Make();
    // The two faults differ in their cause, and each must be named in its own message.
    for (const auto fault : {test::SourceFault::ReadError, test::SourceFault::Shrink}) {
        const std::string cause = test::SourceFaultText(fault);
        SCOPED_TRACE(cause);
        // Lives until the end of this turn of the loop, so the fault covers the whole detection
        // and is gone before the next one is set.
        const test::SourceFaultScope faults(fault, 0);
        const std::size_t before = messages.scripted.asked().size();
        WithDialog([&](CTraversePstFile& dialog) {
            // A real mailbox, so a failure can come only from the fault.
            dialog.SetSourceFile(QString::fromStdString(
                test::fixturePath("unicode/pstsdk-test_unicode.pst").string()));
            dialog.startButton()->click();
            EXPECT_FALSE(dialog.startButton()->isEnabled());
            EXPECT_TRUE(dialog.selectButton()->isEnabled());
            dialog.close();
        });
        // Shows that the detection did read while the fault was set, so the message below was
        // earned by a failed read.
        EXPECT_GT(faults.reads(), 0u);
        const auto& asked = messages.scripted.asked();
        ASSERT_EQ(asked.size(), before + 1);
        EXPECT_EQ(asked.back().text, app::ResTextWith(20080, QString::fromStdString(cause)));
        EXPECT_FALSE(asked.back().text.contains(app::ResText(121)));
        EXPECT_EQ(asked.back().iconKind, 4);
    }
}

// One file and the kind the scan must recognise it as: 1 for the ANSI file, 2 for the Unicode
// file.
struct ScanCase {
    const char* fixture;
    int kind;
};

// Joins the dialog helpers with a parameter, so the same scan runs once for each file.
class MailboxScanTest : public MailboxSelectionTest,
                        public ::testing::WithParamInterface<ScanCase> {};

// Follows a whole scan: the file is chosen, its layout detected, the read pass fills the index,
// the dialog closes by itself, and the repair runs to its end. `act` does not close the dialog, so
// the command returning at all shows that the scan did.
TEST_P(MailboxScanTest, TheNormalScanFillsTheIndexOfTheFilesKindAndCloses) {
    Make();
    chosenFile = QString::fromStdString(test::fixturePath(GetParam().fixture).string());
    WithDialog([&](CTraversePstFile& dialog) {
        dialog.selectButton()->click();
        dialog.startButton()->click();
        // Either is right here: a small file may be read completely before the click returns, and
        // then the dialog is already closed.
        EXPECT_TRUE(dialog.readPassRunning() || !dialog.isVisible());
    });
    // The command returns when the dialog closes, but jobs may still be running. Every check below
    // needs their results, so this wait must come first.
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_TRUE(state().m_bReadPassStarted);
    EXPECT_TRUE(state().m_bReadPassActive);
    EXPECT_EQ(state().m_nPstKind, GetParam().kind);
    // The slot depends on the kind, so a file recognised as the wrong kind would leave this index
    // empty or missing.
    const auto index = state().IndexIn(app::IndexSlotFor(GetParam().kind, false));
    ASSERT_NE(index, nullptr);
    EXPECT_FALSE(index->empty());
    EXPECT_TRUE(messages.scripted.asked().empty());
    // The repair followed: folders filed, the summary shown once, the window usable again.
    EXPECT_FALSE(state().folders().empty());
    EXPECT_GT(state().Counts().m_nMailCount, 0u);
    // Exactly one entry: the summary must not be shown a second time.
    EXPECT_EQ(summaries, std::vector<bool>{false});
    EXPECT_TRUE(state().m_bRecoveredTreeReady);
    EXPECT_FALSE(state().m_bWorkerBusy);
    EXPECT_FALSE(state().m_bScanRunning);
    EXPECT_TRUE(frame->command(32793)->isEnabled());
    EXPECT_TRUE(frame->command(32794)->isEnabled());
    const auto& logRows = app::CVelmarqApp::instance()->m_arrLogInfo;
    // Makes sure there are rows enough for the subtraction below to mean something. With 10 rows,
    // the count would have to be 7.
    ASSERT_GE(logRows.size(), 5u);
    // The heading and the two rows of the end block are not numbered.
    EXPECT_EQ(state().m_nRepairedCount, static_cast<int>(logRows.size()) - 3);
}

const ScanCase kScanCases[] = {
    {"ansi/pstsdk-test_ansi.pst", 1},
    {"unicode/pstsdk-sample1.pst", 2},
};
// A test name may hold only letters, digits and underscores, while the paths contain slashes, dots
// and hyphens, so the names are made by testNameOf.
INSTANTIATE_TEST_SUITE_P(Fixtures, MailboxScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& param) { return test::testNameOf(param.param.fixture); });

TEST_F(MailboxSelectionTest, AdvanceScanAnsweredNoDoesNothingAndYesRescansTheLastFile) {
    Make();
    // Sets the flag directly, without a scan before it. The commands must be refreshed afterwards,
    // because triggering a disabled command does nothing.
    state().m_bEnableAdvanceScan = true;
    frame->RefreshCommands();
    messages.scripted.script({app::kAnswerNo});
    frame->command(32794)->trigger();
    // The mode is switched on only after the yes, so a refusal leaves the state as it was.
    EXPECT_FALSE(state().m_bAdvanceScan);
    ASSERT_EQ(messages.scripted.asked().size(), 1u);
    EXPECT_EQ(messages.scripted.asked()[0].text, app::ResText(224));

    // Stands for the file of an earlier scan. The rescan takes its path from the state, and nobody
    // chooses a file in this test.
    state().m_strSourcePath = test::fixturePath("unicode/pstsdk-sample1.pst");
    messages.scripted.script({app::kAnswerYes});
    bool autoStarted = false;
    // The window handed over may be the detection window, so it is ignored and the dialog is
    // looked up under the frame.
    WhenModalShows([&](QWidget*) {
        // The dialog starts by itself: the detection may already show over it.
        auto* dialog = frame->findChild<CTraversePstFile*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->pathEdit()->text(),
                  QString::fromStdString(state().m_strSourcePath.string()));
        autoStarted = true;
    });
    // Nothing presses Start or closes the dialog: it begins by itself and closes when the read
    // pass is done.
    frame->command(32794)->trigger();
    EXPECT_TRUE(autoStarted);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
    EXPECT_TRUE(state().m_bAdvanceScan);
    // The file is the Unicode one from the cases above, so its entries must be in the Unicode
    // slot.
    const auto index = state().IndexIn(app::IndexSlot::TreeUnicode);
    ASSERT_NE(index, nullptr);
    EXPECT_FALSE(index->empty());
}

}  // namespace
}  // namespace velmarq::testing
