/*
 * Builds the main window and carries out its commands. Create makes the actions first, then the
 * ribbon, status bar, navigation pane and splitter that use them. A mailbox selection runs the
 * traverse dialog and then starts the repair job; choosing a folder loads its items into the
 * window for its type, mail rows through a stepped job. m_state holds the enable flags and the
 * running marks that these steps share, and RefreshCommands carries the flags over to the actions,
 * so a changed flag shows only after that call. OnClose and OnAppExit ask the user and lead to
 * RunExitSequence, which needs every job ended.
 */
#include "app/shell/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeDatabase>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>

#include "app/common/app_identity.h"
#include "app/common/res_text.h"
#include "app/common/show_progress_dlg.h"
#include "app/common/start_stop_dlg.h"
#include "app/filing/folder_delete.h"
#include "app/jobs/gui_call.h"
#include "app/log/log_report.h"
#include "app/log/log_report_dlg.h"
#include "app/shell/application_look.h"
#include "app/shell/frame_bars.h"
#include "app/shell/help_window.h"
#include "app/shell/ribbon_layout.h"
#include "app/shell/saved_folder_open.h"
#include "app/shell/traverse_pst_file.h"
#include "app/shell/web_links.h"
#include "app/windows/calendar_commands.h"
#include "app/windows/mail_list_window.h"
#include "engine/core/temp_folder.h"
#include "res/help_page.h"

namespace velmarq::app {
namespace {

// Serves both as the dock's minimum width and as the default handed to LoadNavigationPaneWidth.
constexpr int kNavigationPaneWidth = 250;
constexpr int kSplitterId = 0xE900;
constexpr int kSplitterBarWidth = 5;
constexpr std::uint32_t kMailPaneFlags = 0x108;
constexpr std::uint32_t kReadingPaneFlags = 0x100;
constexpr int kCalendarTabIndex = 1;
constexpr int kCalendarTabMode = 5;
constexpr int kOtherTabMode = 6;
constexpr int kReadPassStoppedText = 20056;
constexpr int kEarlierFoldersCleared = 20411;

// The commands: id, the category that shows it (0: the status bar or a menu only).
struct CommandPlace {
    int id;
    int category;
};
// The order here is the order in which Create adds the commands to their categories.
// CreateCommands makes an action for each row and later code looks them up with m_commands.at,
// which throws for a missing id, so a new handler needs its row here first.
constexpr CommandPlace kCommands[] = {
    {32784, kFileCategory},
    {32794, kFileCategory},
    {32793, kFileCategory},
    {106, kFileCategory},
    {32785, kFileCategory},
    {32778, kViewCategory},
    {32786, kViewCategory},
    {32775, kToolsCategory},
    {32789, kHelpCategory},
    {32791, kHelpCategory},
    {32792, kHelpCategory},
    {32781, kHelpCategory},
    {57664, kHelpCategory},
    {32773, 0},
    {2001, kCalendarCategory},
    {2002, kCalendarCategory},
    {2003, kCalendarCategory},
    {2004, kCalendarCategory},
    {kGoToButton, kCalendarCategory},
    {32821, 0},
    {33021, 0},
};

// The calendar's layout commands, labelled by the buttons' texts, with their layouts.
struct LayoutCommand {
    int id;
    int label;
    int type;
};
constexpr LayoutCommand kLayoutCommands[] = {
    {2001, 363, 0},
    {2002, 366, 1},
    {2003, 368, 2},
    {2004, 371, 3},
};

// The layout commands take their text from another string than their own id: 2001 gives 363, while
// an id outside kLayoutCommands, such as 32784, is returned as it is.
int ButtonLabel(int id) {
    for (const auto& command : kLayoutCommands) {
        if (command.id == id)
            return command.label;
    }
    return id;
}

// The view each folder type shows, with the window that lists its rows.
struct FolderView {
    int type;
    int view;
    int window;
};
// Mail and calendar folders are not in this table because ShowFolderItems has a branch of its own
// for each of them.
constexpr FolderView kFolderViews[] = {
    {kContactsFolderType, 3, kContactsWindow},
    {kJournalFolderType, 6, kJournalWindow},
    {kNotesFolderType, 5, kNotesWindow},
    {kTasksFolderType, 4, kTasksWindow},
};

// False both for a folder that has no container yet (monostate) and for one whose container is
// empty.
bool HasRows(const FolderContainer& items) {
    return std::visit(
        [](const auto& rows) {
            // The choice is made at compile time because monostate has no empty() and the other
            // branch would not compile for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(rows)>, std::monostate>)
                return false;
            else
                return !rows.empty();
        },
        items);
}

}  // namespace

// Options left empty get their defaults here. A message service passed in is only pointed to, so
// it must outlive the frame; the default one is owned through m_ownMessages.
CMainFrame::CMainFrame(CVelmarqApp& app, MainFrameOptions options)
    : m_app(app), m_options(std::move(options)) {
    setWindowTitle(QString::fromUtf8(kProgramTitle));
    if (m_options.messages) {
        m_messages = m_options.messages;
    } else {
        m_ownMessages = std::make_unique<MessageDialogService>(this);
        m_messages = m_ownMessages.get();
    }
    if (!m_options.quit)
        m_options.quit = [](int code) { QCoreApplication::exit(code); };
    if (!m_options.openUrl)
        m_options.openUrl = [](const QUrl& url) { return OpenOnDesktop(url); };
}

CMainFrame::~CMainFrame() = default;

// The order matters: the bars look up actions made by CreateCommands, the look is passed on to the
// ribbon, and the last refresh reads the calendar window made by CreateClient. False means that
// there is no splitter and the frame cannot be used.
bool CMainFrame::Create() {
    CreateCommands();
    m_ribbon = MakeFrameRibbon(this);
    for (const auto& place : kCommands) {
        if (place.category != 0)
            m_ribbon->AddCommand(place.category, m_commands.at(place.id));
    }
    auto* lookMenu = new QMenu(ResText(111), this);
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        if (look == 32813 || look == 32816)
            lookMenu->addSeparator();
        lookMenu->addAction(m_commands.at(look));
    }
    m_ribbon->SetLookMenu(lookMenu);
    setMenuWidget(m_ribbon->Widget());

