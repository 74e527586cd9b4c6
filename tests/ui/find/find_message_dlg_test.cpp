// "Find Message" driven offscreen over rows given to it: Find Now only with a criterion, hits in
// the list while the search runs, Stop and Close during a search (the dialog stays until the
// worker has ended), the end messages, sorting by the headers, the Save As menu and the preview.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/common/res_text.h"
#include "app/find/find_message_search.h"
#include "app/jobs/busy_indicator.h"
#include "tests/support/fake_view_frame.h"
#include "tests/support/job_gates.h"
#include "tests/ui/mail/mail_rows.h"
#include "ui/controls/my_edit_ctrl.h"
#include "ui/find/find_message_dlg.h"
#include "ui/find/find_message_hit_list.h"
#include "ui/find/find_message_hit_model.h"

namespace velmarq::ui {
namespace {

using testing::MailRow;

// Midnight exactly, so adding whole days of 86400 seconds lands on the first second of a later
// day; the date test relies on that edge.
constexpr std::int64_t kMarch5 = 1709596800;  // 2024-03-05 00:00 UTC

// The rows of a search, with a gate in front of each row read, so that a test holds the worker
// where it wants it.
class GatedRows final : public app::ISearchRowSource {
  public:
    GatedRows(const app::ISearchRowSource& inner, std::shared_ptr<testing::JobGate> gate)
        : m_inner(inner), m_gate(std::move(gate)) {}
    std::size_t FolderCount() const override { return m_inner.FolderCount(); }
    const std::string& FolderName(std::size_t f) const override { return m_inner.FolderName(f); }
    int FolderType(std::size_t f) const override { return m_inner.FolderType(f); }
    std::size_t RowCount(std::size_t f) const override { return m_inner.RowCount(f); }
    // Only this call goes through the gate, so names, types and counts stay readable while the
    // worker is held. Pass() comes before the read: a hold at 4 lets three rows through and stops
    // in front of the fourth.
    const app::MailItemSummary& Row(std::size_t f, std::size_t r) const override {
        m_gate->Pass();
        return m_inner.Row(f, r);
    }

  private:
    // Held by reference, so the inner rows must outlive this object; the fixture declares
    // folderRows before gated for that.
    const app::ISearchRowSource& m_inner;
    // Shared with the fixture, which checks IsHeld() and calls Release() on the test's thread
    // while the worker waits in Pass().
    std::shared_ptr<testing::JobGate> m_gate;
};

class SearchOptionDlgTest : public ::testing::Test {
  protected:
    // A mail folder of `count` mails from "ann" (subjects "s0", "s1" ...), the i-th a day apart.
    void FillInbox(int count) {
        app::itemsintreeview folder;
        folder.name = "Inbox";
        folder.nItemType = app::kMailFolderType;
        app::MailChain rows;
        for (int i = 0; i < count; ++i) {
            testing::MailRowSpec spec;
            spec.from = "ann";
            spec.subject = "s" + std::to_string(i);
            // A higher index is an older mail. With count 3, s0 falls on 8 March, s1 on 7 March
            // and s2 on 6 March, each at 00:00 UTC.
            spec.unixSeconds = kMarch5 + (count - i) * 86400;
            // The ids run from 100 in row order, so the mail "s1" has nid 101, which the save and
            // preview tests look for.
            rows.push_back(MailRow(spec, static_cast<std::uint64_t>(100 + i)));
        }
        folder.pItems = std::move(rows);
        // The folder goes into the frame that the dialog is built on, so the tests call this
        // before Make().
        frame.recovery.folders().push_back(std::move(folder));
    }

