// The mail list as the frame's window 1: listing a folder at once, the first row selected, the
// "Arrange By" and "Show in Groups" commands, the menus of a right click, a row loaded when it is
// selected (also when it was selected during an item job), the saves that wait for the item job,
// the filter fields, emptying, plain texts, its place in the real frame, and screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "app/common/show_progress_dlg.h"
#include "app/shell/main_frame.h"
#include "app/windows/mail_list_window.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fake_view_frame.h"
#include "tests/support/job_gates.h"
#include "tests/support/menu_command.h"
#include "tests/ui/mail/mail_rows.h"
#include "ui/controls/my_grid_filter_edit.h"
#include "ui/frame_windows.h"
#include "ui/mail/filter_bar.h"
#include "ui/mail/mail_group_proxy.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_rows_model.h"
#include "ui/mail/mail_view.h"
#include "ui/mail/scan_list_model.h"

namespace velmarq::ui {
namespace {

using testing::FindCommand;
using testing::MailRow;
using testing::ScopedTimeZone;

// Drives a CMailView through its public calls, menus, keys and clicks, and compares the rows it
// shows and the loads and saves it asks of its frame. Most tests use MailViewTest, where SetUp
// fills a four-row folder, List hands it to the view, and the fake frame records what follows.
// Popup menus never open: each is recorded and answered from choices. Loads are compared by
// address, so folder must be changed before List, not after it. The last fixture and the registry
// test check the view inside the real frame and its registration. Row times are offsets from this
// Monday.
constexpr std::int64_t kMonday = 1709510400;  // 2024-03-04 00:00 UTC
constexpr std::int64_t kHour = 3600;

// One menu as it was shown: its entries' command ids (0 for a separator or a submenu), those
// checked, and the submenus' entries.
struct ShownMenu {
    std::vector<int> commands;
    std::vector<int> checked;
};

// Works depth first: a submenu is pushed before the menu that holds it and leaves no entry in that
// menu's own list. A header menu therefore yields menus[0] for the inner commands and menus[1] for
// the outer menu.
void Record(QMenu& menu, std::vector<ShownMenu>& shown) {
    ShownMenu entries;
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            Record(*action->menu(), shown);
            continue;
        }
        const int id = action->isSeparator() ? 0 : action->data().toInt();
        entries.commands.push_back(id);
        if (action->isChecked())
            entries.checked.push_back(id);
    }
    shown.push_back(entries);
}

class MailViewTest : public ::testing::Test {
  public:
    void SetUp() override {
        // Subjects and senders mix upper and lower case so that case-blind sorting shows, two rows
        // fall on Monday and two on Tuesday, and the third is an appointment (kind 8) without
        // sender. The ids 11 to 14 tell the items apart when saved.
        folder = {
            MailRow({"Ann", "Bob", "beta", kMonday + 10 * kHour}, 11),
            MailRow({"bob", "Ann", "Alpha", kMonday + 33 * kHour, 2, '0', '2'}, 12),
            MailRow({"", "", "Meeting", kMonday + 39 * kHour, 0, '1', '1', 8}, 13),
            MailRow({"Carl", "Dan", "alpha", kMonday + 8 * kHour}, 14),
        };
        view = std::make_unique<CMailView>(frame);
        view->resize(800, 300);
        // Every menu is recorded and answered with the command the test chose for it.
        view->SetPopupTracker([this](QMenu& menu, const QPoint&) -> QAction* {
            Record(menu, menus);
            // With no choice left the answer is null, like a menu closed without a pick.
            if (choices.empty())
                return nullptr;
            const int choice = choices.front();
            // Each choice answers one menu; one left over would answer the next.
            choices.erase(choices.begin());
            return FindCommand(menu, choice);
        });
    }

    // ClearItems comes first so that rows and filter texts of an earlier listing don't carry over.
    // A false result means no rows are left to add.
    void List() {
        view->ClearItems();
        view->SetPendingMailRows(folder);
        EXPECT_FALSE(view->AddPendingMailRows(200, [this] { ++stepped; }));
    }

    // A failed ASSERT here ends only this helper, not the calling test.
    void Show() {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The subjects top down; a caption as its text.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        const CMailGroupProxy& rows = view->groupedRows();
        for (int row = 0; row < rows.rowCount(); ++row) {
            // A mail row is mapped back to its folder index and the subject read from folder, so
            // the result proves order and filtering, not the text of the cell. A caption has no
            // folder row and gives its own text.
            shown.push_back(rows.IsCaption(row)
                                ? rows.index(row, 0).data().toString().toStdString()
                                : folder[static_cast<std::size_t>(rows.FolderRow(row))].strSubject);
        }
        return shown;
    }

