/*
 * Defines the kinds of the navigation bars and runs the calendar page, where a month calendar and
 * a folder list work together. A click on a calendar folder drops the old selection and marks,
 * collects the appointments' start times in the page's m_arrMarkedDates, and MarkDates turns them
 * into local days for the month calendar before the view is filled. In the other direction, a
 * changed day selection goes to the document as a date range.
 */
#include "ui/navigation/folder_bars.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <set>

#include "app/common/app_settings.h"
#include "app/filing/recovery_state.h"
#include "app/shell/velmarq_doc.h"
#include "app/windows/view_frame.h"
#include "app/windows/window_registry.h"
#include "res/image_ids.h"
#include "ui/calendar/calendar_bar.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/planner_model.h"

namespace velmarq::ui {
namespace {

using app::RecoveryState;

// The month calendar's size, and the folder list's indent under it.
constexpr int kCalendarWidth = 200;
constexpr int kCalendarHeight = 250;
constexpr int kFolderListLeft = 10;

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

// Row 0 is the calendar's, hence the offset: Contacts (0) reads row 1 and Journal (3) row 4. The
// enumerators and the table rows must change together. The table is static, so the reference may
// be kept by a bar.
const FolderBarKind& FolderBarKindOf(FolderBarOf bar) {
    return kKinds[1 + static_cast<int>(bar)];
}

CCalendarListBar::CCalendarListBar(app::IViewFrame& frame, CCalendarBarDlg& page, QWidget* parent)
    : CFolderBar(frame, kKinds[0], parent), m_page(page) {}

void CCalendarListBar::OnClickTask(engine::TreeItem item) {
    if (item == 0)
        return;
    // The result is tested only after the clearing below, so even an unknown folder removes the
    // last one's marks and items.
    app::itemsintreeview* folder = FindFolderNode(item);
    // Another folder: the selection and the marks of the last one go.
    m_page.ClearSelection();
    // clear() alone keeps the capacity; shrink_to_fit asks for the memory back.
    m_page.m_arrMarkedDates.clear();
    m_page.m_arrMarkedDates.shrink_to_fit();
    // With no start times this removes the marks and leaves the shown month alone.
    m_page.MarkDates();
    ClearView();
    app::AppSettings& settings = frame().settings();
    // Set before the returns below, so the layout goes back to the saved one even when the folder
    // has nothing to show.
    settings.m_plannerOptions.nViewType = settings.m_nCalendarView;
    if (!folder || std::holds_alternative<std::monostate>(folder->pItems))
        return;
    // A folder with items of another type still becomes the current one, but it is neither marked
    // nor shown.
    frame().state().m_pCurrentFolder = folder;
    if (!std::holds_alternative<app::CalendarItems>(folder->pItems))
        return;
    m_page.MarkFolderDays(*folder);
    FillView(*folder);
}

// The list receives *this while the page is still being built; that works because its constructor
// only stores the reference.
CCalendarBarDlg::CCalendarBarDlg(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_wndCalendar(new CCalendarBar(this)),
      m_wndFolderList(new CCalendarListBar(frame, *this, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_wndCalendar->setObjectName(QStringLiteral("monthCalendar"));
    m_wndCalendar->setFixedHeight(kCalendarHeight);
    m_wndCalendar->setMinimumWidth(kCalendarWidth);
    layout->addWidget(m_wndCalendar);
    auto* list = new QHBoxLayout;
    list->setContentsMargins(kFolderListLeft, 0, 0, 0);
    list->addWidget(m_wndFolderList);
    layout->addLayout(list, 1);
    ApplyPlannerOptions(frame.settings().m_plannerOptions);
    connect(m_wndCalendar, &CCalendarBar::selectionChanged, this,
            [this] { OnCalendarSelChanged(); });
    // Uses both child widgets, so it has to come after they are created.
    ClearMarkedDates();
}

void CCalendarBarDlg::ClearMarkedDates() {
    ClearSelection();
    m_arrMarkedDates.clear();
    m_arrMarkedDates.shrink_to_fit();
    MarkDates();
    m_wndFolderList->RemoveEntries();
}

void CCalendarBarDlg::ClearSelection() {
    m_wndCalendar->ClearSelection();
}

// Replaces the former marks. A folder whose items are not appointments leaves none, and
// appointments without a start are skipped.
void CCalendarBarDlg::MarkFolderDays(const app::itemsintreeview& folder) {
    m_arrMarkedDates.clear();
    if (const auto* appointments = std::get_if<app::CalendarItems>(&folder.pItems)) {
        for (const auto& appointment : *appointments) {
            if (appointment.fields.dtStart)
                m_arrMarkedDates.push_back(*appointment.fields.dtStart);
        }
    }
    MarkDates();
}

void CCalendarBarDlg::MarkDates() {
    // The set sorts the days and merges duplicates: local starts on 5 March at 09:00 and 14:00 and
    // on 2 April give two days, and the calendar opens on March.
    std::set<QDate> days;
    for (const engine::FileTime start : m_arrMarkedDates) {
        const QDateTime local = LocalTimeOf(start);
        if (local.isValid())
            days.insert(local.date());
    }
    // The month calendar opens on the first marked month.
    if (!days.empty())
        m_wndCalendar->ShowMonth(*days.begin());
    // The set is moved away here, so ShowMonth has to read its first day beforehand.
    m_wndCalendar->SetMarkedDays(std::move(days));
}

void CCalendarBarDlg::ApplyPlannerOptions(const app::PlannerOptions& options) {
    const Qt::DayOfWeek firstDay = FirstDayOfWeek(options.nFirstDayOfWeek);
    if (firstDay != m_wndCalendar->firstDayOfWeek())
        m_wndCalendar->SetFirstDayOfWeek(firstDay);
    m_wndCalendar->SetCaptionStyle(options.nCalendarBarOption);
}

// Takes the first and last elements as the range, which relies on SelectedDays being in ascending
// order. Days 3, 4 and 5 give the numbers of days 3 and 5; a single day gives the same number
// twice.
void CCalendarBarDlg::OnCalendarSelChanged() {
    const std::vector<QDate> days = m_wndCalendar->SelectedDays();
    double start = 0.0;
    double end = 0.0;
    if (!days.empty()) {
        start = DaysOfDate(days.front());
        end = DaysOfDate(days.back());
    }
    if (app::CVelmarqDoc* document = m_frame.document())
        document->SetDateRange(start, end);
}

}  // namespace velmarq::ui
