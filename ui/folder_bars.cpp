/*
 * Supplies the table of folder bar kinds and the calendar page, whose folder list differs from the
 * other bars by collecting appointment start times. The list writes them into a vector owned by
 * the page, through a reference, so both see the same dates without copying.
 */
#include "ui/folder_bars.h"

#include <QVBoxLayout>

#include "app/app_settings.h"
#include "app/frame_windows.h"
#include "app/recovery_state.h"
#include "app/view_frame.h"
#include "res/image_ids.h"

namespace velmarq::ui {
namespace {

using app::RecoveryState;
namespace image = res::list_image;

// Header text, entry icon, folder list, view, and when the wait cursor shows: while listing,
// while filling, and whether the view is emptied first. The calendar bar, then the order of
// FolderBarOf.
// clang-format off
constexpr FolderBarKind kKinds[] = {
    {211, image::kAppointment, &RecoveryState::m_arrCalendarFolders, app::kCalendarWindow, true,  false, false},
    {215, image::kContact,     &RecoveryState::m_arrContactFolders,  app::kContactsWindow, true,  true,  false},
    {218, image::kTask,        &RecoveryState::m_arrTaskFolders,     app::kTasksWindow,    true,  true,  false},
    {221, image::kNote,        &RecoveryState::m_arrNoteFolders,     app::kNotesWindow,    false, true,  true},
    {223, image::kJournal,     &RecoveryState::m_arrJournalFolders,  app::kJournalWindow,  false, true,  false},
};
// clang-format on

}  // namespace

// The 1 skips the calendar's entry: Contacts is 0 and gives kKinds[1], Journal is 3 and gives
// kKinds[4]. Enum and table must keep the same order.
const FolderBarKind& FolderBarKindOf(FolderBarOf bar) {
    return kKinds[1 + static_cast<int>(bar)];
}

CCalendarListBar::CCalendarListBar(app::IViewFrame& frame,
                                   std::vector<engine::FileTime>& markedDates, QWidget* parent)
    : CFolderBar(frame, kKinds[0], parent), m_markedDates(markedDates) {}

void CCalendarListBar::OnClickTask(engine::TreeItem item) {
    // Item 0 stands for no entry: marks, view and current folder stay as they are.
    if (item == 0)
        return;
    app::itemsintreeview* folder = FindFolderNode(item);
    m_markedDates.clear();
    m_markedDates.shrink_to_fit();
    ClearView();
    app::AppSettings& settings = frame().settings();
    settings.m_plannerOptions.nViewType = settings.m_nCalendarView;
    if (!folder || std::holds_alternative<std::monostate>(folder->pItems))
        return;
    // The folder becomes current before its kind is checked, so this also holds for an appointment
    // list that is empty.
    frame().state().m_pCurrentFolder = folder;
    const auto* appointments = std::get_if<app::CalendarItems>(&folder->pItems);
    if (!appointments)
        return;
    for (const auto& appointment : *appointments) {
        // An appointment without a start is not marked but still belongs to the folder shown.
        // Equal starts are each added, so the vector may hold duplicates.
        if (appointment.fields.dtStart)
            m_markedDates.push_back(*appointment.fields.dtStart);
    }
    if (!appointments->empty())
        FillView(*folder);
}

// m_arrMarkedDates is declared before m_listBar, so it exists when the list takes its reference.
CCalendarBarDlg::CCalendarBarDlg(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent), m_listBar(new CCalendarListBar(frame, m_arrMarkedDates, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_listBar, 1);
}

void CCalendarBarDlg::ClearMarkedDates() {
    m_arrMarkedDates.clear();
    m_arrMarkedDates.shrink_to_fit();
    m_listBar->RemoveEntries();
}

}  // namespace velmarq::ui