    // The row counts as shown, captions included, so it equals the folder index only while the
    // list is neither sorted, grouped nor filtered.
    void Select(int row) {
        view->grid().setCurrentIndex(view->groupedRows().index(row, kSubjectColumn));
    }

    // Both points lie 300 pixels in, inside the view's width of 800 from SetUp.
    QPoint OnHeader() const { return view->grid().header()->mapToGlobal(QPoint(300, 5)); }
    QPoint OnRows() const { return view->grid().viewport()->mapToGlobal(QPoint(300, 5)); }

    // An item job that runs until Release.
    std::shared_ptr<testing::JobGate> HoldItemJob() {
        // The job's lambda keeps its own share of the gate, so the gate lives as long as either
        // the test or the job needs it.
        auto gate = std::make_shared<testing::JobGate>(1);
        const auto job = frame.runner.Start<int>(app::JobKind::Item, {},
                                                 [gate](engine::JobControl&) {
                                                     gate->Pass();
                                                     return 0;
                                                 },
                                                 {});
        EXPECT_TRUE(job.has_value());
        // Returning only once the gate is held makes sure the job is really running when the test
        // goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate->IsHeld(); }));
        return gate;
    }

    // Call it after Release, or the wait runs into its time limit. It handles events meanwhile, so
    // the end of the job can reach the runner.
    void WaitForNoItemJob() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.runner.IsRunning(app::JobKind::Item); }));
    }

    // Declared before the view, so the view is destroyed first and its frame and rows outlive it.
    testing::FakeViewFrame frame;
    app::MailChain folder;
    std::unique_ptr<CMailView> view;
    std::vector<ShownMenu> menus;
    std::vector<int> choices;
    int stepped = 0;
};

TEST_F(MailViewTest, ListsTheWholeFolderInOneStepAndSelectsTheFirstRow) {
    Show();
    List();
    EXPECT_EQ(stepped, 0);
    EXPECT_EQ(view->groupedRows().rowCount(), 4);
    // Listing alone loads nothing; the load comes with the selection.
    EXPECT_TRUE(frame.loaded.empty());
    view->SelectFirstMailRow();
    EXPECT_EQ(frame.loaded, (std::vector<const app::MailItemSummary*>{&folder[0]}));
    EXPECT_EQ(view->CurrentRow(), &folder[0]);
    // Nothing is left to list.
    EXPECT_FALSE(view->AddPendingMailRows(200, [this] { ++stepped; }));
    EXPECT_EQ(view->groupedRows().rowCount(), 4);
}

TEST_F(MailViewTest, AnEmptyFolderSelectsNothingAndShowsNoMenu) {
    Show();
    folder.clear();
    List();
    view->SelectFirstMailRow();
    // Even the header gives no "Arrange By" menu while the list is empty.
    view->OnContextMenu(OnHeader());
    view->OnContextMenu(OnRows());
    EXPECT_TRUE(frame.loaded.empty());
    EXPECT_TRUE(menus.empty());
}

TEST_F(MailViewTest, InGroupsTheFirstMailRowIsSelectedAndAtFirstShowingTheGroupsAreByDate) {
    // Captions show the local day: ten hours west of UTC, "Alpha" at Tuesday 09:00 would move to
    // Monday 23:00 and change the groups.
    const ScopedTimeZone utc("UTC0");
    frame.values.m_bShowInGroup = 1;
    List();
    // The setting is on, yet grouping waits until the view is first shown.
    EXPECT_EQ(view->groupedRows().GroupColumn(), -1);
    Show();
    EXPECT_EQ(view->groupedRows().GroupColumn(), kDateColumn);
    // Inside a day the folder's order stays: "beta" at 10:00 stands before "alpha" at 08:00.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Date: Mon Mar  4 2024", "beta", "alpha",
                                                 "Date: Tue Mar  5 2024", "Alpha", "Meeting"}));
    view->SelectFirstMailRow();
    EXPECT_EQ(frame.loaded, (std::vector<const app::MailItemSummary*>{&folder[0]}));
    // Row 0 is the caption, so the first mail row is 1.
    EXPECT_EQ(view->grid().currentIndex().row(), 1);
}