    // These are the same QAction objects the rest of the frame uses. Save, 32793, is on the ribbon
    // as well, so one setEnabled reaches both of its buttons.
    m_statusBar = MakeFrameStatusBar(this, m_commands.at(32773), m_commands.at(32793));
    setStatusBar(m_statusBar->Bar());
    ShowProgressPanes(false);

    // The window factories must be registered before this, as main does. The navigation pane is
    // required here, while the folder tree made below may be null.
    m_navigationPane = CFrameWindowRegistry::instance().MakeNavigationPane(*this);
    m_navigationDock = new QDockWidget(ResText(20004), this);
    m_navigationDock->setObjectName(QStringLiteral("Shortcuts"));
    m_navigationDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_navigationDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    // The pane sits in a frame of its own, whose edge the looks draw: in the flat looks the pane
    // and the views share one colour and would run into each other.
    auto* navigationFrame = new QFrame(m_navigationDock);
    navigationFrame->setObjectName(QStringLiteral("navigationFrame"));
    auto* navigationLayout = new QVBoxLayout(navigationFrame);
    navigationLayout->setContentsMargins(0, 0, 1, 0);
    navigationLayout->addWidget(m_navigationPane->Widget());
    // The recovered folders: the pane's first page, or below the pane when it has no pages.
    m_folderTree = CFrameWindowRegistry::instance().MakeFolderTree(*this);
    if (m_folderTree && !m_navigationPane->SetFolderTree(m_folderTree->Widget()))
        navigationLayout->addWidget(m_folderTree->Widget(), 1);
    m_navigationDock->setWidget(navigationFrame);
    // The pane starts at its first width, or at the one the user left it at; it may be pulled
    // wider for long folder names.
    m_navigationDock->setMinimumWidth(kNavigationPaneWidth);
    addDockWidget(Qt::LeftDockWidgetArea, m_navigationDock);
    // A stored width below the minimum is raised to it: 180 becomes 250, while 320 is kept.
    resizeDocks(
        {m_navigationDock},
        {std::max(kNavigationPaneWidth, m_app.LoadNavigationPaneWidth(kNavigationPaneWidth))},
        Qt::Horizontal);

    OnApplicationLook(ApplicationLookFromTheme(m_app.m_nAppTheme));
    if (!CreateClient())
        return false;
    RefreshCommands();
    return true;
}

void CMainFrame::CreateCommands() {
    // An empty tip falls back to the label. The id is stored as the action's data, where the
    // ribbon expects to find the command number.
    const auto add = [this](int id, const QString& label, const QString& tip) {
        auto* action = new QAction(label, this);
        action->setToolTip(tip.isEmpty() ? label : tip);
        action->setData(id);
        m_commands[id] = action;
        return action;
    };
    for (const auto& place : kCommands) {
        // The string holds the label and, after the first line break, the tip: "Open\nOpens a
        // file" gives the label "Open" and the tip "Opens a file". Without a line break the whole
        // text is the label.
        const QString text = ResText(ButtonLabel(place.id));
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
        add(place.id, lineBreak < 0 ? text : text.left(lineBreak),
            lineBreak < 0 ? QString() : text.mid(lineBreak + 1));
    }
    m_looks = new QActionGroup(this);
    m_looks->setExclusive(true);
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        QAction* action = add(look, ResText(look), QString());
        action->setCheckable(true);
        m_looks->addAction(action);
        // QAction emits triggered when the user activates it but not on setChecked, so marking the
        // current look from RefreshCommands or OnApplicationLook does not call the handler again.
        connect(action, &QAction::triggered, this, [this, look] { OnApplicationLook(look); });
    }
    const auto on = [this](int id, auto handler) {
        connect(m_commands.at(id), &QAction::triggered, this, handler);
    };
    on(32784, [this] { OnOpenFile(); });
    on(32794, [this] { OnAdvanceScan(); });
    on(32793, [this] { OnSaveRepairedFile(); });
    on(32778, [this] { OnSwitchReadingPane(); });
    on(32786, [this] { OnViewLogReport(); });
    on(106, [this] { OnFindMessage(); });
    on(32785, [this] { OnAppExit(); });
    on(32773, [this] { OnStop(); });
    on(32789, [this] { ShowHelpTopics(); });
    on(32791, [this] { OpenLink(m_state.m_strSupportUrl); });
    on(32792, [this] { OpenLink(m_state.m_strKnowledgeBaseUrl); });
    on(32781, [this] { OpenLink(m_state.m_strTicketUrl); });
    on(57664, [this] { m_app.OnAppAbout(this, m_state, m_options.openUrl); });
    on(32775, [this] { OnUpdateWizard(); });
    CreateCalendarCommands();
}

