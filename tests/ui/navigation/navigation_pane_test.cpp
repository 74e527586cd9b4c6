// The navigation pane and its folder bars: page captions from the counters, the folder lists of
// each kind, a click that fills the kind's view, the reset, page changes the frame refuses, and
// the folder tree as the first page of the real frame.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "app/filing/recovery_state.h"
#include "engine/core/job_control.h"
#include "tests/app/shell/main_frame_fakes.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/fake_view_frame.h"
#include "ui/frame_windows.h"
#include "ui/navigation/folder_bars.h"
#include "ui/navigation/left_tree_ctrl.h"
#include "ui/navigation/outlook_bar.h"

namespace velmarq::ui {
namespace {

using testing::FakeView;
using testing::FakeViewFrame;
using testing::FrameLog;

// Engine folder types of the kinds with bars.
constexpr int kEngineCalendar = 8;
constexpr int kEngineContacts = 9;
constexpr int kEngineJournal = 10;
constexpr int kEngineNotes = 11;
constexpr int kEngineTasks = 12;

// A folder node of that engine type, with an (empty) container of its kind and `count` items
// counted, listed in the kind's folder list when `list` is given.
app::itemsintreeview& AddFolder(app::RecoveryState& state, engine::TreeItem item,
                                const std::string& name, int engineType, int count,
                                std::vector<app::OutlookShortcutBarFoldersDetails>* list) {
    app::itemsintreeview& node = state.AddFolderNode(item, 1, name, engineType, item, 1);
    app::EnsureContainer(node);
    node.nItemCount = count;
    if (list)
        list->push_back({item, name});
    return node;
}

std::vector<std::string> EntryTexts(CFolderBar& bar) {
    std::vector<std::string> texts;
    for (int row = 0; row < bar.entryList().count(); ++row)
        texts.push_back(bar.entryList().item(row)->text().toStdString());
    return texts;
}

// A click on the entry at that row, as the user makes it.
void ClickEntry(CFolderBar& bar, int row) {
    QListWidget& list = bar.entryList();
    ASSERT_LT(row, list.count());
    const QRect rect = list.visualItemRect(list.item(row));
    ASSERT_FALSE(rect.isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

class NavigationPaneTest : public ::testing::Test {
  protected:
    NavigationPaneTest() {
        for (int id = 0; id < app::kFrameWindowCount; ++id) {
            views[static_cast<std::size_t>(id)] = std::make_unique<FakeView>(log, id);
            frame.windows[static_cast<std::size_t>(id)] = views[static_cast<std::size_t>(id)].get();
        }
        pane = std::make_unique<COutlookBar>(frame);
        pane->resize(250, 600);
        pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }

    app::RecoveryState& state() { return frame.recovery; }

    // The page of that view in front, its bar listing its folders as a page change has it.
    CFolderBar& TurnTo(int view, bool fill) {
        state().m_bFillFolderBars = fill;
        pane->ActivateTab(view - 1);
        pane->ListFolders(view);
        QCoreApplication::processEvents();
        return *pane->folderBar(view);
    }

    FrameLog log;
    FakeViewFrame frame;
    std::array<std::unique_ptr<FakeView>, app::kFrameWindowCount> views;
    std::unique_ptr<COutlookBar> pane;
};

TEST_F(NavigationPaneTest, CaptionsShowOnlyTheCountsAboveNothing) {
    auto job = std::make_shared<engine::JobControl>();
    job->counters.mails = 3;
    job->counters.tasks = 2;
    state().SetRepairJob(job);
    pane->UpdatePageCaptions();
    const char* const expected[] = {"Mail (3)",  "Calendar", "Contacts",
                                    "Tasks (2)", "Notes",    "Journal"};
    for (int page = 0; page < COutlookBar::kPageCount; ++page)
        EXPECT_EQ(pane->PageCaption(page).toStdString(), expected[page]) << page;
    // A counter back at 0 leaves the caption it had.
    job->counters.mails = 0;
    pane->UpdatePageCaptions();
    EXPECT_EQ(pane->PageCaption(0).toStdString(), "Mail (3)");
}

// Each view's bar: its header, its kind's folders only, and on a page change the first folder
// opened in the kind's view (the notes view emptied before the listing and before the click).
TEST_F(NavigationPaneTest, EachBarListsItsKindAndOpensItsFirstFolderOnAPageChange) {
    struct Case {
        int view;
        int engineType;
        std::vector<app::OutlookShortcutBarFoldersDetails> app::RecoveryState::*list;
        const char* header;
        FrameLog opened;
    };
    const Case cases[] = {
        {2,
         kEngineCalendar,
         &app::RecoveryState::m_arrCalendarFolders,
         "Calendar Folder:",
         {"clear 3", "load 3 first"}},
        {3,
         kEngineContacts,
         &app::RecoveryState::m_arrContactFolders,
         "Contacts Folder:",
         {"clear 4", "load 4 first"}},
        {4,
         kEngineTasks,
         &app::RecoveryState::m_arrTaskFolders,
         "Tasks Folder:",
         {"clear 5", "load 5 first"}},
        {5,
         kEngineNotes,
         &app::RecoveryState::m_arrNoteFolders,
         "Notes Folder:",
         {"clear 6", "clear 6", "clear 6", "load 6 first"}},
        {6,
         kEngineJournal,
         &app::RecoveryState::m_arrJournalFolders,
         "Journal Folder:",
         {"clear 7", "load 7 first"}},
    };
    engine::TreeItem next = 10;
    for (const auto& c : cases) {
        app::itemsintreeview& first =
            AddFolder(state(), next++, "first", c.engineType, 0, &(state().*c.list));
        if (auto* appointments = std::get_if<app::CalendarItems>(&first.pItems))
            appointments->push_back({});
        AddFolder(state(), next++, "second", c.engineType, 0, &(state().*c.list));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        log.clear();
        state().m_pCurrentFolder = nullptr;
        CFolderBar& bar = TurnTo(c.view, true);
        EXPECT_EQ(pane->ActivePage(), c.view - 1);
        EXPECT_TRUE(bar.HasGroup());
        EXPECT_FALSE(bar.headerLabel().isHidden());
        EXPECT_EQ(bar.headerLabel().text().toStdString(), c.header);
        EXPECT_EQ(EntryTexts(bar), (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(log, c.opened);
        ASSERT_NE(state().m_pCurrentFolder, nullptr);
        EXPECT_EQ(state().m_pCurrentFolder->name, "first");
    }
}

TEST_F(NavigationPaneTest, ContactFoldersAreListedInAddedOrderWithTheirCounts) {
    AddFolder(state(), 21, "Kontakte", kEngineContacts, 0, &state().m_arrContactFolders);
    AddFolder(state(), 22, "<b>Kunden</b>", kEngineContacts, 7, &state().m_arrContactFolders);
    // Listed, but its node never came: the name alone.
    state().m_arrContactFolders.push_back({23, "連絡先"});
    CFolderBar& bar = TurnTo(3, false);
    EXPECT_EQ(EntryTexts(bar),
              (std::vector<std::string>{"Kontakte", "<b>Kunden</b> (7)", "連絡先"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(CFolderBar::EntryFolder(*bar.entryList().item(row)),
                  static_cast<engine::TreeItem>(21 + row));
    EXPECT_FALSE(bar.entryList().item(0)->icon().isNull());
    // Listed without a page change: nothing opened.
    EXPECT_EQ(log, FrameLog{});
    EXPECT_EQ(state().m_pCurrentFolder, nullptr);
    // A second listing replaces the entries.
    TurnTo(3, false);
    EXPECT_EQ(bar.entryList().count(), 3);

    ClickEntry(bar, 1);
    EXPECT_EQ(log, (FrameLog{"clear 4", "load 4 <b>Kunden</b>"}));
    ASSERT_NE(state().m_pCurrentFolder, nullptr);
    EXPECT_EQ(state().m_pCurrentFolder->hItem, 22u);
}

// An entry whose folder is gone (the folders were freed after the listing) empties the view and
// fills nothing; so does an entry listed before its node came.
TEST_F(NavigationPaneTest, AStaleEntryEmptiesTheViewAndFillsNothing) {
    AddFolder(state(), 31, "Aufgaben", kEngineTasks, 4, &state().m_arrTaskFolders);
    state().m_arrTaskFolders.push_back({32, "later"});
    CFolderBar& bar = TurnTo(4, false);
    ClickEntry(bar, 1);
    EXPECT_EQ(log, FrameLog{"clear 5"});
    state().m_arrTaskFolders.clear();
    state().FreeFolderList();
    log.clear();
    ClickEntry(bar, 0);
    EXPECT_EQ(log, FrameLog{"clear 5"});
    EXPECT_EQ(state().m_pCurrentFolder, nullptr);
}

TEST_F(NavigationPaneTest, AClickWithoutAFolderDoesNothingButInTheNotesBar) {
    pane->folderBar(3)->OnClickTask(0);
    pane->folderBar(2)->OnClickTask(0);
    EXPECT_EQ(log, FrameLog{});
    pane->folderBar(5)->OnClickTask(0);
    EXPECT_EQ(log, FrameLog{"clear 6"});
}

TEST_F(NavigationPaneTest, TheCalendarBarMarksTheStartsOfTheFoldersAppointments) {
    app::itemsintreeview& full =
        AddFolder(state(), 41, "Kalender", kEngineCalendar, 3, &state().m_arrCalendarFolders);
    auto& appointments = std::get<app::CalendarItems>(full.pItems);
    for (const std::optional<engine::FileTime> start :
         {std::optional<engine::FileTime>(300), std::optional<engine::FileTime>(),
          std::optional<engine::FileTime>(100)}) {
        app::FiledItem<engine::RecoveredCalendarItem> item;
        item.fields.dtStart = start;
        appointments.push_back(item);
    }
    AddFolder(state(), 42, "Leer", kEngineCalendar, 0, &state().m_arrCalendarFolders);
    frame.values.m_nCalendarView = 1;
    frame.values.m_plannerOptions.nViewType = 3;

    CFolderBar& bar = TurnTo(2, false);
    ClickEntry(bar, 0);
    EXPECT_EQ(pane->calendarPage().m_arrMarkedDates, (std::vector<engine::FileTime>{300, 100}));
    EXPECT_EQ(log, (FrameLog{"clear 3", "load 3 Kalender"}));
    EXPECT_EQ(frame.values.m_plannerOptions.nViewType, 1);
    EXPECT_EQ(state().m_pCurrentFolder, &full);

    // A folder without appointments: no marks, an empty planner that opens on today.
    log.clear();
    ClickEntry(bar, 1);
    EXPECT_TRUE(pane->calendarPage().m_arrMarkedDates.empty());
    EXPECT_EQ(log, (FrameLog{"clear 3", "load 3 Leer"}));
    EXPECT_EQ(state().m_pCurrentFolder->name, "Leer");
}

TEST_F(NavigationPaneTest, TheResetKeepsTheHeadersAndEmptiesEverythingElse) {
    auto job = std::make_shared<engine::JobControl>();
    job->counters.mails = 5;
    job->counters.contacts = 1;
    state().SetRepairJob(job);
    pane->UpdatePageCaptions();
    const std::pair<int, int> folders[] = {{2, kEngineCalendar},
                                           {3, kEngineContacts},
                                           {4, kEngineTasks},
                                           {5, kEngineNotes},
                                           {6, kEngineJournal}};
    const std::array lists{&state().m_arrCalendarFolders, &state().m_arrContactFolders,
                           &state().m_arrTaskFolders, &state().m_arrNoteFolders,
                           &state().m_arrJournalFolders};
    for (const auto& [view, type] : folders) {
        app::itemsintreeview& node =
            AddFolder(state(), 50 + view, "f", type, 1, lists[static_cast<std::size_t>(view - 2)]);
        if (auto* appointments = std::get_if<app::CalendarItems>(&node.pItems))
            appointments->push_back({engine::RecoveredCalendarItem{}, {}});
        TurnTo(view, true);
    }
    std::get<app::CalendarItems>(state().folders().front().pItems)[0].fields.dtStart = 7;
    pane->folderBar(2)->OnClickTask(52);
    ASSERT_FALSE(pane->calendarPage().m_arrMarkedDates.empty());
    pane->ActivateTab(4);

    pane->ResetNavigationPane();
    const char* const plain[] = {"Mail", "Calendar", "Contacts", "Tasks", "Notes", "Journal"};
    for (int page = 0; page < COutlookBar::kPageCount; ++page)
        EXPECT_EQ(pane->PageCaption(page).toStdString(), plain[page]) << page;
    for (int view = 2; view <= 6; ++view) {
        CFolderBar& bar = *pane->folderBar(view);
        EXPECT_TRUE(bar.HasGroup()) << view;
        EXPECT_FALSE(bar.headerLabel().isHidden()) << view;
        EXPECT_EQ(bar.entryList().count(), 0) << view;
    }
    EXPECT_TRUE(pane->calendarPage().m_arrMarkedDates.empty());
    EXPECT_EQ(pane->ActivePage(), 1);
    EXPECT_TRUE(pane->pageButton(1)->isChecked());
}

// A press on a page button asks the frame first; a refusal leaves the page and its button as they
// were. The frame's own page changes neither ask nor tell it.
TEST_F(NavigationPaneTest, APageChangeTheFrameRefusesLeavesThePage) {
    frame.refuseTabChange = true;
    QTest::mouseClick(pane->pageButton(3), Qt::LeftButton);
    EXPECT_EQ(frame.changingAsked, 1);
    EXPECT_EQ(pane->ActivePage(), 0);
    EXPECT_TRUE(pane->pageButton(0)->isChecked());
    EXPECT_FALSE(pane->pageButton(3)->isChecked());
    EXPECT_TRUE(frame.tabChanges.empty());

    frame.refuseTabChange = false;
    QTest::mouseClick(pane->pageButton(3), Qt::LeftButton);
    EXPECT_EQ(pane->ActivePage(), 3);
    EXPECT_EQ(frame.tabChanges, std::vector<int>{4});
    // The page in front again: nothing to change.
    QTest::mouseClick(pane->pageButton(3), Qt::LeftButton);
    EXPECT_EQ(frame.tabChanges, std::vector<int>{4});

    pane->ActivateTab(5);
    pane->ActivateTab(9);
    EXPECT_EQ(pane->ActivePage(), 5);
    EXPECT_EQ(frame.changingAsked, 2);
    EXPECT_EQ(frame.tabChanges, std::vector<int>{4});
}

TEST_F(NavigationPaneTest, PageButtonsShowFromTheTopAndCarryTheirImages) {
    pane->SetVisiblePageButtons(2);
    for (int page = 0; page < COutlookBar::kPageCount; ++page) {
        EXPECT_EQ(pane->pageButton(page)->isHidden(), page >= 2) << page;
        EXPECT_FALSE(pane->pageButton(page)->icon().isNull()) << page;
    }
    pane->SetVisiblePageButtons(6);
    EXPECT_FALSE(pane->pageButton(5)->isHidden());
    pane->SetTabMode(5);
    EXPECT_EQ(pane->tabMode(), 5);
    EXPECT_FALSE(pane->HasFolderTree());
    EXPECT_EQ(pane->folderBar(1), nullptr);
    EXPECT_EQ(pane->folderBar(7), nullptr);
    pane->ListFolders(1);  // the mail view has no bar
}

// The real frame with the program's windows: the pane holds the folder tree as its first page.
class NavigationPaneFrameTest : public testing::MainFrameTest {
  public:
    void SetUp() override {
        MainFrameTest::SetUp();
        ui::RegisterFrameWindows();
        // The item views still record what the frame asks of them.
        for (int id = app::kCalendarWindow; id <= app::kJournalWindow; ++id)
            app::CFrameWindowRegistry::instance().Register(
                id, [this, id](app::IViewFrame&) { return new testing::FakeView(log, id); });
    }

    COutlookBar& Pane() { return *dynamic_cast<COutlookBar*>(frame->navigationPane()); }

    // A loaded recovery: the pane's buttons turn pages.
    void Loaded() {
        state().m_bRecoveredTreeReady = true;
        AddFolder(state(), 61, "Kontakte", kEngineContacts, 2, &state().m_arrContactFolders);
        AddFolder(state(), 62, "Kunden", kEngineContacts, 1, &state().m_arrContactFolders);
        for (auto& node : state().folders())
            std::get<app::ContactItems>(node.pItems)
                .resize(static_cast<std::size_t>(node.nItemCount));
        app::itemsintreeview& calendar =
            AddFolder(state(), 63, "Kalender", kEngineCalendar, 1, &state().m_arrCalendarFolders);
        app::FiledItem<engine::RecoveredCalendarItem> appointment;
        appointment.fields.dtStart = 99;
        std::get<app::CalendarItems>(calendar.pItems).push_back(appointment);
        AddFolder(state(), 64, "Kalender 2", kEngineCalendar, 0, &state().m_arrCalendarFolders);
    }

    // The log holds these lines one after the other.
    bool LogHas(const FrameLog& wanted) const {
        return std::search(log.begin(), log.end(), wanted.begin(), wanted.end()) != log.end();
    }
};

TEST_F(NavigationPaneFrameTest, TheFolderTreeIsTheFirstPageShownForTheMailViewsOnly) {
    Make();
    COutlookBar& pane = Pane();
    ASSERT_TRUE(pane.HasFolderTree());
    ASSERT_NE(frame->folderTree(), nullptr);
    EXPECT_NE(qobject_cast<CLeftTreeCtrl*>(pane.pageWindow().widget(0)), nullptr);
    EXPECT_EQ(pane.pageWindow().count(), COutlookBar::kPageCount);
    struct Case {
        int view;
        bool locked;
        bool shown;
    };
    const Case cases[] = {{0, false, true},  {1, false, true},  {2, false, false},
                          {3, false, false}, {4, false, false}, {5, false, false},
                          {6, false, false}, {4, true, true},   {2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view << " locked " << c.locked);
        state().m_bNavPaneLocked = false;
        pane.ActivateTab(0);
        frame->SwitchView(0);
        ASSERT_TRUE(pane.IsFolderTreeShown());
        state().m_bNavPaneLocked = c.locked;
        frame->SwitchView(c.view);
        EXPECT_EQ(pane.IsFolderTreeShown(), c.shown);
    }
}

// Through the frame: the Contacts button lists the contact folders and opens the first; the
// Mail button brings the tree back; a pick in the tree relists the bar and opens only the pick.
TEST_F(NavigationPaneFrameTest, APageChangeOpensTheFirstFolderAPickInTheTreeDoesNot) {
    Make();
    Loaded();
    COutlookBar& pane = Pane();
    log.clear();
    QTest::mouseClick(pane.pageButton(2), Qt::LeftButton);
    EXPECT_EQ(pane.ActivePage(), 2);
    EXPECT_EQ(state().m_nActiveView, 3);
    EXPECT_FALSE(pane.IsFolderTreeShown());
    CFolderBar& contacts = *pane.folderBar(3);
    EXPECT_EQ(EntryTexts(contacts), (std::vector<std::string>{"Kontakte (2)", "Kunden (1)"}));
    EXPECT_TRUE(LogHas({"clear 4", "load 4 Kontakte"}));

    QTest::mouseClick(pane.pageButton(0), Qt::LeftButton);
    EXPECT_EQ(pane.ActivePage(), 0);
    EXPECT_EQ(state().m_nActiveView, 1);
    EXPECT_TRUE(pane.IsFolderTreeShown());

    // The tree's pick of the second contact folder.
    log.clear();
    state().m_bNavPaneLocked = true;
    frame->ShowFolderItems(62);
    EXPECT_EQ(EntryTexts(contacts).size(), 2u);
    EXPECT_FALSE(LogHas({"load 4 Kontakte"}));
    EXPECT_TRUE(LogHas({"load 4 Kunden"}));

    // A calendar folder picked in the tree turns to the Calendar page without telling the frame,
    // relists the calendar folders without opening the bar's first folder, and marks the days of
    // the folder picked.
    log.clear();
    frame->ShowFolderItems(63);
    EXPECT_EQ(pane.ActivePage(), 1);
    EXPECT_EQ(EntryTexts(*pane.folderBar(2)),
              (std::vector<std::string>{"Kalender (1)", "Kalender 2"}));
    EXPECT_EQ(pane.calendarPage().m_arrMarkedDates, (std::vector<engine::FileTime>{99}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "load 3 Kalender"), 1);
    EXPECT_FALSE(state().m_bFillFolderBars);
}

TEST_F(NavigationPaneFrameTest, NoPageChangesWhileAScanRuns) {
    Make();
    Loaded();
    state().m_bScanRunning = true;
    QTest::mouseClick(Pane().pageButton(2), Qt::LeftButton);
    EXPECT_EQ(Pane().ActivePage(), 0);
    EXPECT_EQ(state().m_nActiveView, 0);
    EXPECT_TRUE(Pane().IsFolderTreeShown());
}

}  // namespace
}  // namespace velmarq::ui
