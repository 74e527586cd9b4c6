#include "ui/frame_windows.h"

#include "app/frame_splitter.h"
#include "app/frame_windows.h"
#include "ui/bi_splitter_wnd.h"
#include "ui/calendar_preview_dlg.h"
#include "ui/calendar_view.h"
#include "ui/contact_form_view.h"
#include "ui/left_tree_ctrl.h"
#include "ui/mail_view.h"
#include "ui/notes_form_view.h"
#include "ui/outlook_bar.h"
#include "ui/preview_message_dlg.h"
#include "ui/reading_pane_form_view.h"
#include "ui/scan_list_form_view.h"
#include "ui/search_option_dlg.h"
#include "ui/tasks_journal_preview_dlg.h"
#include "ui/tasks_journal_view.h"

namespace velmarq::ui {

void RegisterFrameWindows() {
    app::SetFrameSplitterFactory([] { return new CBiSplitterWnd; });
    app::CFrameWindowRegistry::instance().RegisterFolderTree(
        [](app::IFolderTreeHost& host) { return new CLeftTreeCtrl(host); });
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
            return new CSearchOptionDlg(frame, parent);
        });
}

void RegisterPreviewDialogs() {
    auto& registry = app::CFrameWindowRegistry::instance();
    registry.RegisterItemPreview(
        app::ItemPreviewKind::Appointment,
        [](app::IViewFrame& frame, app::IPreviewLoader& loader, engine::ItemHandle item,
           QWidget* parent) { return new CCalendarPreviewDlg(frame, loader, item, parent); });
    registry.RegisterItemPreview(
        app::ItemPreviewKind::TaskJournal,
        [](app::IViewFrame& frame, app::IPreviewLoader& loader, engine::ItemHandle item,
           QWidget* parent) { return new CTasksJournalPreviewDlg(frame, loader, item, parent); });
    registry.RegisterMessagePreview(
        [](app::IViewFrame& frame, app::IPreviewLoader& loader, const app::ItemSummaryRecord& hit,
           QWidget* parent) { return new CPreviewMessageDlg(frame, loader, hit, parent); });
}

}  // namespace velmarq::ui
