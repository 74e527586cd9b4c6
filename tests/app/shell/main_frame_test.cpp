// The main frame's windows, view switch, reading pane, page veto, folder display and links.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QSettings>
#include <QToolButton>

#include "app/shell/frame_bars.h"
#include "app/shell/help_window.h"
#include "tests/app/shell/main_frame_fixture.h"

namespace velmarq::testing {
namespace {

using app::CMainFrame;

TEST_F(MainFrameTest, TheClientAreaIsBuiltFromTheRegisteredWindows) {
    CMainFrame& made = Make();
    EXPECT_EQ(made.windowTitle(), QStringLiteral("Corvane Kestrel Outlook PST Repair"));
    // The checks below read through this pointer, so a missing splitter ends the test here.
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(made.centralWidget(), splitter);
    // Both panes carry 0x100; pane 0 has the bit 0x8 on top of it.
    EXPECT_EQ(splitter->flagsOf[0], 0x108u);
    EXPECT_EQ(splitter->flagsOf[1], 0x100u);
    EXPECT_EQ(splitter->barWidth, 5);
    // The scan list shows alone.
    EXPECT_EQ(splitter->windowOf[0], 0);
    EXPECT_FALSE(splitter->shown[1]);
    // A role filled by the plain CEmptyView would fail this cast, so each id below
    // kFrameWindowCount must have got its registered window.
    for (int id = 0; id < app::kFrameWindowCount; ++id)
        EXPECT_NE(dynamic_cast<FakeView*>(made.frameWindow(id)), nullptr) << id;
    // The private temporary folder exists under the given root.
    EXPECT_TRUE(made.tempFolderError().empty());
    EXPECT_TRUE(std::filesystem::is_directory(state().m_szTempFolder));
    EXPECT_EQ(state().m_szTempFolder.filename(), "CorvTemp_5_0");
    EXPECT_FALSE(state().m_strProgramFolder.empty());
}

TEST_F(MainFrameTest, TheSplitFallsAtAThirdOnceTheWindowIsShown) {
    CMainFrame& made = Make();
    // The split is a share of the height, so it must not be placed before the window is shown.
    EXPECT_TRUE(splitter->positions.empty());
    made.showMaximized();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !splitter->positions.empty(); }));
    // One more turn of the event loop gives a second placement the chance to arrive; the list of
    // exactly one position below then shows that the bar was set once.
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->positions, std::vector<int>{splitter->height() / 3});
    // Guards the check above: a third of a tiny height from before the layout would match as well.
    EXPECT_GT(splitter->height(), 300);
}

TEST_F(MainFrameTest, ARoleNobodyRegisteredGetsThePlainStandIn) {
    // Two ways to have no window are covered: a null factory here, and a factory that returns null
    // next. Both are registered before Make(), which builds the frame from the registry.
    app::CFrameWindowRegistry::instance().Register(app::kContactsWindow, nullptr);
    app::CFrameWindowRegistry::instance().Register(
        app::kNotesWindow, [](app::IViewFrame&) { return static_cast<app::IFrameView*>(nullptr); });
    CMainFrame& made = Make();
    EXPECT_NE(dynamic_cast<app::CEmptyView*>(made.frameWindow(app::kContactsWindow)), nullptr);
    EXPECT_NE(dynamic_cast<app::CEmptyView*>(made.frameWindow(app::kNotesWindow)), nullptr);
    EXPECT_NE(dynamic_cast<FakeView*>(made.frameWindow(app::kMailWindow)), nullptr);
}

TEST_F(MainFrameTest, TheShortcutsDockStaysAtTheLeft) {
    CMainFrame& made = Make();
    QDockWidget* dock = made.navigationDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Shortcuts"));
    // Without features the dock can be neither closed, moved nor floated.
    EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea);
    EXPECT_EQ(made.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    ASSERT_NE(dock->widget(), nullptr);
    // Only ancestry is asked for, so the navigation widget may sit inside a wrapper instead of
    // being the dock's direct widget.
    EXPECT_TRUE(dock->widget()->isAncestorOf(navigation->Widget()));
    EXPECT_EQ(dock->minimumWidth(), 250);
    // A maximum above the minimum leaves the width open to change; a fixed width would have both
    // at 250.
    EXPECT_GT(dock->maximumWidth(), 250);
    // Qt's default popup menu lists the docks with a toggle for each, which would let the user
    // hide this one; null means no menu at all.
    EXPECT_EQ(made.createPopupMenu(), nullptr);
}

