// Questions are answered one by one: a job's end closes only the questions tied to it, and a
// message asked off the GUI thread is refused rather than shown there.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include "app/common/message_pictures.h"
#include "app/common/message_service.h"
#include "app/common/start_stop_dlg.h"
#include "app/jobs/gui_call.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scripted_message_service.h"

namespace velmarq::app {
namespace {

// Checks which questions a job's end closes and on which thread a message appears. A question may
// carry a job number; CloseQuestionsOf with that number ends it with kAnswerNo and leaves others
// open. Since ask blocks, the tests act from WhenModalShows callbacks, nested where one message
// stands on top of another. Calls from a worker need a GuiCallHost and a running event loop on the
// GUI thread to be shown, and are answered without a window otherwise. The last two tests cover
// the scripted service, which answers from a list.
constexpr std::uint64_t kStopJob = 7;
constexpr std::uint64_t kOtherJob = 8;

// Has the shape of a WhenModalShows callback, so it can be passed as it is. The first button is
// Yes or OK: the answer is kAnswerYes, or kAnswerNone when OK stands alone.
void ClickFirst(QWidget* modal) {
    auto* dialog = qobject_cast<CStartStopDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->buttons().front(), Qt::LeftButton);
}

// The calls nest: the tied ask waits, its callback makes the untied ask, and that one's callback
// does the closing. Ending job 8 changes nothing; ending job 7 hides the tied question under the
// message. The click then ends the message, and only after the inner ask has returned can the
// outer one return its kAnswerNo.
TEST(MessageService, AJobsEndClosesOnlyTheQuestionTiedToIt) {
    MessageDialogService messages;
    int untiedAnswer = 0;
    // Filled by the outer callback and read by the inner one. QPointer turns null if the dialog is
    // deleted, so it never holds a stale address.
    QPointer<QWidget> tied;
    testing::WhenModalShows([&](QWidget* question) {
        tied = question;
        // While the tied question waits, the user is told something else on top of it.
        testing::WhenModalShows(
            [&](QWidget* message) {
                EXPECT_EQ(messages.openQuestionCount(), 2);
                messages.CloseQuestionsOf(kOtherJob);
                EXPECT_TRUE(tied->isVisible());
                messages.CloseQuestionsOf(kStopJob);
                EXPECT_FALSE(tied->isVisible());
                EXPECT_TRUE(message->isVisible());
                ClickFirst(message);
            },
            question);
        // Blocks inside the outer callback until the message on top is clicked, so two questions
        // are open at that time.
        untiedAnswer = messages.ask("No record found.", kMessageError, true, false);
    });
    const int tiedAnswer = messages.ask("Do you want to stop the current process?",
                                        kMessageQuestion, false, true, kStopJob);
    EXPECT_EQ(tiedAnswer, kAnswerNo);
    EXPECT_EQ(untiedAnswer, kAnswerNone);
    EXPECT_EQ(messages.openQuestionCount(), 0);
}

TEST(MessageService, AJobsEndLeavesAnUntiedQuestionToTheUser) {
    MessageDialogService messages;
    testing::WhenModalShows([&](QWidget* question) {
        messages.CloseQuestionsOf(kStopJob);
        // The value for "no job" must not count as a match, or this call would close the questions
        // asked without one.
        messages.CloseQuestionsOf(kNoTiedJob);
        EXPECT_TRUE(question->isVisible());
        ClickFirst(question);
    });
    EXPECT_EQ(
        messages.ask("Do you want to stop the current process?", kMessageQuestion, false, true),
        kAnswerYes);
}

// Closing applies to the questions open at that moment. If the service remembered the job number,
// the second question would end with kAnswerNo before the click could give kAnswerYes.
TEST(MessageService, AQuestionClosedForItsJobLeavesTheNextOneOfThatJobAlone) {
    MessageDialogService messages;
    testing::WhenModalShows([&](QWidget*) { messages.CloseQuestionsOf(kStopJob); });
    EXPECT_EQ(messages.ask("first", kMessageQuestion, false, true, kStopJob), kAnswerNo);
    testing::WhenModalShows(ClickFirst);
    EXPECT_EQ(messages.ask("second", kMessageQuestion, false, true, kStopJob), kAnswerYes);
}

// Counts the messages Qt is given while it lives, instead of printing them.
class CountedQtMessages {
  public:
    // The former handler is kept so that the destructor can put it back.
    CountedQtMessages() : m_previous(qInstallMessageHandler(&Count)) { s_count = 0; }
    ~CountedQtMessages() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