TEST_F(MailViewTest, ArrangeByAndShowInGroupsFromTheHeaderMenu) {
    Show();
    List();
    EXPECT_EQ(view->arrangeCommand(), 33012);
    // A mail row is selected, so a save menu would be possible if the header click led to one.
    Select(0);
    choices = {33011};  // "Subject" from the header's menu
    view->OnContextMenu(OnHeader());
    // The arrange commands and the menu that holds them; no save menu after it.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].commands,
              (std::vector<int>{33012, 33014, 33013, 33011, 33015, 33018, 33019, 0, 33022}));
    EXPECT_EQ(menus[0].checked, std::vector<int>{33012});
    EXPECT_EQ(menus[1].commands, std::vector<int>{});
    // Not in groups: sorted by Subject, ascending, the header showing it.
    EXPECT_EQ(view->arrangeCommand(), 33011);
    // The order ignores case, or "Meeting" would come first. The two equal subjects keep their
    // folder order, row 1 before row 3.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "alpha", "beta", "Meeting"}));
    EXPECT_EQ(view->grid().header()->sortIndicatorSection(), kSubjectColumn);
    EXPECT_EQ(view->grid().header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // "Show in Groups" groups by the arranged column, Subject, not by Date.
    menus.clear();
    choices = {33022};
    view->OnContextMenu(OnHeader());
    // A menu is recorded before its choice is carried out, so the check marks show the state
    // before the command: 33022 isn't checked yet.
    EXPECT_EQ(menus[0].checked, std::vector<int>{33011});
    EXPECT_EQ(frame.values.m_bShowInGroup, 1);
    EXPECT_EQ(view->groupedRows().GroupColumn(), kSubjectColumn);
    // Grouping ignores case too: both spellings share one caption, which takes the text of the
    // first row.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Subject: Alpha", "Alpha", "alpha", "Subject: beta", "beta",
                                        "Subject: Meeting", "Meeting"}));

    // In groups an arrange command regroups and leaves the order below as it is.
    menus.clear();
    choices = {33015};
    view->OnContextMenu(OnHeader());
    EXPECT_EQ(menus[0].checked, (std::vector<int>{33011, 33022}));
    EXPECT_EQ(view->groupedRows().GroupColumn(), kTypeColumn);
    EXPECT_EQ(view->arrangeCommand(), 33015);
    // In the Read group "alpha" precedes "beta", which is the earlier sort by Subject; the
    // folder's own order would be the reverse.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Message Type: Unread", "Alpha", "Message Type: Read",
                                        "alpha", "beta", "Message Type: Appointment", "Meeting"}));

    // Off again: no groups, no new sort.
    view->OnCommand(33022);
    EXPECT_EQ(frame.values.m_bShowInGroup, 0);
    EXPECT_EQ(view->groupedRows().GroupColumn(), -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "alpha", "beta", "Meeting"}));
}

TEST_F(MailViewTest, HeaderClicksSortAndASecondClickTurnsTheOrder) {
    Show();
    List();
    QHeaderView* header = view->grid().header();
    const auto clickSection = [&](int column) {
        // The section's position is looked up for every click, five pixels in from its left edge,
        // so the test doesn't depend on column widths.
        const int x = header->sectionViewportPosition(column) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    };
    clickSection(kFromColumn);
    // Ascending by sender without regard to case: empty, Ann, bob, Carl.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Meeting", "beta", "Alpha", "alpha"}));
    clickSection(kFromColumn);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha", "Alpha", "beta", "Meeting"}));
    // Sorting by a header click must not select a row, as that would load it.
    EXPECT_FALSE(view->grid().selectionModel()->hasSelection());
}

TEST_F(MailViewTest, SaveAsIsOfferedForMailRowsOnly) {
    Show();
    List();
    Select(2);  // the appointment
    view->OnContextMenu(OnRows());
    // The appointment gets no save menu, and a click on the rows never brings up "Arrange By".
    EXPECT_TRUE(menus.empty());
    view->OnContextMenu(OnHeader());
    ASSERT_EQ(menus.size(), 2u);  // "Arrange By" only
    EXPECT_EQ(menus[0].commands.size(), 9u);
    menus.clear();
    Select(1);
    view->OnContextMenu(OnRows());
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].commands, (std::vector<int>{32817, 32818, 32840, 32842, 32844}));
}