// Needs the actions of kCommands, so CreateCommands calls it last. The handlers look up the
// calendar window when they run, because it is made only later, in CreateClient.
void CMainFrame::CreateCalendarCommands() {
    auto* layouts = new QActionGroup(this);
    layouts->setExclusive(true);
    for (const auto& command : kLayoutCommands) {
        QAction* action = m_commands.at(command.id);
        action->setCheckable(true);
        layouts->addAction(action);
        connect(action, &QAction::triggered, this, [this, type = command.type] {
            if (ICalendarCommands* calendar = AsCalendarCommands(m_windows[kCalendarWindow]))
                calendar->OnViewType(type);
            // The click has already moved the check mark; this sets it again from the layout the
            // planner really has.
            RefreshCalendarCommands();
        });
    }
    auto* goTo = new QMenu(this);
    goTo->addAction(m_commands.at(32821));
    goTo->addAction(m_commands.at(33021));
    m_commands.at(kGoToButton)->setMenu(goTo);
    const auto calendarCommand = [this](int id, void (ICalendarCommands::*handler)()) {
        connect(m_commands.at(id), &QAction::triggered, this, [this, handler] {
            if (ICalendarCommands* calendar = AsCalendarCommands(m_windows[kCalendarWindow]))
                (calendar->*handler)();
            RefreshCalendarCommands();
        });
    };
    calendarCommand(32821, &ICalendarCommands::OnToday);
    calendarCommand(33021, &ICalendarCommands::OnGoToDate);
}

// Brings the marks and enabled states of the calendar commands in line with the planner. It may
// run without a calendar window, and the mark then follows the layout in the settings:
// m_nCalendarView 1 checks command 2002.
void CMainFrame::RefreshCalendarCommands() {
    const ICalendarCommands* calendar =
        m_windows[kCalendarWindow] ? AsCalendarCommands(m_windows[kCalendarWindow]) : nullptr;
    const bool active = m_state.m_nActiveView == 2 && calendar;
    for (const auto& command : kLayoutCommands) {
        m_commands.at(command.id)
            ->setChecked(calendar ? calendar->PlannerType() == command.type
                                  : m_app.m_nCalendarView == command.type);
    }
    // active is false when calendar is null, so the short circuit keeps the pointer from being
    // used. The command is off while the planner already stands on the current date, which is why
    // every move of the planner has to end in a refresh.
    m_commands.at(32821)->setEnabled(active && calendar->CurrentDate() != QDate::currentDate());
    m_commands.at(33021)->setEnabled(active);
}

void CMainFrame::ApplyPlannerOptions() {
    if (ICalendarCommands* calendar = AsCalendarCommands(m_windows[kCalendarWindow]))
        calendar->ApplyCalendarOptions(m_app.m_plannerOptions, true);
    if (m_navigationPane)
        m_navigationPane->ApplyPlannerOptions(m_app.m_plannerOptions);
    RefreshCalendarCommands();
}

void CMainFrame::OnCalendarChanged() {
    // "Today", "Go to Date" and a loaded folder move the planner; the month calendar follows.
    ICalendarCommands* calendar =
        m_windows[kCalendarWindow] ? AsCalendarCommands(m_windows[kCalendarWindow]) : nullptr;
    if (calendar && m_navigationPane)
        m_navigationPane->ShowCalendarDay(calendar->CurrentDate());
    RefreshCalendarCommands();
}

// Makes the splitter with all the view windows, then the session values that are set once. It
// returns false when no splitter factory is registered or the splitter cannot be created;
// m_splitter is null again after that, which SwitchView and ApplyInitialSplit test for.
bool CMainFrame::CreateClient() {
    m_splitter = MakeFrameSplitter();
    if (!m_splitter || !m_splitter->Create(this, kSplitterStyleStacked, kSplitterId)) {
        delete m_splitter;
        m_splitter = nullptr;
        return false;
    }
    setCentralWidget(m_splitter->Widget());
    for (int id = 0; id < kFrameWindowCount; ++id) {
        // One number serves as the registry id, the index in m_windows and the control id.
        // SwitchView relies on this when it names a window to ReplacePaneWindow.
        m_windows[static_cast<std::size_t>(id)] = CFrameWindowRegistry::instance().Make(id, *this);
        m_splitter->AddView(m_windows[static_cast<std::size_t>(id)]->Widget(), id);
    }
    // Both panes get a window first; SwitchView(0) then puts the scan list into pane 0 and hides
    // pane 1.
    m_splitter->SetPane(0, kMailPaneFlags, QString(), m_windows[kMailWindow]->Widget());
    m_splitter->SetPane(1, kReadingPaneFlags, QString(), m_windows[kReadingPaneWindow]->Widget());
    SwitchView(0);
    // The split itself waits for the first size of the shown window.
    m_splitter->SetBarWidth(kSplitterBarWidth);
    m_splitter->RecalcLayout();
    m_splitter->Widget()->show();

    m_fileTypeIcons.LoadFileTypeIcons(CollectFileTypeIconSources(QMimeDatabase()));
    // Read after the icons are loaded, since the base comes from the loaded set.
    m_state.m_nAttachIconBase = m_fileTypeIcons.attachIconBase();

    // Made once here and read-only afterwards; a folder that cannot be used leaves its reason,
    // and the program starts all the same.
    const auto temp = m_options.tempRoot.empty() ? engine::CreateTempFolder()
                                                 : engine::CreateTempFolder(m_options.tempRoot);
    if (temp.folder)
        m_state.m_szTempFolder = *temp.folder;
    else
        m_tempFolderError = temp.error;
    ReadWebLinks(m_app, m_state);
    // A link the settings do not give leads nowhere: its command is not offered.
    for (const auto& [id, address] : {std::pair{32791, &m_state.m_strSupportUrl},
                                      std::pair{32792, &m_state.m_strKnowledgeBaseUrl},
                                      std::pair{32781, &m_state.m_strTicketUrl}})
        m_commands.at(id)->setVisible(IsWebLink(*address));
    m_state.m_strProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    return true;
}