TEST_F(MainFrameTest, CommandsTakeLabelAndTooltipFromTheStringTable) {
    CMainFrame& made = Make();
    struct Case {
        int id;
        const char* label;
        const char* tip;
    };
    const Case cases[] = {
        {32784, "Select Outlook Mailbox", "Open Outlook File to Repair"},
        {32786, "Log Report", "View Log Report"},
        {57664, "About", "About Corvane Kestrel Outlook PST Repair"},
        {32773, "Stop", "Click to Stop Current Process"},
        {32816, "Office 2013", "Office 2013"},
    };
    for (const auto& c : cases) {
        QAction* action = made.command(c.id);
        // A number without a command ends the test before the null action is read.
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text().toStdString(), c.label) << c.id;
        EXPECT_EQ(action->toolTip().toStdString(), c.tip) << c.id;
    }
}

TEST_F(MainFrameTest, SwitchViewTable) {
    struct Case {
        int view;
        bool locked;
        int pane0;
        bool pane1Shown;
        int treeShown;  // -1 untouched
        int category;   // starting from "View"
        int tabMode;
        const char* listed;  // folder bar asked to list, or ""
    };
    // Views 2 to 6 put the window numbered view + 1 into pane 0: view 4 shows window 5, hides pane
    // 1 and the tree, and asks for "nav list 4". With the pane locked only the tree column
    // changes, to -1; the windows are switched all the same.
    const Case cases[] = {
        {0, false, 0, false, 1, app::kFileCategory, 6, ""},
        {1, false, 1, true, 1, app::kViewCategory, 6, ""},
        {2, false, 3, false, 0, app::kViewCategory, 5, "nav list 2"},
        {3, false, 4, false, 0, app::kFileCategory, 6, "nav list 3"},
        {4, false, 5, false, 0, app::kFileCategory, 6, "nav list 4"},
        {5, false, 6, false, 0, app::kFileCategory, 6, "nav list 5"},
        {6, false, 7, false, 0, app::kFileCategory, 6, "nav list 6"},
        {3, true, 4, false, -1, app::kFileCategory, 6, "nav list 3"},
        {0, true, 0, false, -1, app::kFileCategory, 6, ""},
    };
    CMainFrame& made = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view << " locked " << c.locked);
        // Each case starts from view 0. The category, the tree mark and the log are set after this
        // call because the call itself can change them.
        made.SwitchView(0);
        made.ribbon()->SetActiveCategory(app::kViewCategory);
        // A value that no switch in the table leaves behind, so reading -1 afterwards proves that
        // the tree was not touched.
        navigation->treeShown = -1;
        state().m_bNavPaneLocked = c.locked;
        log.clear();
        made.SwitchView(c.view);
        EXPECT_EQ(splitter->windowOf[0], c.pane0);
        EXPECT_TRUE(splitter->shown[0]);
        EXPECT_EQ(splitter->shown[1], c.pane1Shown);
        // What a hidden pane 1 holds is left open; only a shown one must have the reading pane.
        if (c.pane1Shown) {
            EXPECT_EQ(splitter->windowOf[1], app::kReadingPaneWindow);
        }
        EXPECT_EQ(state().m_nActiveView, c.view);
        EXPECT_EQ(navigation->treeShown, c.treeShown);
        EXPECT_EQ(made.ribbon()->ActiveCategory(), c.category);
        EXPECT_EQ(navigation->tabMode, c.tabMode);
        // An empty entry expects an empty log, so any call to the folder bar fails the case.
        const FrameLog expected = *c.listed ? FrameLog{c.listed} : FrameLog{};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(MainFrameTest, TheCalendarViewTakesTheStoredCalendarMode) {
    CMainFrame& made = Make();
    auto& app = *app::CVelmarqApp::instance();
    // The application object outlives this test's frame, so the stored mode is kept and put back
    // at the end. The check between is an EXPECT, which does not return early.
    const int saved = app.m_nCalendarView;
    app.m_nCalendarView = 1;
    made.SwitchView(2);
    EXPECT_EQ(app.m_plannerOptions.nViewType, 1);
    app.m_nCalendarView = saved;
}

