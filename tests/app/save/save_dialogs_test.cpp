// The save's dialogs over fakes: the destination dialogs leave their answer in the state, the
// keys that must not close them do not, the progress dialog steps as the job reports and closes
// only at the job's end, and Stop or the close button ask first and stop only a running job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/common/res_text.h"
#include "app/common/start_stop_dlg.h"
#include "app/filing/recovery_state.h"
#include "app/save/change_destination_dlg.h"
#include "app/save/save_engine_sink.h"
#include "app/save/save_message_dlgs.h"
#include "app/save/save_msg_eml_dlg.h"
#include "app/save/save_pst_file_dlg.h"
#include "tests/support/gui_call_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::testing {
namespace {

using app::kAnswerNo;
using app::kAnswerYes;

// The focus widget is looked up again before each key because a key may move the focus. A dialog
// without a focused child gets the key itself. Nothing is checked here: the caller looks
// afterwards whether the dialog is still open.
void PressKeys(QWidget* dialog) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog,
                        static_cast<Qt::Key>(key));
}

class DestinationDialogTest : public ::testing::Test {
  protected:
    app::RecoveryState state;
    QStringList titles;
    // The chooser's answer is read when Browse is pressed, not when the dialog is built, so a test
    // can change it between the two. An empty string stands for a cancelled browser.
    QString chosen = QStringLiteral("/chosen place");

    void SetUp() override {
        // The file name in the output path is the base name, a space, the repaired word and
        // ".pst". The dialogs should show and replace the folder part and leave that name alone.
        state.m_strSourceBaseName = "outlook";
        state.m_szRepairedWord = "Repaired";
        state.m_strOutputPath = "/mail/outlook Repaired.pst";
    }
    // The returned function captures the fixture, so it records titles in and answers from the
    // running test's own members.
    app::ChooseFolderFn chooser() {
        return [this](QWidget*, const QString& title) {
            titles << title;
            return chosen;
        };
    }
};

TEST_F(DestinationDialogTest, PresetsPstAndEachRadioSetsItsFormat) {
    app::CChangeDestinationPathDlg dialog(state, chooser());
    // Nothing has been clicked yet: building the dialog is what writes the PST format into the
    // state.
    EXPECT_EQ(state.m_nSaveFormat, engine::SAVE_ALL_PST);
    EXPECT_TRUE(dialog.formatButton(engine::SAVE_ALL_PST)->isChecked());
    // From "/mail/outlook Repaired.pst" the field takes the part up to and including the last
    // slash, "/mail/".
    EXPECT_EQ(dialog.destinationEdit()->text(), QStringLiteral("/mail/"));
    EXPECT_TRUE(dialog.destinationEdit()->isReadOnly());
    // The loop counts through the enumerators, so it needs the formats from SAVE_ALL_MSG to
    // SAVE_ALL_PDF to be consecutive and each to have a button. A format put between them without
    // one would make formatButton's result unusable here.
    for (int format = engine::SAVE_ALL_MSG; format <= engine::SAVE_ALL_PDF; ++format) {
        dialog.formatButton(format)->click();
        EXPECT_EQ(state.m_nSaveFormat, format);
    }
}

TEST_F(DestinationDialogTest, BrowseThenOkBuildsThePathAndAnEmptyFieldKeepsIt) {
    {
        app::CChangeDestinationPathDlg dialog(state, chooser());
        dialog.browseButton()->click();
        EXPECT_EQ(titles, QStringList{QStringLiteral("Select Destination:")});
        EXPECT_EQ(dialog.destinationEdit()->text(), chosen);
        dialog.okButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The chosen folder has no trailing slash, so OK has to add one: "/chosen place" becomes
        // "/chosen place/outlook Repaired.pst". Browse by itself has so far changed just the
        // field.
        EXPECT_EQ(state.m_strOutputPath, "/chosen place/outlook Repaired.pst");
        // OK leaves the dialog result at -1; closing by the window's button writes 2 instead,
        // which is how a caller reading the state can tell the two apart.
        EXPECT_EQ(state.m_nDialogResult, -1);
    }
    {
        // A cancelled browser changes nothing.
        chosen.clear();
        state.m_strOutputPath = "outlook Repaired.pst";  // no folder part: the field is empty
        app::CChangeDestPathDlg dialog(state, chooser());
        dialog.browseButton()->click();
        EXPECT_TRUE(dialog.destinationEdit()->text().isEmpty());
        // With an empty field OK must keep the old path. Joining an empty folder and the name
        // would give "/outlook Repaired.pst", a file in the root.
        dialog.okButton()->click();
        EXPECT_EQ(state.m_strOutputPath, "outlook Repaired.pst");
    }
}