    // The dialog; its worker is held before the `holdAt`-th row read when holdAt is not 0.
    CSearchOptionDlg& Make(std::size_t holdAt = 0) {
        // With 0 no gate is made and gated stays null, so the dialog is handed no row source from
        // here and searches the frame's folders unhindered.
        if (holdAt != 0) {
            gate = std::make_shared<testing::JobGate>(holdAt);
            folderRows = std::make_unique<app::RecoveredFolderRows>(frame.recovery.folders());
            gated = std::make_unique<GatedRows>(*folderRows, gate);
        }
        dialog = std::make_unique<CSearchOptionDlg>(frame, nullptr, gated.get());
        // Watches the hit model through each insert, sort and clear of the test. In Fatal mode an
        // inconsistent signal or index aborts the run instead of only logging a warning.
        tester = std::make_unique<QAbstractItemModelTester>(
            &dialog->hits(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        dialog->show();
        return *dialog;
    }

    // Setting the text is what enables Find Now, and click() on a disabled button does nothing, so
    // the order matters. The click runs its slot before returning, so a test may check the
    // searching state straight afterwards.
    void FindFrom(const QString& text) {
        dialog->fromEdit()->setText(text);
        dialog->findNowButton()->click();
    }

    // A search of `count` mails from "ann", held before the `holdAt`-th row read.
    void StartHeld(int count, std::size_t holdAt) {
        FillInbox(count);
        Make(holdAt);
        FindFrom(QStringLiteral("ann"));
        // On return the worker stands in the gate with holdAt - 1 rows read. The wait runs the
        // event loop, so hits already handed over can reach the list meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->IsHeld(); }));
    }

    // Returns true at once when no search runs, which lets TearDown() call it for an idle dialog
    // too. Events are processed while waiting, for at most 10 seconds; a gate that is still held
    // makes it return false.
    bool WaitUntilEnded() {
        return QTest::qWaitFor([&] { return !dialog->searching(); }, 10000);
    }

    // Reads the model's own hits in their stored order, so a sort by a header shows up here as a
    // changed order.
    std::vector<std::string> Subjects() const {
        std::vector<std::string> subjects;
        for (const auto& hit : dialog->hits().hits())
            subjects.push_back(hit.strSubject);
        return subjects;
    }

    // Builds the expected wording from the same text resource the dialog uses, with the count in
    // place of %d, so the tests do not depend on the wording itself.
    QString Text(int id, int count) const {
        return app::ResText(id).replace(QStringLiteral("%d"), QString::number(count));
    }

    void TearDown() override {
        // The release has to come before the wait: a test that failed early may leave the worker
        // in the gate, and the search could then never end.
        if (gate)
            gate->Release();
        if (dialog) {
            EXPECT_TRUE(WaitUntilEnded());
        }
        // The tester goes before the model it watches, which belongs to the dialog.
        tester.reset();
        dialog.reset();
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // dialog goes before the rows, the gate and the frame it was built on.
    testing::FakeViewFrame frame;
    std::shared_ptr<testing::JobGate> gate;
    std::unique_ptr<app::RecoveredFolderRows> folderRows;
    std::unique_ptr<GatedRows> gated;
    std::unique_ptr<CSearchOptionDlg> dialog;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(SearchOptionDlgTest, FindNowWaitsForACriterionAndBlankCriteriaChangeNothing) {
    FillInbox(2);
    Make();
    EXPECT_FALSE(dialog->findNowButton()->isEnabled());
    EXPECT_FALSE(dialog->stopButton()->isEnabled());
    EXPECT_FALSE(dialog->datePicker()->isEnabled());
    // Spaces alone do not count as a criterion.
    dialog->toEdit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->findNowButton()->isEnabled());
    dialog->toEdit()->insert(QStringLiteral("x"));  // as a paste does
    EXPECT_TRUE(dialog->findNowButton()->isEnabled());
    dialog->toEdit()->clear();
    EXPECT_FALSE(dialog->findNowButton()->isEnabled());
    // The date is a criterion by itself: ticking the box enables Find Now with all texts empty,
    // and it enables the picker as well.
    dialog->dateCheck()->setChecked(true);
    EXPECT_TRUE(dialog->findNowButton()->isEnabled());
    EXPECT_TRUE(dialog->datePicker()->isEnabled());
    dialog->dateCheck()->setChecked(false);
    EXPECT_FALSE(dialog->datePicker()->isEnabled());

    // Blank texts: Find Now does nothing, even when pressed.
    dialog->toEdit()->setText(QStringLiteral("  "));
    // Calls the handler directly, since click() on the disabled button would never reach it.
    dialog->OnBnClickedFindNow();
    EXPECT_FALSE(dialog->searching());
    EXPECT_TRUE(dialog->toEdit()->isEnabled());
    EXPECT_TRUE(frame.messageScript.asked().empty());
    EXPECT_EQ(dialog->toEdit()->maxLength(), 255);
}

TEST_F(SearchOptionDlgTest, HitsShowWhileTheSearchRunsAndTheEndCountsThem) {
    FillInbox(8);
    // Four of the eight rows pass before the hold, so there are hits to show while the search is
    // still unfinished.
    Make(5);
    // Upper case against the sender "ann": the match ignores case.
    FindFrom(QStringLiteral("ANN"));
    EXPECT_FALSE(dialog->fromEdit()->isEnabled());
    EXPECT_FALSE(dialog->findNowButton()->isEnabled());
    EXPECT_TRUE(dialog->stopButton()->isEnabled());
    EXPECT_TRUE(dialog->busyIndicator()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->IsHeld(); }));
    // The first hit is handed over at once, while the worker still runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->hits().rowCount() >= 1; }));
    EXPECT_TRUE(dialog->searching());
    gate->Release();
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(dialog->hits().rowCount(), 8);
    EXPECT_EQ(dialog->statusLine()->text(), Text(20147, 8));
    // One message in all: the end of the search is announced once, with the same count as the
    // status line.
    ASSERT_EQ(frame.messageScript.asked().size(), 1U);
    EXPECT_EQ(frame.messageScript.asked()[0].text, Text(20146, 8));
    EXPECT_TRUE(dialog->fromEdit()->isEnabled());
    EXPECT_TRUE(dialog->findNowButton()->isEnabled());
    EXPECT_FALSE(dialog->stopButton()->isEnabled());
    EXPECT_FALSE(dialog->busyIndicator()->isVisible());
    EXPECT_EQ(frame.runner.RunningCount(), 0U);
}

TEST_F(SearchOptionDlgTest, StopWithYesKeepsTheHitsFoundAndCountsThemAlike) {
    StartHeld(8, 4);
    frame.messageScript.script({app::kAnswerYes});
    dialog->stopButton()->click();
    // The stop is already requested when the gate opens, so the fourth row, whose read was
    // waiting, adds no hit: rows one to three make the 3 expected below.
    gate->Release();
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(dialog->hits().rowCount(), 3);
    EXPECT_EQ(dialog->statusLine()->text(), Text(20147, 3));
    // First the question whether to stop, then the usual end message, which counts the 3 hits
    // kept.
    ASSERT_EQ(frame.messageScript.asked().size(), 2U);
    EXPECT_EQ(frame.messageScript.asked()[0].text, app::ResText(107));
    EXPECT_EQ(frame.messageScript.asked()[1].text, Text(20146, 3));
}

TEST_F(SearchOptionDlgTest, StopWithNoLetsTheSearchRunToItsEnd) {
    StartHeld(6, 3);
    frame.messageScript.script({app::kAnswerNo});
    dialog->stopButton()->click();
    gate->Release();
    ASSERT_TRUE(WaitUntilEnded());
    // All six rows, including the four not yet read when Stop was pressed.
    EXPECT_EQ(dialog->hits().rowCount(), 6);
}

TEST_F(SearchOptionDlgTest, ASearchThatEndsWhileStopIsAskedNeedsNothingMore) {
    StartHeld(3, 2);
    frame.messageScript.script({app::kAnswerYes});
    // Runs while the stop question is open, so the search is already over when the answer Yes
    // comes back. The late Yes must neither drop hits nor leave the buttons in their searching
    // state.
    frame.messageScript.whileNextQuestion([&] {
        gate->Release();
        EXPECT_TRUE(WaitUntilEnded());
    });
    dialog->stopButton()->click();
    EXPECT_EQ(dialog->hits().rowCount(), 3);
    EXPECT_FALSE(dialog->stopButton()->isEnabled());
    EXPECT_TRUE(dialog->findNowButton()->isEnabled());
}

TEST_F(SearchOptionDlgTest, CloseDuringASearchWaitsForTheWorkerAndShowsNoEndMessage) {
    StartHeld(6, 3);
    frame.messageScript.script({app::kAnswerYes});
    EXPECT_FALSE(dialog->close());  // asks, stops, and stays
    EXPECT_TRUE(dialog->isVisible());
    // Only one answer is scripted, and the check below finds only one question asked: a second
    // close during the wind-down does not ask again.
    EXPECT_FALSE(dialog->close());  // the stop winds down: closes once the worker has ended
    EXPECT_TRUE(dialog->isVisible());
    gate->Release();
    // Nobody calls close() again here; the dialog hides by itself once the worker has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(frame.runner.RunningCount(), 0U);
    // The question is the only message, so a search ended by closing does not report its hits.
    ASSERT_EQ(frame.messageScript.asked().size(), 1U);
    EXPECT_EQ(frame.messageScript.asked()[0].text, app::ResText(107));
}

TEST_F(SearchOptionDlgTest, CloseWithNoLetsTheSearchRunOnAndAnIdleDialogClosesAtOnce) {
    StartHeld(4, 2);
    frame.messageScript.script({app::kAnswerNo});
    EXPECT_FALSE(dialog->close());
    gate->Release();
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(dialog->hits().rowCount(), 4);
    // With no search running, close() is accepted without a question.
    EXPECT_TRUE(dialog->close());
}

TEST_F(SearchOptionDlgTest, NoHitSaysSoInTheMessageAndTheStatusLine) {
    FillInbox(3);
    Make();
    FindFrom(QStringLiteral("zed"));
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(dialog->hits().rowCount(), 0);
    EXPECT_EQ(dialog->statusLine()->text(), Text(20147, 0));
    ASSERT_EQ(frame.messageScript.asked().size(), 1U);
    // A search without hits has a message text of its own, while the status line uses its usual
    // text with 0.
    EXPECT_EQ(frame.messageScript.asked()[0].text, app::ResText(109));
}

TEST_F(SearchOptionDlgTest, HeaderClicksTurnOneDirectionForAllColumns) {
    FillInbox(3);  // s0 latest, s2 earliest
    Make();
    FindFrom(QStringLiteral("ann"));
    ASSERT_TRUE(WaitUntilEnded());
    QHeaderView* header = dialog->resultList()->horizontalHeader();
    const auto click = [&](int column) {
        // Emits the signal itself, so no mouse position is needed; the order is read right after
        // it, which requires the sort to be done within the click.
        emit header->sectionClicked(column);
        return Subjects();
    };
    EXPECT_EQ(click(SearchHitModel::kDateColumn), (std::vector<std::string>{"s2", "s1", "s0"}));
    EXPECT_EQ(header->sortIndicatorSection(), SearchHitModel::kDateColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(click(SearchHitModel::kDateColumn), (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The direction is shared by the columns and turns with each click: ascending, descending, and
    // now ascending again, though this is the first click on the subject.
    EXPECT_EQ(click(SearchHitModel::kSubjectColumn), (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(header->sortIndicatorSection(), SearchHitModel::kSubjectColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The attachment column sorts and leaves the indicator where it was.
    click(SearchHitModel::kClipColumn);
    EXPECT_EQ(header->sortIndicatorSection(), SearchHitModel::kSubjectColumn);
    // Empties the model after sorting, with the model tester still attached to check the change.
    dialog->hits().Clear();
}

TEST_F(SearchOptionDlgTest, RowsAlternateTheirColoursInsideTheDialog) {
    FillInbox(3);
    Make();
    FindFrom(QStringLiteral("ann"));
    ASSERT_TRUE(WaitUntilEnded());
    CSearchColorListCtrl& list = *dialog->resultList();
    // Grabs the viewport, not the whole list, because visualRect() gives viewport coordinates and
    // the header would shift them.
    const QImage shot = list.viewport()->grab().toImage();
    const auto colourOfRow = [&](int row) {
        const QRect cell =
            list.visualRect(dialog->hits().index(row, SearchHitModel::kFolderColumn));
        // A point close to the right edge of the cell, to hit the background and not the letters
        // of the folder's name.
        return shot.pixelColor(cell.right() - 3, cell.center().y());
    };
    EXPECT_EQ(colourOfRow(0), QColor(247, 247, 254));
    EXPECT_EQ(colourOfRow(1), QColor(Qt::white));
    EXPECT_EQ(colourOfRow(2), QColor(247, 247, 254));
}

TEST_F(SearchOptionDlgTest, TheMenuSavesTheHitUnderTheClickAndOnlyThere) {
    FillInbox(3);
    Make();
    FindFrom(QStringLiteral("ann"));
    ASSERT_TRUE(WaitUntilEnded());
    CSearchColorListCtrl& list = *dialog->resultList();
    int shown = 0;
    // Stands in for showing the menu, which would otherwise wait for a user: it counts the calls
    // and returns the entry whose data is 32844 as the one chosen.
    list.SetPopupTracker([&](QMenu& menu, const QPoint&) -> QAction* {
        ++shown;
        for (QAction* action : menu.actions())
            if (action->data().toInt() == 32844)
                return action;
        return nullptr;
    });
    const QRect second = list.visualRect(dialog->hits().index(1, 1));
    list.OnRclick(QPoint(second.center().x(), list.viewport()->height() - 2));  // below the rows
    EXPECT_EQ(shown, 0);
    // The list's own flag suppresses the menu during a search, even over a row.
    list.m_bSearching = true;
    list.OnRclick(second.center());
    EXPECT_EQ(shown, 0);
    list.m_bSearching = false;
    list.OnRclick(second.center());
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(frame.saved.size(), 1U);
    EXPECT_EQ(frame.saved[0].item.nid, 101U);
    EXPECT_EQ(frame.saved[0].format, engine::SAVE_ONE_PDF);
    // The hit at index 1 is recorded as 2, as it is after a double click.
    EXPECT_EQ(frame.recovery.m_nSelectedRow, 2);
}

TEST_F(SearchOptionDlgTest, ADoubleClickPreviewsACopyOnlyWhenNoJobRuns) {
    FillInbox(2);
    Make();
    FindFrom(QStringLiteral("ann"));
    ASSERT_TRUE(WaitUntilEnded());
    const QModelIndex second = dialog->hits().index(1, 3);
    // A running job blocks the preview entirely: nothing is opened, and the selected row and the
    // single item mode keep their initial values.
    frame.recovery.m_bItemThreadRunning = true;
    dialog->OnDblclkResultList(second);
    EXPECT_TRUE(frame.opener.messages.empty());
    EXPECT_EQ(frame.recovery.m_nSelectedRow, -1);
    EXPECT_FALSE(frame.recovery.m_bSingleItemMode);
    frame.recovery.m_bItemThreadRunning = false;
    dialog->OnDblclkResultList(second);
    ASSERT_EQ(frame.opener.messages.size(), 1U);
    EXPECT_EQ(frame.opener.messages[0].nItemRef.nid, 101U);
    EXPECT_EQ(frame.opener.messages[0].strFolder, "Inbox");
    EXPECT_EQ(frame.recovery.m_nSelectedRow, 2);
}

TEST_F(SearchOptionDlgTest, TheDateAloneFindsTheMailsOfThePickersDay) {
    // Set before the dialog exists, so that the picker's day and the UTC times of the mails mean
    // the same day wherever the test runs.
    const testing::ScopedTimeZone zone("UTC0");
    FillInbox(3);  // s1 on 7 March
    Make();
    dialog->dateCheck()->setChecked(true);
    dialog->datePicker()->setDate(QDate(2024, 3, 7));
    dialog->findNowButton()->click();
    ASSERT_TRUE(WaitUntilEnded());
    // Both edges of the day are covered: s1 lies on 7 March at 00:00 and counts, s0 lies on 8
    // March at 00:00 and does not.
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"s1"}));
    EXPECT_TRUE(dialog->datePicker()->isEnabled());
}

}  // namespace
}  // namespace velmarq::ui