void CMainFrame::OnOpenFile() {
    if (!m_state.m_bEnableOpen || m_jobs.RunningCount() > 0)
        return;
    ActivateNavigationTab(0);
    RunMailboxSelection();
}

// Asks before it starts, since nothing has changed yet if the user declines. m_bAdvanceScan is set
// ahead of the selection, and RestoreEnableFlags later keeps this command off while it is set.
void CMainFrame::OnAdvanceScan() {
    if (!m_state.m_bEnableAdvanceScan || m_jobs.RunningCount() > 0)
        return;
    if (m_messages->ask(ResText(224), 2, false, true) != kAnswerYes)
        return;
    ActivateNavigationTab(0);
    m_state.m_bAdvanceScan = true;
    RunMailboxSelection();
}

// Runs the file dialog with its read pass, then either explains why there is nothing to load or
// starts the repair job. If m_bReadPassStarted is still false when the dialog ends, no pass began
// and nothing else is touched.
void CMainFrame::RunMailboxSelection() {
    m_state.m_bReadPassStarted = false;
    // These results are copied out of the dialog because it is destroyed at the end of the inner
    // block, before a message is shown or the job starts.
    bool readPassStopped = false;
    // A new scan clears what the last one showed; if it finds nothing, the user is told so.
    const bool hadFolders = !m_state.folders().empty();
    bool readPassUnreadable = false;
    {
        CTraversePstFile dialog(*this, m_options.chooseSourceFile, m_options.findSourceFile);
        dialog.exec();
        readPassStopped = dialog.readPassStopped();
        readPassUnreadable = dialog.readPassUnreadable();
    }
    // The flag was cleared above, so a value left by an earlier selection cannot be taken for this
    // one.
    if (!m_state.m_bReadPassStarted)
        return;
    if (m_navigationPane)
        m_navigationPane->SetVisiblePageButtons(6);
    const auto index = m_state.CurrentIndex();
    if (!index || index->empty()) {
        if (m_state.m_bReadPassActive) {
            // A stopped scan leaves nothing to load; that is not a file without records. An
            // unreadable file was told as such already.
            if (readPassStopped || !readPassUnreadable) {
                QString text = ResText(readPassStopped ? kReadPassStoppedText : 109);
                if (hadFolders)
                    text += QStringLiteral("\n\n") + ResText(kEarlierFoldersCleared);
                // The cases are: stopped gives kReadPassStoppedText, a readable file without
                // records gives text 109, and an unreadable file that was not stopped gets no
                // message here. A stop comes first, so a pass both stopped and unreadable is
                // reported as stopped.
                m_messages->ask(text, readPassStopped ? 1 : 4, true, false);
            }
            m_state.m_bAdvanceScan = false;
            RefreshCommands();
        }
        return;
    }
    ShowProgressPanes(true);
    // Cleared before the job starts, so OnChangingActiveTab answers true from here until the tree
    // is marked ready, without a gap before m_bScanRunning is set.
    m_state.m_bRecoveredTreeReady = false;
    m_state.m_bScanRunning = false;
    if (m_state.m_nPstKind > 0)
        m_state.m_nProgressItemCount = 0;
    StartRepairJob();
}

void CMainFrame::LogScanStart(const std::string& path, const std::string& sizeText,
                              const std::string& timeText) {
    AddLogSummary(m_app.m_arrLogInfo, QString::fromStdString(path),
                  QString::fromStdString(sizeText), QString::fromStdString(timeText), 0);
    // OnViewLogReport hands this count to the report dialog together with the log entries.
    m_state.m_nRepairedCount += 3;
}

void CMainFrame::LogAbort(const std::string& timeText) {
    AddLogAbortEntry(m_app.m_arrLogInfo, QString::fromStdString(timeText));
}

// Returns null for an unknown id, where m_commands.at would throw. It therefore suits ids that
// come from a value, such as m_nAppLook.
QAction* CMainFrame::command(int id) const {
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second;
}

bool CMainFrame::OpenUrl(const QUrl& url) {
    return m_options.openUrl && m_options.openUrl(url);
}

IFrameView* CMainFrame::frameWindow(int id) const {
    return id >= 0 && id < kFrameWindowCount ? m_windows[static_cast<std::size_t>(id)] : nullptr;
}