TEST_F(DestinationDialogTest, TheOneMailDialogHasNoFormatsAndLeavesTheFormat) {
    // Set before the dialog is built, to a value that differs from the PST preset of the dialog
    // with formats, so a constructor that still applied the preset would be caught.
    state.m_nSaveFormat = engine::SAVE_ONE_PDF;
    app::CChangeDestPathDlg dialog(state, chooser());
    EXPECT_EQ(dialog.formatButton(engine::SAVE_ALL_PST), nullptr);
    EXPECT_TRUE(dialog.findChildren<QRadioButton*>().isEmpty());
    EXPECT_EQ(state.m_nSaveFormat, engine::SAVE_ONE_PDF);
}

TEST_F(DestinationDialogTest, KeysDoNothingAndTheCloseButtonAnswersTwo) {
    for (const bool withFormats : {true, false}) {
        SCOPED_TRACE(withFormats);
        // Both passes share one state. Without this reset the 2 written in the first pass would
        // satisfy the check in the second, even if that dialog wrote nothing.
        state.m_nDialogResult = -1;
        std::unique_ptr<app::CChangeDestinationPathDlg> dialog;
        if (withFormats)
            dialog = std::make_unique<app::CChangeDestinationPathDlg>(state, chooser());
        else
            dialog = std::make_unique<app::CChangeDestPathDlg>(state, chooser());
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        // Starts false, so the test also fails if the callback below does not run.
        bool stillOpen = false;
        // Registered before exec(), which blocks until the dialog ends; the callback then acts
        // from inside the modal loop.
        WhenModalShows([&](QWidget* widget) {
            PressKeys(widget);
            // Lets a close that was merely queued by the keys take effect before visibility is
            // read.
            QApplication::processEvents();
            stillOpen = widget->isVisible();
            widget->close();
        });
        dialog->exec();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(state.m_nDialogResult, 2);
        // Closing by the window's button must leave the path as SetUp made it.
        EXPECT_EQ(state.m_strOutputPath, "/mail/outlook Repaired.pst");
    }
}