  private:
    static void Count(QtMsgType, const QMessageLogContext&, const QString&) { ++s_count; }
    // Qt takes a plain function as handler, so the count cannot live in the object; it is atomic
    // because messages may come from a worker thread. A second object would set the count back to
    // zero, so one at a time is the rule.
    static inline std::atomic<int> s_count = 0;
    QtMessageHandler m_previous;
};

// The reverse nesting: here the tied question is on top. Its callback presses nothing, so the ask
// below it returns only because the job's end closes it; the message underneath is then still
// there to be clicked.
TEST(MessageService, AQuestionTiedToAJobOnTopOfAnUntiedMessageLeavesThatMessageOpen) {
    MessageDialogService messages;
    int tiedAnswer = 0;
    testing::WhenModalShows([&](QWidget* message) {
        testing::WhenModalShows(
            [&](QWidget*) {
                messages.CloseQuestionsOf(kStopJob);
                EXPECT_TRUE(message->isVisible());
            },
            message);
        tiedAnswer = messages.ask("Stop?", kMessageQuestion, false, true, kStopJob);
        EXPECT_TRUE(message->isVisible());
        ClickFirst(message);
    });
    EXPECT_EQ(messages.ask("Scan another file?", kMessageQuestion, false, true), kAnswerYes);
    EXPECT_EQ(tiedAnswer, kAnswerNo);
}

// Without anything on the GUI thread to serve the hand-over, a worker's question gets "no" and no
// window is made on the worker.
TEST(MessageService, AMessageThatCannotReachTheGuiThreadIsAnsweredNo) {
    // In place before the worker starts, so that the reports of its three calls are counted, one
    // for each.
    const CountedQtMessages reported;
    MessageDialogService messages;
    int question = 0;
    int okOnly = 0;
    int direct = 0;
    std::thread worker([&] {
        question = messages.ask("Do you want to stop?", kMessageQuestion, false, true);
        okOnly = messages.ask("Not a valid PST file.", kMessageError, true, false);
        direct = ShowMessageDialog("Do you want to stop?", kMessageQuestion, false, false);
    });
    // Holds the GUI thread until the worker is done, so no event is handled meanwhile. The calls
    // must return by themselves; if they waited for the GUI thread, both threads would wait for
    // ever.
    worker.join();
    EXPECT_EQ(question, kAnswerNo);
    EXPECT_EQ(okOnly, kAnswerNone);
    EXPECT_EQ(direct, kAnswerNo);
    EXPECT_EQ(reported.count(), 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A worker's question is shown on the GUI thread while the worker waits, and the worker gets the
// answer the user gave.
TEST(MessageService, AWorkersQuestionShowsOnTheGuiThreadAndHandsBackTheAnswer) {
    // Must exist before the worker asks and until it has its answer, since it serves the hand-over
    // to this thread.
    const app::GuiCallHost host;
    MessageDialogService messages;
    QThread* dialogThread = nullptr;
    testing::WhenModalShows([&](QWidget* dialog) {
        dialogThread = dialog->thread();
        ClickFirst(dialog);
    });
    // Marks "not answered yet" for the poll below, so it must not equal a real answer, or the loop
    // would never quit.
    std::atomic<int> answer = -100;
    std::thread worker(
        [&] { answer = messages.ask("Do you want to stop?", kMessageQuestion, false, true); });
    // This thread has to show the dialog, so it runs an event loop instead of joining at once,
    // which would block it. The timer looks every 10 ms whether the worker has stored its answer;
    // the join after the loop then has little left to wait for.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answer != -100)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    worker.join();
    EXPECT_EQ(answer, kAnswerYes);
    // The thread was noted while the dialog was up, so nothing here touches a dialog that may be
    // gone.
    EXPECT_EQ(dialogThread, QApplication::instance()->thread());
}

TEST(MessageService, WithoutAFrameTheMessageStillShowsAndAnswers) {
    testing::WhenModalShows(ClickFirst);
    EXPECT_EQ(ShowMessageDialog("Do you want to replace it?", kMessageQuestion, false, false),
              kAnswerYes);
}

// Two answers serve three messages, because one with a lone OK takes none from the script. The
// first gives kAnswerNone, the second takes kAnswerNo, the third kAnswerYes, and none is left.
TEST(ScriptedMessages, RecordWhatWasShownAndAnswerFromTheScript) {
    testing::ScriptedMessageService messages;
    messages.script({kAnswerNo, kAnswerYes});
    EXPECT_EQ(messages.ask("Error in opening file.", kMessageInformation, true, false),
              kAnswerNone);
    EXPECT_EQ(messages.ask("Stop?", kMessageQuestion, false, true, kStopJob), kAnswerNo);
    EXPECT_EQ(messages.ask("Replace?", kMessageQuestion, false, false), kAnswerYes);
    ASSERT_EQ(messages.asked().size(), 3u);
    EXPECT_EQ(messages.asked()[0].buttons, QStringList{"OK"});
    EXPECT_EQ(messages.asked()[1].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(messages.asked()[1].tiedJob, kStopJob);
    EXPECT_EQ(messages.asked()[2].buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(messages.answersLeft(), 0u);
}

TEST(ScriptedMessages, AQuestionBeyondTheScriptFailsTheTestAndAnswersNo) {
    testing::ScriptedMessageService messages;
    int answer = 0;
    // The failure is expected: the macro catches it and passes only if exactly one non-fatal
    // failure with this text is raised. The question must still get an answer, so that the caller
    // can go on.
    EXPECT_NONFATAL_FAILURE(answer = messages.ask("Stop?", kMessageQuestion, false, true),
                            "no answer for: Stop?");
    EXPECT_EQ(answer, kAnswerNo);
}

}  // namespace
}  // namespace velmarq::app