// Copies the enable flags of m_state to the actions. The open command and 32775 share one flag, so
// both go off and on together. Code that changes a flag directly has to call this afterwards.
void CMainFrame::RefreshCommands() {
    const std::pair<int, bool> flags[] = {
        {32784, m_state.m_bEnableOpen},        {32775, m_state.m_bEnableOpen},
        {32793, m_state.m_bEnableSave},        {106, m_state.m_bEnableFind},
        {32778, m_state.m_bEnableReadingPane}, {32786, m_state.m_bEnableLogReport},
        {32794, m_state.m_bEnableAdvanceScan},
    };
    for (const auto& [id, enabled] : flags)
        m_commands.at(id)->setEnabled(enabled);
    if (QAction* look = command(m_state.m_nAppLook))
        look->setChecked(true);
    RefreshCalendarCommands();
}

// Turns off the flagged commands for the length of the job and marks its kind as running. The item
// mark makes ShowFolderItems ignore a new choice, and the scan mark is read by
// OnChangingActiveTab.
void CMainFrame::OnJobStarted(JobKind kind) {
    m_state.m_bEnableOpen = m_state.m_bEnableSave = m_state.m_bEnableFind = false;
    m_state.m_bEnableReadingPane = m_state.m_bEnableLogReport = false;
    m_state.m_bEnableAdvanceScan = false;
    if (kind == JobKind::Progress)
        m_state.m_bScanRunning = true;
    else if (kind == JobKind::Item)
        m_state.m_bItemThreadRunning = true;
    RefreshCommands();
}

// Sets the flags to fixed values and does not bring back what they were before. The one exception
// is the advanced scan, which stays off as long as m_bAdvanceScan is set.
void CMainFrame::RestoreEnableFlags() {
    m_state.m_bEnableOpen = m_state.m_bEnableSave = m_state.m_bEnableFind = true;
    m_state.m_bEnableReadingPane = m_state.m_bEnableLogReport = true;
    m_state.m_bEnableAdvanceScan = !m_state.m_bAdvanceScan;
    RefreshCommands();
}

void CMainFrame::OnJobEnded(JobHandle job, JobKind kind) {
    if (kind == JobKind::Progress)
        m_state.m_bScanRunning = false;
    else if (kind == JobKind::Item)
        m_state.m_bItemThreadRunning = false;
    RestoreEnableFlags();
    // A question about this job has no point left; every other message stays.
    m_messages->CloseQuestionsOf(job.id);
    // Posted, not called, so that the handler reporting the end can finish its own work before
    // OnClose opens a question. This is how a close put off by a running job is taken up again.
    if (m_state.m_bCloseRequested)
        QTimer::singleShot(0, this, [this] { OnClose(); });
}

// Shows one of the views 0 to 6; another number, or a call before the splitter exists, changes
// nothing. View 1 uses both panes, the mail list and the reading pane, and every other view has
// pane 0 alone.
void CMainFrame::SwitchView(int view) {
    if (view < 0 || view > 6 || !m_splitter)
        return;
    if (!m_state.m_bNavPaneLocked && m_navigationPane && m_navigationPane->HasFolderTree())
        m_navigationPane->ShowFolderTree(view == 0 || view == 1);
    // View 2 leaves the category to the callers, which choose the calendar one after this call.
    // View 1 keeps an active View category because the reading pane command sits there and comes
    // back through here; each use would otherwise throw the user back to File.
    if (view != 2 && m_ribbon && !(view == 1 && m_ribbon->ActiveCategory() == kViewCategory))
        m_ribbon->SetActiveCategory(kFileCategory);
    if (m_navigationPane)
        m_navigationPane->SetTabMode(view == 2 ? kCalendarTabMode : kOtherTabMode);
    if (view == 1) {
        m_splitter->ReplacePaneWindow(kMailWindow, 0);
        m_splitter->ReplacePaneWindow(kReadingPaneWindow, 1);
        m_splitter->ShowPane(0);
        m_splitter->ShowPane(1);
        // The old layout bits go and the new ones come in one call, leaving the higher bits alone:
        // 0x132 with a pane style of 49 (0x31) becomes 0x131.
        m_splitter->ModifySplitterStyle(kSplitterLayoutBits,
                                        static_cast<std::uint32_t>(m_state.m_nReadingPaneStyle));
    } else {
        // The scan list is window 0; the other views show the window after their number.
        m_splitter->ReplacePaneWindow(view == 0 ? kScanListWindow : view + 1, 0);
        m_splitter->ShowPane(0);
        m_splitter->HidePane(1);
    }
    // Must be set before the refresh at the end, which enables the calendar commands only when the
    // active view is 2.
    m_state.m_nActiveView = view;
    if (view == 2) {
        m_app.m_plannerOptions.nViewType = m_app.m_nCalendarView;
        m_windows[kCalendarWindow]->Widget()->setFocus();
    }
    if (view >= 2 && m_navigationPane)
        m_navigationPane->ListFolders(view);
    m_splitter->RecalcLayout();
    RefreshCalendarCommands();
}

// Swaps the two layouts of the mail view: layout 0 becomes 1 with style 49 (0x31), and the next
// call returns to 0 with style 50 (0x32). SwitchView(1) then applies the style to the splitter.
void CMainFrame::OnSwitchReadingPane() {
    if (m_state.m_nActiveView != 1)
        return;
    const bool toBelow = m_state.m_nReadingPaneLayout == 0;
    m_state.m_nReadingPaneStyle = toBelow ? 49 : 50;
    m_state.m_nReadingPaneLayout = toBelow ? 1 : 0;
    SwitchView(1);
}