TEST_F(MailViewTest, EachSaveCommandSavesTheRowInItsFormat) {
    Show();
    List();
    Select(1);
    // Each command id is paired with the format the frame must be asked for.
    const std::pair<int, engine::SaveFormat> commands[] = {
        {32817, engine::SAVE_ONE_MSG}, {32818, engine::SAVE_ONE_EML},
        {32840, engine::SAVE_ONE_RTF}, {32842, engine::SAVE_ONE_HTML},
        {32844, engine::SAVE_ONE_PDF},
    };
    for (const auto& [command, format] : commands) {
        // Emptied each round so that saved[0] belongs to the current command.
        frame.saved.clear();
        choices = {command};
        view->OnContextMenu(OnRows());
        ASSERT_EQ(frame.saved.size(), 1u) << command;
        EXPECT_EQ(frame.saved[0].item, folder[1].nItemRef);
        EXPECT_EQ(frame.saved[0].format, format);
    }
}

TEST_F(MailViewTest, SaveAsWaitsForTheItemJobAndASecondSaveMeanwhileDoesNothing) {
    Show();
    List();
    Select(0);
    // Select loaded the row at once, as no job was running yet.
    frame.loaded.clear();
    const auto gate = HoldItemJob();
    bool secondTried = false;
    // Starts at a value the check below rejects, so it can't pass if the timer never ran.
    std::size_t savedWhileWaiting = 99;
    // Has to be set up before the save: OnCommand doesn't return until the item job ends, and this
    // timer, which fires while it waits, is what releases the gate.
    QTimer::singleShot(50, [&] {
        // The first save is waiting: a second one is ignored, and nothing was saved yet.
        view->OnCommand(32817);
        secondTried = true;
        savedWhileWaiting = frame.saved.size();
        gate->Release();
    });
    view->OnCommand(32844);
    EXPECT_TRUE(secondTried);
    EXPECT_EQ(savedWhileWaiting, 0u);
    ASSERT_EQ(frame.saved.size(), 1u);
    EXPECT_EQ(frame.saved[0].item, folder[0].nItemRef);
    // The PDF save of 32844 is the one carried out; 32817, sent during the wait, is dropped and
    // not queued.
    EXPECT_EQ(frame.saved[0].format, engine::SAVE_ONE_PDF);
    EXPECT_FALSE(frame.runner.IsRunning(app::JobKind::Item));
    // Once done, a save goes at once.
    view->OnCommand(32818);
    EXPECT_EQ(frame.saved.size(), 2u);
}

TEST_F(MailViewTest, ARowSelectedDuringAnItemJobIsLoadedWhenTheJobEnds) {
    Show();
    List();
    const auto gate = HoldItemJob();
    Select(1);
    Select(3);
    EXPECT_TRUE(frame.loaded.empty());
    gate->Release();
    WaitForNoItemJob();
    QCoreApplication::processEvents();
    // Only the last selection counts: row 1 was passed over during the job and is not loaded
    // afterwards.
    EXPECT_EQ(frame.loaded, (std::vector<const app::MailItemSummary*>{&folder[3]}));
    // Without a job a selection loads at once.
    Select(0);
    EXPECT_EQ(frame.loaded.back(), &folder[0]);
}

TEST_F(MailViewTest, ARowSelectedDuringAJobIsNotLoadedWhenTheFolderWasEmptiedMeanwhile) {
    Show();
    List();
    const auto gate = HoldItemJob();
    Select(1);
    // Emptying the list must also drop the row waiting to be loaded, since the list no longer
    // holds it.
    view->ClearItems();
    gate->Release();
    WaitForNoItemJob();
    // Gives a late load its chance to run; without this the check below could pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.loaded.empty());
}

TEST_F(MailViewTest, TheFilterFieldsNarrowTheRowsAndEmptyingTheListEmptiesThem) {
    Show();
    List();
    CFilterBarHeader& bar = view->grid().filterBar();
    EXPECT_EQ(bar.FilterSections(), (std::vector<int>{3, 4, 5, 6}));
    for (const int column : {3, 4, 5, 6}) {
        ASSERT_NE(bar.FilterField(column), nullptr);
        EXPECT_EQ(bar.FilterField(column)->placeholderText(), QStringLiteral("<Search>"));
        EXPECT_TRUE(bar.FilterField(column)->isVisible());
    }
    // The filter ignores case, so "AL" keeps "Alpha" and "alpha".
    QTest::keyClicks(bar.FilterField(kSubjectColumn), "AL");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "alpha"}));
    // Fields combine: of the two rows left, only the one from "bob" also matches "b"; "Carl"
    // doesn't.
    QTest::keyClicks(bar.FilterField(kFromColumn), "b");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Alpha"});
    view->ClearItems();
    EXPECT_EQ(view->groupedRows().rowCount(), 0);
    EXPECT_TRUE(bar.FilterField(kSubjectColumn)->text().isEmpty());
    EXPECT_TRUE(bar.FilterField(kFromColumn)->text().isEmpty());
    List();
    // All four rows return, so no old filter text is still at work.
    EXPECT_EQ(view->groupedRows().rowCount(), 4);
}

