/*
 * Binds the app layer's window kinds to the ui classes behind them, so that code there can create
 * windows without knowing these classes. What is handed over are functions; the `new` in each runs
 * when that function is called. Main views are registered by window id, item previews by kind, and
 * the folder tree, navigation pane, search dialog and message preview through calls of their own.
 */
#include "ui/frame_windows.h"

#include "app/shell/frame_splitter.h"
#include "app/windows/window_registry.h"
#include "ui/calendar/calendar_view.h"
#include "ui/find/find_message_dlg.h"
#include "ui/mail/mail_view.h"
#include "ui/mail/reading_pane_form_view.h"
#include "ui/mail/scan_list_form_view.h"
#include "ui/navigation/bi_splitter_wnd.h"
#include "ui/navigation/left_tree_ctrl.h"
#include "ui/navigation/outlook_bar.h"
#include "ui/previews/calendar_preview_dlg.h"
#include "ui/previews/preview_message_dlg.h"
#include "ui/previews/tasks_journal_preview_dlg.h"
#include "ui/views/contact_form_view.h"
#include "ui/views/notes_form_view.h"
#include "ui/views/tasks_journal_view.h"

namespace velmarq::ui {

// Has to run before anything asks the registry for one of these windows.
void RegisterFrameWindows() {
    // The splitter's factory is set by a free function, apart from the registry, and takes no
    // frame.
    app::SetFrameSplitterFactory([] { return new CBiSplitterWnd; });
    app::CFrameWindowRegistry::instance().RegisterFolderTree(
        [](app::IFolderTreeHost& host) { return new CLeftTreeCtrl(host); });
    // This view needs no frame, so the parameter is unnamed; it stays because factories passed to
    // Register share one signature.
    app::CFrameWindowRegistry::instance().Register(
        app::kScanListWindow, [](app::IViewFrame&) { return new CScanListFormView; });
    app::CFrameWindowRegistry::instance().RegisterNavigationPane(
        [](app::IViewFrame& frame) { return new COutlookBar(frame); });
    app::CFrameWindowRegistry::instance().Register(
        app::kReadingPaneWindow, [](app::IViewFrame& f) { return new CReadingPaneFormView(f); });
    app::CFrameWindowRegistry::instance().Register(
        app::kMailWindow, [](app::IViewFrame& frame) { return new CMailView(frame); });
    app::CFrameWindowRegistry::instance().Register(
        app::kCalendarWindow, [](app::IViewFrame& frame) { return new CCalendarView(frame); });
    app::CFrameWindowRegistry::instance().Register(
        app::kContactsWindow, [](app::IViewFrame&) { return new CContactFormView; });
    app::CFrameWindowRegistry::instance().Register(
        app::kTasksWindow, [](app::IViewFrame& frame) { return new CTasksView(frame); });
    app::CFrameWindowRegistry::instance().Register(
        app::kNotesWindow, [](app::IViewFrame&) { return new CNotesFormView; });
    app::CFrameWindowRegistry::instance().Register(
        app::kJournalWindow, [](app::IViewFrame& frame) { return new CJournalView(frame); });
    RegisterPreviewDialogs();
    app::CFrameWindowRegistry::instance().RegisterSearchDialog(
        [](app::IViewFrame& frame, QWidget* parent) {
            // The dialog's third argument stays at its null default, so the search covers the
            // frame's recovered folders.
            return new CSearchOptionDlg(frame, parent);
        });
}

// Stands apart from RegisterFrameWindows, which calls it, so the previews can also be registered
// without the main windows.
void RegisterPreviewDialogs() {
    auto& registry = app::CFrameWindowRegistry::instance();
    registry.RegisterItemPreview(
        app::ItemPreviewKind::Appointment,
        [](app::IViewFrame& frame, app::IPreviewLoader& loader, engine::ItemHandle item,
           QWidget* parent) { return new CCalendarPreviewDlg(frame, loader, item, parent); });
    // Tasks and journal entries share one preview kind, although each has a main view of its own.
    registry.RegisterItemPreview(
        app::ItemPreviewKind::TaskJournal,
        [](app::IViewFrame& frame, app::IPreviewLoader& loader, engine::ItemHandle item,
           QWidget* parent) { return new CTasksJournalPreviewDlg(frame, loader, item, parent); });
    // A message is previewed from its hit record instead of an item handle, so this factory has a
    // different signature and is registered without a kind.
    registry.RegisterMessagePreview(
        [](app::IViewFrame& frame, app::IPreviewLoader& loader, const app::ItemSummaryRecord& hit,
           QWidget* parent) { return new CPreviewMessageDlg(frame, loader, hit, parent); });
}

}  // namespace velmarq::ui