TEST_F(MainFrameTest, SwitchReadingPaneTable) {
    struct Case {
        int view;
        int layoutBefore;
        int styleAfter;
        int layoutAfter;
    };
    // Only view 1 toggles: layout 0 with style 50 becomes layout 1 with style 49, and the reverse.
    // Views 0 and 2 keep the pair they had.
    const Case cases[] = {
        {1, 0, 49, 1}, {1, 1, 50, 0}, {2, 0, 50, 0}, {2, 1, 49, 1}, {0, 0, 50, 0},
    };
    CMainFrame& made = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view << " layout " << c.layoutBefore);
        state().m_nReadingPaneLayout = c.layoutBefore;
        // Layout and style go in pairs, 0 with 50 and 1 with 49, so each case starts from a
        // consistent state.
        state().m_nReadingPaneStyle = c.layoutBefore == 0 ? 50 : 49;
        // The view is chosen before the command because the active view decides whether the
        // command does anything.
        made.SwitchView(c.view);
        made.OnSwitchReadingPane();
        EXPECT_EQ(state().m_nReadingPaneStyle, c.styleAfter);
        EXPECT_EQ(state().m_nReadingPaneLayout, c.layoutAfter);
        EXPECT_EQ(state().m_nActiveView, c.view);
        if (c.view == 1) {
            // The mask leaves out the splitter's other style bits, which this command is not
            // tested for.
            EXPECT_EQ(splitter->GetSplitterStyle() & app::kSplitterLayoutBits,
                      static_cast<std::uint32_t>(c.styleAfter));
        }
    }
}

TEST_F(MainFrameTest, PageChangesAreRefusedDuringAScanAndBeforeATree) {
    struct Case {
        bool scanRunning;
        bool treeReady;
        bool refused;
    };
    // A true result refuses the page. A running scan refuses it even with a tree ready, and a
    // missing tree refuses it even without a scan; only the last case goes through.
    const Case cases[] = {{true, true, true}, {false, false, true}, {false, true, false}};
    CMainFrame& made = Make();
    for (const auto& c : cases) {
        state().m_bScanRunning = c.scanRunning;
        state().m_bRecoveredTreeReady = c.treeReady;
        EXPECT_EQ(made.OnChangingActiveTab(), c.refused) << c.scanRunning << c.treeReady;
    }
}

TEST_F(MainFrameTest, APageChangeShowsItsView) {
    CMainFrame& made = Make();
    // Locked first, so that finding it unlocked afterwards shows the page change did it.
    state().m_bNavPaneLocked = true;
    made.OnChangeActiveTab(2);
    EXPECT_EQ(state().m_nActiveView, 2);
    EXPECT_FALSE(state().m_bNavPaneLocked);
    EXPECT_TRUE(state().m_bFillFolderBars);
    EXPECT_EQ(made.ribbon()->ActiveCategory(), app::kCalendarCategory);
}

// Folder node types given to AddFolderNode (the engine's): 0 mail, 8 calendar, 9 contacts,
// 10 journal, 11 notes, 12 tasks.
struct FolderCase {
    const char* name;
    engine::TreeItem item;  // what is selected
    int engineType;         // of the folder made with tree item 7; -1 none
    int rows;               // -1: no container
    FrameLog calls;         // of the views and the pane, in order
    int activeView;         // starting from 0
};