bool CMainFrame::OnChangingActiveTab() const {
    return m_state.m_bScanRunning || !m_state.m_bRecoveredTreeReady;
}

// Tab ids from 1 on are also view numbers, while tab 0 changes only the two flags. Once the
// running scan has been asked to stop, a tab change is ignored.
void CMainFrame::OnChangeActiveTab(int tabId) {
    if (const auto job = m_jobs.RunningJob(JobKind::Progress)) {
        const auto control = m_jobs.Control(*job);
        if (control && control->stopRequested.load())
            return;
    }
    // Unlocked before SwitchView, which leaves the folder tree as it is while the lock is set.
    m_state.m_bNavPaneLocked = false;
    m_state.m_bFillFolderBars = true;
    if (tabId >= 1) {
        SwitchView(tabId);
        if (tabId == 2 && m_ribbon)
            m_ribbon->SetActiveCategory(kCalendarCategory);
        if (tabId == 1)
            SelectStartFolder();
    }
}

AppSettings& CMainFrame::settings() {
    return m_app;
}

// Lists the pending mail rows in steps on the event loop and returns only when the job has ended.
// The handlers hold references to the local progress window, so the function must not return
// earlier. A folder of 450 rows is listed as 200, 200 and 50.
void CMainFrame::RunMailFill(IMailView* view, int rowCount) {
    // Rows listed per turn of the event loop: the window stays live through a long folder.
    constexpr std::size_t kRowsPerTurn = 200;
    CShowProgressDlg progress(rowCount, this);
    const auto job = m_jobs.StartSteps(
        JobKind::Item,
        [this] {
            OnJobStarted(JobKind::Item);
            EnableFolderTree(false);
            m_state.m_bSaveJobRunning = false;
            m_state.m_bWorkerBusy = true;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        },
        [view, &progress](engine::JobControl&) {
            return view && view->AddPendingMailRows(kRowsPerTurn,
                                                    [&progress] { progress.OnStepProgress(); });
        },
        [this, &progress](JobHandle ended) {
            m_state.m_bEnableReadingPane = true;
            // Has to be false by the time the OnClose posted from OnJobEnded runs, since OnClose
            // gives up while the worker is busy.
            m_state.m_bWorkerBusy = false;
            OnJobEnded(ended, JobKind::Item);
            EnableFolderTree(true);
            // Queued so that the first row is selected after this handler has restored the cursor
            // and ended the progress window.
            QMetaObject::invokeMethod(
                this, [this] { OnEndMailRows(); }, Qt::QueuedConnection);
            QGuiApplication::restoreOverrideCursor();
            progress.Done();
        });
    // ShowFolderItems turned the tree and the commands off before calling. No job means no end
    // handler, so they are turned on again here.
    if (!job) {
        EnableFolderTree(true);
        RestoreEnableFlags();
        return;
    }
    progress.RunUntilDone();
}

void CMainFrame::OnEndMailRows() {
    if (IMailView* view = AsMailView(m_windows[kMailWindow]))
        view->SelectFirstMailRow();
}

void CMainFrame::ActivateNavigationTab(int index) {
    if (m_navigationPane)
        m_navigationPane->ActivateTab(index);
}