TEST_F(MailViewTest, TheFilterFieldsStayUnderTheirSectionsWhenSectionsMoveOrResize) {
    Show();
    QHeaderView* header = view->grid().header();
    CFilterBarHeader& bar = view->grid().filterBar();
    // True if the field starts at its section's left edge and is exactly as wide.
    const auto under = [&](int column) {
        const QRect field = bar.FilterField(column)->geometry();
        return field.left() == header->sectionViewportPosition(column) &&
               field.width() == header->sectionSize(column);
    };
    header->resizeSection(kFromColumn, 230);
    // moveSection takes visual positions, so the logical date column is converted first. Moving it
    // to the front shifts the sections it passes.
    header->moveSection(header->visualIndex(kDateColumn), 0);
    QCoreApplication::processEvents();
    for (const int column : {3, 4, 5, 6})
        EXPECT_TRUE(under(column)) << column;
}

// The subject gets the spare width and the date what its text needs, at any width of the list.
TEST_F(MailViewTest, TheSubjectStretchesAndTheDateFitsItsText) {
    Show();
    List();
    QHeaderView* header = view->grid().header();
    for (const int width : {800, 1400}) {
        view->resize(width, 300);
        QCoreApplication::processEvents();
        const QString date = view->groupedRows().index(1, kDateColumn).data().toString();
        ASSERT_FALSE(date.isEmpty());
        const int needed = view->grid().fontMetrics().horizontalAdvance(date);
        // The slack is bounded on both sides: a text 110 pixels wide needs a section of 118 to
        // 170.
        EXPECT_GE(header->sectionSize(kDateColumn), needed + 8) << width;
        EXPECT_LE(header->sectionSize(kDateColumn), needed + 60) << width;
        EXPECT_GT(header->sectionSize(kSubjectColumn), header->sectionSize(kDateColumn)) << width;
        EXPECT_GE(header->sectionSize(kSubjectColumn), 210) << width;
        // Nothing is left over right of the last column.
        int total = 0;
        // Sizes are summed over all columns, so a gap at the right or an overflow both show as a
        // difference.
        for (int column = 0; column < header->count(); ++column)
            total += header->sectionSize(column);
        EXPECT_EQ(total, header->viewport()->width()) << width;
    }
}

TEST_F(MailViewTest, AFilterFieldOpensNoMenu) {
    Show();
    List();
    // With a mail row selected a save menu could open, so its absence is due to the field.
    Select(1);
    CMyGridFilterEdit* field = view->grid().filterBar().FilterField(kToColumn);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &event);
    // Qt passes a context menu event that isn't accepted on to the parent widget; accepting it in
    // the field keeps it from the view.
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(menus.empty());
}

TEST_F(MailViewTest, MailboxTextsAreShownAsTheyAre) {
    // Set before List, so the view gets the row with markup in its subject.
    folder[0].strSubject = "<img src=http://127.0.0.1:9/x.png><b>bold</b>";
    Show();
    List();
    const QModelIndex subject = view->groupedRows().index(0, kSubjectColumn);
    EXPECT_EQ(subject.data().toString().toStdString(), folder[0].strSubject);
    // Qt tool tips render text that looks like markup, so the cell must not offer the subject as
    // one.
    EXPECT_FALSE(subject.data(Qt::ToolTipRole).isValid());
    frame.values.m_bShowInGroup = 0;
    // Arranging by Subject first makes 33022 group by that column, which puts the raw subject into
    // a caption.
    view->OnCommand(33011);
    view->OnCommand(33022);
    EXPECT_EQ(Shown().front(), "Subject: " + folder[0].strSubject);
}