// Calling this with 0 rows still makes the container, which is how the table tells an empty folder
// from one without a container.
void AddRows(app::itemsintreeview& folder, int rows) {
    auto& items = app::EnsureContainer(folder);
    for (int i = 0; i < rows; ++i) {
        std::visit(
            [](auto& list) {
                // The monostate alternative has no emplace_back, so that branch must be dropped at
                // compile time for the visitor to build.
                if constexpr (!std::is_same_v<std::decay_t<decltype(list)>, std::monostate>)
                    list.emplace_back();
            },
            items);
    }
    // The count is a field of its own beside the list and has to be kept equal to it by hand.
    folder.nItemCount = rows;
}

TEST_F(MainFrameTest, ShowFolderItemsTable) {
    // Window numbers are one above view numbers: journal rows clear window 7, list 6, load window
    // 7 and end in view 6. A calendar is shown even when empty, while empty contacts are only
    // cleared and the view stays 0. Mail without a container switches to view 1, but mail with an
    // empty chain does not.
    const FolderCase cases[] = {
        {"root", 0, -1, -1, {"clear 1"}, 1},
        {"an item of no folder", 99, -1, -1, {"clear 1"}, 1},
        {"mail without container", 7, 0, -1, {"clear 1"}, 1},
        {"contacts without container", 7, 9, -1, {}, 0},
        {"mail with an empty chain", 7, 0, 0, {"clear 1"}, 0},
        {"mail with rows", 7, 0, 2, {"clear 1"}, 1},
        {"empty calendar", 7, 8, 0, {"clear 3", "nav tab 1", "nav list 2", "load 3 F"}, 2},
        {"calendar", 7, 8, 2, {"clear 3", "nav tab 1", "nav list 2", "load 3 F"}, 2},
        {"empty contacts", 7, 9, 0, {"clear 4"}, 0},
        {"contacts", 7, 9, 1, {"clear 4", "nav list 3", "load 4 F"}, 3},
        {"journal", 7, 10, 1, {"clear 7", "nav list 6", "load 7 F"}, 6},
        {"notes", 7, 11, 1, {"clear 6", "nav list 5", "load 6 F"}, 5},
        {"tasks", 7, 12, 1, {"clear 5", "nav list 4", "load 5 F"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old frame goes before the next one is made, so every case starts from view 0 with no
        // folder of the case before.
        frame.reset();
        CMainFrame& made = Make();
        // Makes tree item 0 the root for the first case; item 99 matches no folder because at most
        // item 7 is added.
        state().m_hTreeRoot = 0;
        state().m_bAdvanceScan = true;
        state().m_nSelectedRow = 3;
        if (c.engineType >= 0) {
            auto& folder = state().AddFolderNode(7, 0, "F", c.engineType, 100, 1);
            // With rows at -1 the folder exists but its container is never made.
            if (c.rows >= 0)
                AddRows(folder, c.rows);
        }
        // Building the frame and the folder may log calls too; only those of ShowFolderItems are
        // compared.
        log.clear();
        made.ShowFolderItems(c.item);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(state().m_nActiveView, c.activeView);
        EXPECT_EQ(state().m_nSelectedRow, -1);
        // A folder with a container gives the commands back (no fill job runs yet); one without
        // leaves them as they were.
        const bool restored = c.rows >= 0 && c.engineType >= 0;
        EXPECT_EQ(made.command(32793)->isEnabled(), restored);
        EXPECT_FALSE(made.command(32794)->isEnabled());  // the last scan was "Advance Scan"
    }
}

TEST_F(MainFrameTest, NothingIsShownWhileAnItemJobRuns) {
    CMainFrame& made = Make();
    state().m_bItemThreadRunning = true;
    state().m_nSelectedRow = 3;
    made.ShowFolderItems(0);
    EXPECT_TRUE(log.empty());
    // The table above sees this row set to -1 in every case; a 3 still here means the call
    // returned before changing anything.
    EXPECT_EQ(state().m_nSelectedRow, 3);
}

TEST_F(MainFrameTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    };
    // The scheme decides: http and https pass, while an empty text, a file address, a bare path
    // and a mail address open nothing.
    const Case cases[] = {
        {"https://x", true},           {"http://example.com/kb", true}, {"", false},
        {"file:///etc/passwd", false}, {"/usr/bin/xterm", false},       {"mailto:a@b", false},
    };
    CMainFrame& made = Make();
    for (const auto& c : cases) {
        opened.clear();
        // Set after the frame was made, so the command must read the address when it is triggered.
        state().m_strSupportUrl = c.address;
        made.command(32791)->trigger();
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.address;
    }
}

TEST_F(MainFrameTest, HelpTopicsOpensTheHelpPageInOneWindow) {
    CMainFrame& made = Make();
    made.command(32789)->trigger();
    made.command(32789)->trigger();
    const auto windows = made.findChildren<app::CHelpWindow*>();
    // Two triggers and one window show that the second reuses the first. The search covers the
    // frame's children only, so the window must also belong to the frame.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    // Help goes neither through a message nor through the opener used for links.
    EXPECT_TRUE(messages.scripted.asked().empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainFrameTest, AttachmentIconsAreMadeAtTheStart) {
    CMainFrame& made = Make();
    const app::FileTypeIcons& icons = made.fileTypeIcons();
    ASSERT_GE(state().m_nAttachIconBase, 0);
    EXPECT_EQ(state().m_nAttachIconBase, icons.attachIconBase());
    EXPECT_GE(icons.FindExtensionIconIndex(".pdf"), 0);
    // File type icons come before the attachment icons in the same numbering: with a base of 20,
    // the index for ".pdf" must lie from 0 to 19.
    EXPECT_LT(icons.FindExtensionIconIndex(".pdf"), state().m_nAttachIconBase);
}

TEST_F(MainFrameTest, LinksAreReadFromTheSettings) {
    auto& app = *app::CVelmarqApp::instance();
    {
        QSettings ini(app.SettingsFilePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("KB"), QStringLiteral("https://kb.example"));
    }
    CMainFrame& made = Make();
    EXPECT_EQ(state().m_strKnowledgeBaseUrl, "https://kb.example");
    made.command(32792)->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{"https://kb.example"});
    // Only the link the settings give is offered; the others have no button.
    const auto button = [&made](int id) -> QToolButton* {
        for (auto* candidate : made.findChildren<QToolButton*>())
            if (candidate->defaultAction() == made.command(id))
                return candidate;
        return nullptr;
    };
    EXPECT_TRUE(made.command(32792)->isVisible());
    ASSERT_NE(button(32792), nullptr);
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false
    // whenever the window around it is not shown.
    EXPECT_FALSE(button(32792)->isHidden());
    for (const int id : {32791, 32781}) {
        EXPECT_FALSE(made.command(id)->isVisible()) << id;
        ASSERT_NE(button(id), nullptr) << id;
        EXPECT_TRUE(button(id)->isHidden()) << id;
    }
    // The temporary object writes the removal at the end of this statement, so later frames do not
    // find the link.
    QSettings(app.SettingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("KB"));
}

TEST_F(MainFrameTest, TheLookCommandsKeepOneMarkAndTheThemeIndex) {
    CMainFrame& made = Make();
    auto& app = *app::CVelmarqApp::instance();
    made.command(32814)->trigger();
    EXPECT_EQ(state().m_nAppLook, 32814);
    // Both themes checked here equal the command number less 32809: 32814 gives 5 and 32809 gives
    // 0.
    EXPECT_EQ(app.m_nAppTheme, 5);
    EXPECT_TRUE(made.command(32814)->isChecked());
    EXPECT_FALSE(made.command(32809)->isChecked());
    // The look was stored as well: the answer is the chosen command, not the 0 passed in.
    EXPECT_EQ(app.LoadApplicationLook(0), 32814);
    made.command(32809)->trigger();
    EXPECT_EQ(app.m_nAppTheme, 0);
}

}  // namespace
}  // namespace velmarq::testing