TEST(OversizeDialog, EnterContinuesEscapeAndAbortEnd) {
    app::RecoveryState state;
    const struct {
        // Each case gets the dialog itself, not the widget that the modal callback reports,
        // because two of the cases need its named buttons.
        std::function<void(app::COversizePSTMsgDlg&)> act;
        bool goesOn;
    } cases[] = {
        {[](app::COversizePSTMsgDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
        {[](app::COversizePSTMsgDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {[](app::COversizePSTMsgDlg& d) { d.abortButton()->click(); }, false},
        {[](app::COversizePSTMsgDlg& d) { d.continueButton()->click(); }, true},
    };
    for (const auto& c : cases) {
        // Starts at the opposite of the expected answer, so the dialog has to write it. For
        // Return, which goes on, the flag starts false and must end true; for Escape it starts
        // true and must end false.
        state.m_bOversizeContinue = !c.goesOn;
        app::COversizePSTMsgDlg dialog(state);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        WhenModalShows([&](QWidget*) { c.act(dialog); });
        dialog.exec();
        EXPECT_EQ(state.m_bOversizeContinue, c.goesOn);
    }
}

TEST(PstSaveMessageDialog, OkEnterAndEscapeEachEndIt) {
    // Zero is no key here but the pass that clicks OK. The casts give the list one element type.
    for (const int key : {0, int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        app::CPstSaveMsgDlg dialog(QStringLiteral("Saved <here>"), app::kMessageInformation);
        EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Saved <here>"));
        // Plain text keeps "<here>" as visible characters; read as rich text it could be taken for
        // a tag and vanish from the message.
        EXPECT_EQ(dialog.messageLabel()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        bool okShown = false;
        WhenModalShows([&](QWidget* widget) {
            okShown = dialog.okButton()->isVisible();
            if (key == 0)
                dialog.okButton()->click();
            else
                QTest::keyClick(widget->focusWidget() ? widget->focusWidget() : widget,
                                static_cast<Qt::Key>(key));
        });
        // Keeps a failing key from hanging the run: after three seconds the failure is recorded
        // and done() ends exec(). The dialog is the timer's context object, so when a pass ends in
        // time its timer goes with the dialog and cannot fire into the next one.
        QTimer::singleShot(3000, &dialog, [&dialog] {
            ADD_FAILURE() << "the key did not close the dialog";
            dialog.done(-1);
        });
        dialog.exec();
        EXPECT_TRUE(okShown) << key;
    }
}

// A job body that waits until the test lets it go or a stop is requested, and says which.
struct HeldBody {
    // Guards the released flag. The two atomics are written on the worker and can be read from the
    // GUI thread without the lock.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> entered{false};

    // Releasing is permanent and may come before the body starts: run() tests the flag before it
    // waits, so it then returns at once. A body that must hold a second job therefore has to be a
    // new one.
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    int run(engine::JobControl& control) {
        entered = true;
        std::unique_lock lock(mutex);
        // Waits in slices of 5 ms because release() notifies the condition but a stop request does
        // not; a stop is noticed at the next slice. Looping over both conditions also makes a
        // spurious wakeup harmless.
        while (!released && !control.stopping())
            changed.wait_for(lock, std::chrono::milliseconds(5));
        // Read after the loop, so a body that was released and not stopped reports false. This is
        // how the tests tell a save that ran to its end from one that was stopped.
        sawStop = control.stopping();
        return 0;
    }
};

// A message service whose stop question stays open until the job's end closes it: the job is let
// go while the question is shown.
class QuestionOpenAtTheEnd final : public app::IMessageService {
  public:
    explicit QuestionOpenAtTheEnd(HeldBody& body) : m_body(body) {}
    // Stands in for a modal question: it notes the job the question is tied to, lets that job go
    // and blocks in a nested loop. The pointer is set before the release so that the closing call
    // finds the loop, and quit() works only on a loop already running, so the job's end has to
    // arrive through this loop's events. The pointer is cleared afterwards because the loop is a
    // local.
    int ask(const QString&, int, bool, bool, std::uint64_t tiedJob, int) override {
        ++asked;
        m_open = tiedJob;
        QEventLoop loop;
        m_loop = &loop;
        m_body.release();
        loop.exec();
        m_loop = nullptr;
        // A question closed by the job's end counts as No, so the dialog has no reason to request
        // a stop.
        return kAnswerNo;
    }
    // Records each call, but ends the loop only for the job the open question is tied to. With no
    // question open the pointer is null and the call is just recorded.
    void CloseQuestionsOf(std::uint64_t jobId) override {
        closed.push_back(jobId);
        if (m_loop && jobId == m_open)
            m_loop->quit();
    }
    int asked = 0;
    std::vector<std::uint64_t> closed;

  private:
    // Held by reference, so the body must outlive this service.
    HeldBody& m_body;
    std::uint64_t m_open = 0;
    QEventLoop* m_loop = nullptr;
};

class SaveProgressDialogTest : public GuiCallFixture {
  protected:
    ScriptedMessageService messages;
    app::JobRunner jobs;
    HeldBody body;
    // Set by the job's end slot, which tells the tests that the end was delivered and not merely
    // that the body returned.
    bool ended = false;

    // Starts the held job for the dialog; its end closes the dialog.
    std::function<std::optional<app::JobHandle>()> starter(app::CSavePstFileDlg& dialog) {
        // The dialog's Run() calls this to start the job; an empty result would mean the job was
        // refused. The end slot sets the flag before it tells the dialog, so the flag already
        // holds when Run() returns. The dialog is captured by reference and has to outlive the
        // job.
        return [this, &dialog] {
            return jobs.Start<int>(
                app::JobKind::Progress, {},
                [this](engine::JobControl& control) { return body.run(control); },
                [this, &dialog](app::JobHandle, std::optional<int>) {
                    ended = true;
                    dialog.OnJobEnded();
                });
        };
    }
    QString stopQuestion() const { return app::ResText(128); }
};

TEST_F(SaveProgressDialogTest, StepsStopFiveShortAndTextsFollowTheReports) {
    app::CSavePstFileDlg dialog(messages, jobs, 100);
    for (int i = 0; i < 100; ++i) {
        engine::ItemDoneRecord item;
        // Distinct ids make these a hundred different items; a repeated id could be taken for a
        // second report of the same one.
        item.item.nid = static_cast<std::uint64_t>(i + 1);
        item.subject = "Item " + std::to_string(i);
        dialog.OnItemDone(item);
    }
    // The bar stops at the total less five: 100 reports of 100 give 95, while the text still
    // follows the last report.
    EXPECT_EQ(dialog.progressBar()->value(), 95);
    EXPECT_EQ(dialog.itemText()->text(), QStringLiteral("Item 99"));

    app::CSavePstFileDlg few(messages, jobs, 5);
    for (int i = 0; i < 5; ++i)
        few.OnItemDone({});
    // With a total of five the same rule leaves no room, 5 - 5 = 0, so the bar must stay at zero
    // and not go negative.
    EXPECT_EQ(few.progressBar()->value(), 0);
}

TEST_F(SaveProgressDialogTest, AMailCountsOnceAndOnlyWithASubject) {
    app::CSavePstFileDlg dialog(messages, jobs, 50);
    engine::ItemRowRecord row;
    row.item.nid = 33;
    row.pszSubject = "Hello <you>";
    dialog.OnMailItem(row);
    engine::ItemDoneRecord own;
    own.item = row.item;
    own.subject = row.pszSubject;
    // Matched by item id, 33 in both records. The text must keep its "Subject: " prefix too, which
    // an item's own report does not add.
    dialog.OnItemDone(own);  // the mail's own report: not a second step
    EXPECT_EQ(dialog.steps(), 1);
    EXPECT_EQ(dialog.itemText()->text(), QStringLiteral("Subject: Hello <you>"));

    engine::ItemRowRecord bare;
    bare.item.nid = 34;
    dialog.OnMailItem(bare);  // no subject: nothing changes, nothing counted
    EXPECT_EQ(dialog.steps(), 1);
    EXPECT_EQ(dialog.itemText()->text(), QStringLiteral("Subject: Hello <you>"));

    engine::ItemDoneRecord textless;
    textless.item.nid = 35;
    dialog.OnItemDone(textless);  // an item without text: emptied, and counted
    EXPECT_EQ(dialog.steps(), 2);
    EXPECT_TRUE(dialog.itemText()->text().isEmpty());

    dialog.OnSetFolderStatus(std::string("Inbox"));
    EXPECT_EQ(dialog.folderText()->text(), QStringLiteral("Saving Mails of Folder: Inbox"));
    // A missing name has its own fixed text for the lost items, not the usual prefix with nothing
    // after it.
    dialog.OnSetFolderStatus(std::nullopt);
    EXPECT_EQ(dialog.folderText()->text(), QStringLiteral("Saving mails of folder: Lost&Found"));
    dialog.OnResetProgress();
    EXPECT_TRUE(dialog.folderText()->text().isEmpty());
    EXPECT_EQ(dialog.progressBar()->value(), 0);
}

TEST_F(SaveProgressDialogTest, TheSinkReportsFromTheWorkerOnTheGuiThread) {
    app::CSavePstFileDlg dialog(messages, jobs, 20);
    auto sink = std::make_shared<app::CSaveEngineSink>(&dialog);
    std::atomic<bool> done{false};
    // The reports come from a plain thread, while Qt widgets may be touched only on the GUI
    // thread, so the sink has to carry them across.
    std::thread worker([&] {
        sink->FolderStatus({std::string("Sent Items")});
        engine::ItemRowRecord row;
        row.pszSubject = "From the worker";
        sink->MailItemDone(row);
        done = true;
    });
    // Waiting this way keeps the GUI thread's events running while the worker reports. Joining
    // first would block the thread that has to handle them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(dialog.folderText()->text(), QStringLiteral("Saving Mails of Folder: Sent Items"));
    EXPECT_EQ(dialog.itemText()->text(), QStringLiteral("Subject: From the worker"));
    // A report for a dialog that is gone is dropped.
    auto orphan = std::make_shared<app::CSaveEngineSink>(nullptr);
    orphan->JobDone();
}

TEST_F(SaveProgressDialogTest, StopOkShowsTheWaitAndTheDialogClosesAtTheJobsEnd) {
    app::CSavePstFileDlg dialog(messages, jobs, 10);
    // A single answer is scripted, as just one question is expected.
    messages.script({kAnswerYes});
    bool openAfterStop = false;
    QString notice;
    // The body is not released in this test, so the job can end only by the stop request. That
    // makes the final sawStop check prove that the Yes reached the job.
    WhenModalShows([&](QWidget*) {
        dialog.stopButton()->click();
        notice = dialog.folderText()->text();
        openAfterStop = dialog.isVisible();
        dialog.stopButton()->click();  // a second press while stopping asks nothing more
    });
    dialog.Run(starter(dialog));
    EXPECT_TRUE(openAfterStop);
    EXPECT_EQ(notice, QStringLiteral("Wait while stopping process..."));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(body.sawStop);
    // Asserted, not expected, because the lines below index the first question.
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, stopQuestion());
    EXPECT_EQ(messages.asked()[0].iconKind, app::kMessageQuestion);
    EXPECT_FALSE(messages.asked()[0].okOnly);
    // The question must carry the job's id; that is what lets CloseQuestionsOf() close it when the
    // job ends first.
    EXPECT_NE(messages.asked()[0].tiedJob, app::kNoTiedJob);
}

TEST_F(SaveProgressDialogTest, StopCancelLetsTheSaveEndByItself) {
    app::CSavePstFileDlg dialog(messages, jobs, 10);
    messages.script({kAnswerNo});
    WhenModalShows([&](QWidget*) {
        dialog.close();  // the close button asks as Stop does
        EXPECT_TRUE(dialog.isVisible());
        // After a No the job is still held, so the test has to let it go or Run() would not
        // return.
        body.release();
    });
    dialog.Run(starter(dialog));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(body.sawStop);
    EXPECT_EQ(messages.asked().size(), 1u);
}

TEST_F(SaveProgressDialogTest, TheJobEndingUnderTheQuestionClosesItAndStopsNothing) {
    QuestionOpenAtTheEnd held(body);
    app::CSavePstFileDlg dialog(held, jobs, 10);
    // The click returns only after the question has closed: Stop asks, the fake releases the job,
    // the job's end closes the question and the click goes on with No. Afterwards nothing may have
    // been stopped.
    WhenModalShows([&](QWidget*) { dialog.stopButton()->click(); });
    dialog.Run(starter(dialog));
    EXPECT_EQ(held.asked, 1);
    EXPECT_FALSE(body.sawStop);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(held.closed.empty());
    EXPECT_FALSE(jobs.IsRunning(app::JobKind::Progress));
}

TEST_F(SaveProgressDialogTest, StopAfterTheEndClosesWithoutAsking) {
    app::CSavePstFileDlg dialog(messages, jobs, 10);
    WhenModalShows([&](QWidget*) {
        body.release();
        // The end slot runs while events are processed here, so Stop is pressed with the job known
        // to be over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        dialog.stopButton()->click();
    });
    // An end slot that leaves the dialog open: Stop, pressed after it, just closes.
    dialog.Run([this] {
        return jobs.Start<int>(
            app::JobKind::Progress, {},
            [this](engine::JobControl& control) { return body.run(control); },
            [this](app::JobHandle, std::optional<int>) { ended = true; });
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(messages.asked().empty());
}

TEST(SaveProgressDialogRefused, ARefusedJobShowsNothing) {
    ScriptedMessageService messages;
    app::JobRunner jobs;
    app::CSavePstFileDlg dialog(messages, jobs, 10);
    // No modal callback is registered, so a dialog that opened in spite of the refusal would block
    // here.
    dialog.Run([] { return std::optional<app::JobHandle>(); });
    EXPECT_FALSE(dialog.isVisible());
}

class OneMailDialogTest : public SaveProgressDialogTest {
  protected:
    std::vector<std::filesystem::path> opened;
    app::FolderOpening answer = app::FolderOpening::Opened;  // what the opener answers
    // The answer is read when the link is clicked, so a test can change it after the opener was
    // made.
    app::OpenFolderFn opener() {
        return [this](const std::filesystem::path& folder) {
            opened.push_back(folder);
            return answer;
        };
    }
};

TEST_F(OneMailDialogTest, WaitsThenShowsTheResultAndTheLinkOpensTheFolder) {
    app::CSaveMsgEmlDlg dialog(messages, jobs, opener());
    app::SaveResultText saved{QStringLiteral("Message saved successfully."),
                              app::kMessageInformation, true, true};
    bool waiting = false;
    // Looks at both phases from inside one modal run: the wait text without the link while the
    // body is held, then the reverse once the result is in. OK is not pressed, so Run() returning
    // shows that a link whose folder opened closes the dialog.
    WhenModalShows([&](QWidget*) {
        waiting = dialog.waitText()->isVisible() && !dialog.link()->isVisible();
        body.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.finished(); }, 5000));
        EXPECT_TRUE(dialog.link()->isVisible());
        EXPECT_FALSE(dialog.waitText()->isVisible());
        QTest::mouseClick(dialog.link(), Qt::LeftButton);
    });
    dialog.Run([&] {
        // Unlike the progress dialog's starter, this end slot does not close the dialog but hands
        // it the result, which makes finished() true.
        return jobs.Start<int>(
            app::JobKind::Item, {}, [this](engine::JobControl& c) { return body.run(c); },
            [&](app::JobHandle, std::optional<int>) { dialog.ShowFinished(saved, "/x/repaired"); });
    });
    EXPECT_TRUE(waiting);
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{"/x/repaired"});
    EXPECT_TRUE(messages.asked().empty());
}

// A folder that did not show: the dialog stays, says why and names the folder.
TEST_F(OneMailDialogTest, AFolderThatDidNotShowIsNamedWithTheReason) {
    const struct {
        app::FolderOpening answer;
        int reason;
    } cases[] = {
        {app::FolderOpening::NoViewer, 20091},    // nothing on the desktop shows folders
        {app::FolderOpening::NotAFolder, 20095},  // moved or deleted since the save
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        answer = c.answer;
        // The fixture's list is shared by both cases, so the first folder has to go before the
        // second is counted.
        opened.clear();
        app::CSaveMsgEmlDlg dialog(messages, jobs, opener());
        bool stayed = false;
        QString text;
        WhenModalShows([&](QWidget*) {
            QTest::mouseClick(dialog.link(), Qt::LeftButton);
            QApplication::processEvents();
            // The link is hidden after the failed opening, while the dialog stays up to show the
            // reason; OK then ends it.
            stayed = dialog.isVisible() && !dialog.link()->isVisible();
            text = dialog.resultText()->text();
            dialog.okButton()->click();
        });
        // The braces and underscores in the folder's name must come through the text substitution
        // unchanged. The expected text is the result, a blank line, then the reason with the full
        // path.
        dialog.RunDoneOnly({QStringLiteral("Saved."), app::kMessageInformation, true, true},
                           "/x/repaired {1_2_2026_3_4_5}");
        EXPECT_EQ(opened, std::vector<std::filesystem::path>{"/x/repaired {1_2_2026_3_4_5}"});
        EXPECT_TRUE(stayed);
        EXPECT_EQ(text,
                  QStringLiteral("Saved.\n\n") +
                      app::ResTextWith(c.reason, QStringLiteral("/x/repaired {1_2_2026_3_4_5}")));
    }
}

TEST_F(OneMailDialogTest, TheCloseButtonAsksWhileTheJobRunsAndAStopEndsWithoutTheLink) {
    app::CSaveMsgEmlDlg dialog(messages, jobs, opener());
    messages.script({kAnswerYes});
    QString notice;
    bool finishedWithoutLink = false;
    bool okShown = false;
    WhenModalShows([&](QWidget*) {
        dialog.close();
        notice = dialog.waitText()->text();
        // The stop is noticed on the worker at the body's next wait slice, and its end arrives
        // through events, so the result has to be waited for. The body is not released here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.finished(); }, 5000));
        finishedWithoutLink = dialog.isVisible() && !dialog.link()->isVisible();
        okShown = dialog.okButton()->isVisible() && dialog.okButton()->isDefault();
        dialog.close();  // finished: closes without asking
    });
    dialog.Run([&] {
        return jobs.Start<int>(
            app::JobKind::Item, {}, [this](engine::JobControl& c) { return body.run(c); },
            [&](app::JobHandle, std::optional<int>) {
                dialog.ShowFinished({app::ResText(20046), app::kMessageInformation, false, false},
                                    {});
            });
    });
    EXPECT_EQ(notice, QStringLiteral("Wait while stopping process..."));
    EXPECT_TRUE(body.sawStop);
    EXPECT_TRUE(finishedWithoutLink);
    EXPECT_TRUE(okShown);
    EXPECT_EQ(messages.asked().size(), 1u);
    EXPECT_TRUE(opened.empty());
}

TEST_F(OneMailDialogTest, WhileTheMailIsSavedKeysDoNothingAndThenOkEnterAndEscapeEachCloseIt) {
    for (const int key : {0, int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        // A new body for each pass, since a released one stays released: the second pass would
        // otherwise finish before the keys could be tried on a running save.
        HeldBody held;
        app::CSaveMsgEmlDlg dialog(messages, jobs, opener());
        bool openWhileSaving = false;
        bool okHiddenWhileSaving = false;
        WhenModalShows([&](QWidget*) {
            okHiddenWhileSaving = !dialog.okButton()->isVisible();
            PressKeys(&dialog);
            QApplication::processEvents();
            openWhileSaving = dialog.isVisible() && !dialog.finished();
            held.release();
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.finished(); }, 5000));
            if (key == 0)
                dialog.okButton()->click();
            else
                QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog,
                                static_cast<Qt::Key>(key));
        });
        // Longer than the five seconds allowed for the job's end above, so a save that does not
        // finish is reported by that wait first, before this one ends the dialog.
        QTimer::singleShot(8000, &dialog, [&dialog] {
            ADD_FAILURE() << "the key did not close the dialog";
            dialog.done(-1);
        });
        dialog.Run([&] {
            return jobs.Start<int>(
                app::JobKind::Item, {}, [&held](engine::JobControl& c) { return held.run(c); },
                [&](app::JobHandle, std::optional<int>) {
                    dialog.ShowFinished(
                        {QStringLiteral("Saved."), app::kMessageInformation, true, false}, {});
                });
        });
        EXPECT_TRUE(openWhileSaving) << key;
        EXPECT_TRUE(okHiddenWhileSaving) << key;
        // Escape during the save must not count as the close button: it neither closes the dialog
        // nor brings up the stop question.
        EXPECT_TRUE(messages.asked().empty()) << key;
    }
}

TEST_F(OneMailDialogTest, DoneOnlyShowsTheResultAtOnce) {
    app::CSaveMsgEmlDlg dialog(messages, jobs, opener());
    bool shown = false;
    WhenModalShows([&](QWidget*) {
        // Read as soon as the dialog shows: with no job to wait for it must already be finished.
        // The link stays hidden although a folder is given below, because the result's flags are
        // false.
        shown = dialog.finished() && dialog.resultText()->text() == QStringLiteral("x") &&
                !dialog.link()->isVisible();
        dialog.close();
    });
    dialog.RunDoneOnly({QStringLiteral("x"), app::kMessageError, false, false}, "/f");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.asked().empty());
}

}  // namespace
}  // namespace velmarq::testing