// Through the real frame: a folder of 450 rows is listed in one step of the fill, and the
// progress window never shows.
class MailViewInFrame : public testing::MainFrameTest {
  public:
    void SetUp() override {
        MainFrameTest::SetUp();
        // Registered before the test calls Make, so the real frame can create this view for its
        // mail window.
        app::CFrameWindowRegistry::instance().Register(
            app::kMailWindow, [](app::IViewFrame& viewFrame) { return new CMailView(viewFrame); });
    }
};

// Installed on the application it sees the events of every object, so even a progress window shown
// for a moment is counted. It returns false to let each event go on to its receiver.
class ShowWatcher final : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<app::CShowProgressDlg*>(watched))
            ++progressShown;
        return false;
    }
    int progressShown = 0;
};

TEST_F(MailViewInFrame, AFolderOf450RowsIsListedInOneStepWithoutTheProgressWindow) {
    app::CMainFrame& made = Make();
    auto& node = state().AddFolderNode(7, 0, "Inbox", 0, 100, 1);
    // A reference, not a copy: the rows added below are the folder's own, and their addresses can
    // be compared with CurrentRow later.
    auto& chain = std::get<app::MailChain>(app::EnsureContainer(node));
    for (int i = 0; i < 450; ++i)
        chain.push_back(MailRow({"from", "to", "mail " + std::to_string(i), kMonday + i}));
    // The rows were put in directly, so the node's count is set by hand to match.
    node.nItemCount = 450;
    ShowWatcher watcher;
    qApp->installEventFilter(&watcher);
    made.ShowFolderItems(7);
    qApp->removeEventFilter(&watcher);
    auto* view = dynamic_cast<CMailView*>(made.frameWindow(app::kMailWindow));
    ASSERT_NE(view, nullptr);
    // Checked before any further events are handled, so all 450 rows must be there when
    // ShowFolderItems returns.
    EXPECT_EQ(view->groupedRows().rowCount(), 450);
    EXPECT_EQ(watcher.progressShown, 0);
    EXPECT_EQ(made.jobs().RunningCount(), 0u);
    // The first row may be selected later, from the event loop, so this waits for it.
    ASSERT_TRUE(testing::ProcessEventsUntil([&] { return view->CurrentRow() == &chain[0]; }));
    // The reset empties the list before the rows go.
    made.ResetSessionState();
    EXPECT_EQ(view->groupedRows().rowCount(), 0);
}

TEST(MailViewWindow, IsTheFramesWindowOne) {
    auto& registry = app::CFrameWindowRegistry::instance();
    // The registry is shared by the whole process; emptying it first proves that the view comes
    // from RegisterFrameWindows and not from an earlier test.
    registry.Clear();
    RegisterFrameWindows();
    testing::FakeViewFrame frame;
    // The maker returns a bare pointer, which this test owns; being declared after frame, the view
    // is destroyed before it.
    std::unique_ptr<app::IFrameView> made(registry.Make(app::kMailWindow, frame));
    EXPECT_NE(dynamic_cast<CMailView*>(made.get()), nullptr);
    EXPECT_NE(app::AsMailView(made.get()), nullptr);
    // The registry and the splitter factory outlive the test, so both are reset for the tests that
    // follow.
    registry.Clear();
    app::SetFrameSplitterFactory(nullptr);
}

// Written into the build folder to be looked at: rows, groups, a filter typed.
TEST_F(MailViewTest, Screenshots) {
    // Both rows are added before List, since growing the folder later could move rows the view
    // refers to.
    folder.push_back(MailRow(
        {"Zoë Ødegård", "Ann Lee; Carol King", "Grüße aus Zürich", kMonday + 50 * kHour, 1, '0'},
        15));
    folder.push_back(
        MailRow({"", "", "Call the printer", kMonday + 52 * kHour, 0, '1', '1', 12}, 16));
    view->resize(900, 260);
    Show();
    List();
    view->SelectFirstMailRow();
    // Saving doesn't create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(VELMARQ_SCREENSHOT_DIR));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->grab().save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/mail_list.png")));
    view->OnCommand(33022);
    // Selected again, as the first mail row now stands below a caption.
    view->SelectFirstMailRow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->grab().save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/mail_list_grouped.png")));
    // The same command turns the groups off, so the last picture shows plain filtered rows.
    view->OnCommand(33022);
    QTest::keyClicks(view->grid().filterBar().FilterField(kSubjectColumn), "al");
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        view->grab().save(QStringLiteral(VELMARQ_SCREENSHOT_DIR "/mail_list_filtered.png")));
}

}  // namespace
}  // namespace velmarq::ui