// Shows the items of a chosen tree node in the window for its folder type. The root, an unknown
// node or a mail folder without a container clears the mail list and shows view 1; another type
// without a container changes no window. A choice made while an item job runs is ignored.
void CMainFrame::ShowFolderItems(engine::TreeItem item) {
    if (m_state.m_bItemThreadRunning)
        return;
    m_state.m_nSelectedRow = -1;
    m_state.m_nSaveFormat = -1;
    itemsintreeview* folder = nullptr;
    if (item != m_state.m_hTreeRoot) {
        for (auto& node : m_state.folders()) {
            if (node.hItem == item) {
                // This points at the entry in folders() itself. m_pCurrentFolder may keep it
                // below, so it is good only as long as that entry stays in place.
                folder = &node;
                break;
            }
        }
    }
    if (!folder || std::holds_alternative<std::monostate>(folder->pItems)) {
        if (!folder || folder->nItemType == kMailFolderType) {
            m_windows[kMailWindow]->ClearItems();
            SwitchView(1);
        }
        return;
    }
    // From here on the commands are off, and each path has to give them back: mail with items
    // through the end of the fill, the rest through the call at the bottom.
    m_state.m_bFillFolderBars = false;
    m_state.m_bEnableOpen = m_state.m_bEnableSave = m_state.m_bEnableFind = false;
    m_state.m_bEnableReadingPane = m_state.m_bEnableLogReport = false;
    m_state.m_bEnableAdvanceScan = false;
    RefreshCommands();
    const bool hasRows = HasRows(folder->pItems);
    if (folder->nItemType == kCalendarFolderType) {
        m_state.m_pCurrentFolder = folder;
        m_state.m_bNavPaneLocked = false;
        m_windows[kCalendarWindow]->ClearItems();
        if (m_navigationPane)
            m_navigationPane->ClearMarkedDates();
        // An empty calendar is shown too: the planner then opens on today.
        if (std::holds_alternative<CalendarItems>(folder->pItems)) {
            if (m_navigationPane)
                m_navigationPane->SetTabMode(kCalendarTabMode);
            ActivateNavigationTab(kCalendarTabIndex);
            if (!m_state.m_bNavPaneLocked && m_navigationPane && m_navigationPane->HasFolderTree())
                m_navigationPane->ShowFolderTree(false);
            SwitchView(2);
            if (m_ribbon)
                m_ribbon->SetActiveCategory(kCalendarCategory);
            if (m_navigationPane)
                m_navigationPane->MarkCalendarDays(*folder);
            // View 2 is active by now, so a refresh caused by the loaded folder moving the planner
            // can enable the calendar commands.
            m_windows[kCalendarWindow]->LoadItems(*folder);
        }
    } else if (folder->nItemType == kMailFolderType) {
        m_windows[kMailWindow]->ClearItems();
        // An empty mail folder clears the list but does not switch the view, and it goes on to the
        // restore at the bottom.
        if (folder->nItemCount > 0) {
            EnableFolderTree(false);
            IMailView* mailView = AsMailView(m_windows[kMailWindow]);
            // Null when the container is of another kind. The fill then gets no view and its step
            // returns false, but the end handler still frees the tree and the commands.
            const auto* rows = std::get_if<MailChain>(&folder->pItems);
            if (mailView && rows)
                mailView->SetPendingMailRows(*rows);
            SwitchView(1);
            // The fill gives the commands back when the rows are listed.
            RunMailFill(rows ? mailView : nullptr, folder->nItemCount);
            return;
        }
    } else {
        for (const auto& kind : kFolderViews) {
            if (kind.type != folder->nItemType)
                continue;
            m_state.m_pCurrentFolder = folder;
            m_windows[static_cast<std::size_t>(kind.window)]->ClearItems();
            // An empty folder clears its window and becomes the current one, but the view on
            // screen stays.
            if (hasRows) {
                SwitchView(kind.view);
                m_windows[static_cast<std::size_t>(kind.window)]->LoadItems(*folder);
            }
        }
    }
    // No fill job runs here, so nothing else would give the commands back.
    RestoreEnableFlags();
}

// Applies a look, saves it and marks it in the menu; Create uses it too, for the stored theme. A
// number out of range becomes the first look. The theme is the distance from the first look, so
// kFirstLook + 2 is stored as 2.
void CMainFrame::OnApplicationLook(int look) {
    if (look < kFirstLook || look > kLastLook)
        look = kFirstLook;
    m_state.m_nAppLook = look;
    m_app.m_nAppTheme = look - kFirstLook;
    ApplyApplicationLook(*qApp, look);
    if (m_ribbon)
        m_ribbon->ShowLook(look);
    m_app.SaveApplicationLook(look);
    if (QAction* action = command(look))
        action->setChecked(true);
}

void CMainFrame::ShowProgressPanes(bool show) {
    if (m_statusBar)
        m_statusBar->ShowProgressPanes(show);
}

// The job a stop or close question is about: a running Progress job comes before an Item job, and
// the result is empty when neither runs.
std::optional<JobHandle> CMainFrame::StoppableJob() const {
    if (auto job = m_jobs.RunningJob(JobKind::Progress))
        return job;
    return m_jobs.RunningJob(JobKind::Item);
}

void CMainFrame::OnViewLogReport() {
    CLogReportDlg dialog(m_app.m_arrLogInfo, m_state.m_nRepairedCount, *m_messages, this);
    dialog.exec();
}

void CMainFrame::OnStop() {
    const auto job = StoppableJob();
    if (!job)
        return;
    // The job's id ties the question to it, so OnJobEnded can close the question when the job ends
    // first.
    const int answer = m_messages->ask(ResText(128), 2, false, true, job->id);
    // The job may have ended while the question was open; its stop request ended with it.
    if (answer == kAnswerYes && m_jobs.IsRunning(*job))
        m_jobs.RequestStop(*job);
}

// Asks about a running job, or else about leaving. A close accepted during a job is remembered in
// m_bCloseRequested, and OnJobEnded calls this again when the job is over; the second pass finds
// no job and asks the final question.
void CMainFrame::OnClose() {
    if (m_bExiting)
        return;
    if (const auto job = StoppableJob()) {
        const int answer = m_messages->ask(ResText(279), 2, false, true, job->id);
        if (answer != kAnswerYes)
            return;
        if (m_jobs.IsRunning(*job)) {
            m_state.m_bCloseRequested = true;
            if (m_navigationPane)
                m_navigationPane->ResetNavigationPane();
            // Only a Progress job is asked to stop. An Item job runs to its end, and the close
            // waits for it.
            if (m_jobs.RunningJob(JobKind::Progress) == job)
                m_jobs.RequestStop(*job);
            return;
        }
        // The job ended while the question was open: go on as if none had run.
    }
    // Set before the busy test, so a close that returns there is also taken up by the next
    // OnJobEnded.
    m_state.m_bCloseRequested = true;
    if (m_state.m_bWorkerBusy || m_jobs.RunningCount() != 0)
        return;
    // The count is read again after the answer because a job may have started while the question
    // was open. A refusal clears the request, or the next job to end would bring the question
    // back.
    if (m_messages->ask(ResText(357), 2, false, true) == kAnswerYes && m_jobs.RunningCount() == 0)
        RunExitSequence();
    else
        m_state.m_bCloseRequested = false;
}

void CMainFrame::OnAppExit() {
    if (const auto job = StoppableJob()) {
        const int answer = m_messages->ask(ResText(279), 2, false, true, job->id);
        if (answer == kAnswerYes && m_jobs.IsRunning(*job)) {
            if (m_navigationPane)
                m_navigationPane->ResetNavigationPane();
            if (m_jobs.RunningJob(JobKind::Progress) == job)
                m_jobs.RequestStop(*job);
        }
        return;
    }
    if (m_state.m_bWorkerBusy || m_jobs.RunningCount() != 0)
        return;
    // As in OnClose, the count is tested again after the answer, since RunExitSequence must not
    // meet a running job.
    if (m_messages->ask(ResText(357), 2, false, true) == kAnswerYes && m_jobs.RunningCount() == 0)
        RunExitSequence();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_bExiting) {
        event->accept();
        return;
    }
    // Only the exit sequence closes the window; the questions decide whether it runs.
    event->ignore();
    // The question is opened from the event loop, once the handling of this close event is over.
    QTimer::singleShot(0, this, [this] { OnClose(); });
}

// Empties everything that shows items of the current mailbox. ResetSessionState passes it as a
// callback, so it runs as part of the reset of m_state.
void CMainFrame::ClearWindows() {
    if (m_navigationPane)
        m_navigationPane->ResetNavigationPane();
    // The folders are about to go: a scan that loads nothing must not leave their items shown.
    if (m_folderTree)
        m_folderTree->ClearFolderTree();
    for (IFrameView* view : m_windows) {
        if (view)
            view->ClearItems();
    }
    m_shownAttachments.reset();
    ShowProgressPanes(false);
}

// Returns the frame to the state without a mailbox. No job may be running, because the folders and
// item files dropped here could still be in use by it.
void CMainFrame::ResetSessionState() {
    assert(m_jobs.RunningCount() == 0);
    m_state.ResetSessionState([this] { ClearWindows(); });
    m_app.m_plannerOptions.nViewType = m_app.m_nCalendarView;
    // The shown items' files go with the mailbox; those handed to another program stay.
    m_shownAttachments.reset();
    m_previewAttachments.clear();
    // The log describes the recovery on screen, so it starts again with it.
    m_app.m_arrLogInfo.clear();
    RefreshCommands();
}

// Runs once the user has agreed and no job is left. It cleans up, saves the settings, closes the
// window and ends the event loop with code 0.
void CMainFrame::RunExitSequence() {
    assert(m_jobs.RunningCount() == 0);
    DeleteFolderTree(m_state.m_szTempFolder, m_state.m_szTempFolder);
    if (m_state.m_bRecoveredTreeReady)
        ResetSessionState();
    m_app.ReleaseInstanceLock();
    m_app.m_pAutoUpdater.reset();
    // Copied before SaveSettings, so the reading pane layout chosen in this session is among the
    // saved values.
    m_app.m_nMailView = m_state.m_nReadingPaneLayout;
    m_app.SaveSettings();
    m_app.SaveNavigationPaneWidth(m_navigationDock->width());
    // Must come before close(), because closeEvent would otherwise refuse the event and post
    // OnClose again.
    m_bExiting = true;
    close();
    m_options.quit(0);
}

void CMainFrame::ShowHelpTopics() {
    ShowHelpTopic(this, res::kHelpStartTopic, m_options.openUrl);
}

void CMainFrame::OpenLink(const std::string& address) {
    OpenWebLink(address, m_options.openUrl);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager a maximised window keeps its first size: give it the screen.
    QTimer::singleShot(0, this, [this] { FitToScreenWithoutWindowManager(); });
    // A window sized before it was shown gets no resize once visible: split it at its first show.
    // A maximised one is resized to the screen after this and splits then.
    if (m_bInitialSplitPending && !isMaximized() && !isFullScreen())
        QTimer::singleShot(0, this, [this] { ApplyInitialSplit(); });
}

// Acts only on a maximised window that has no frame and does not yet fill the available area, so a
// second call after a successful fit changes nothing.
void CMainFrame::FitToScreenWithoutWindowManager() {
    if (!isMaximized() || !screen())
        return;
    const QRect available = screen()->availableGeometry();
    // A managed window has a frame around it; a window without one is not managed.
    if (frameGeometry() != geometry() || geometry() == available)
        return;
    // Set before setGeometry because the resize that follows reads it; the split is then worked
    // out again for the full height.
    m_bInitialSplitPending = true;
    setGeometry(available);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The layout has given the splitter its new size once the events of this resize are done.
    if (m_bInitialSplitPending && isVisible())
        QTimer::singleShot(0, this, [this] { ApplyInitialSplit(); });
}

// Several posted calls may arrive for one show or resize. The first clears the flag and the others
// return, so later resizes do not move a splitter bar the user has placed.
void CMainFrame::ApplyInitialSplit() {
    if (!m_splitter || !m_bInitialSplitPending)
        return;
    m_bInitialSplitPending = false;
    // The upper pane gets a third of the height, rounded down: 900 gives 300 and 700 gives 233.
    m_splitter->SetSplitterPos(m_splitter->Widget()->height() / 3);
    m_splitter->RecalcLayout();
}

}  // namespace velmarq::app
