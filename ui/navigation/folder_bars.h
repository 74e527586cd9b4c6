// The folder bars of the navigation pane's pages: contacts, tasks, notes and journal on pages of
// their own, and the calendar folder list on the calendar page, which also collects the days the
// chosen folder's appointments start on.
#pragma once

#include <QWidget>

#include <vector>

#include "app/common/planner_options.h"
#include "engine/core/engine_records.h"
#include "ui/navigation/folder_bar.h"

namespace velmarq::ui {

// The bars of pages 2 to 5, which differ only in their kind; the notes bar empties the notes view
// before it lists its folders and before every click.
enum class FolderBarOf { Contacts, Tasks, Notes, Journal };
const FolderBarKind& FolderBarKindOf(FolderBarOf bar);

template <FolderBarOf Bar>
class CKindFolderBar final : public CFolderBar {
  public:
    explicit CKindFolderBar(app::IViewFrame& frame, QWidget* parent = nullptr)
        : CFolderBar(frame, FolderBarKindOf(Bar), parent) {}
};

using CContactBar = CKindFolderBar<FolderBarOf::Contacts>;
using CTasksBar = CKindFolderBar<FolderBarOf::Tasks>;
using CNotesBar = CKindFolderBar<FolderBarOf::Notes>;
using CJournalBar = CKindFolderBar<FolderBarOf::Journal>;

class CCalendarBar;
class CCalendarBarDlg;

// The calendar folders. A click clears the month calendar's selection, forgets the marked days
// and the calendar's appointments, sets the planner's layout to the saved one, and with a
// calendar folder found marks the start of each of its appointments that has one and shows them
// (an empty calendar too, which opens on today).
class CCalendarListBar final : public CFolderBar {
    Q_OBJECT
  public:
    CCalendarListBar(app::IViewFrame& frame, CCalendarBarDlg& page, QWidget* parent = nullptr);
    void OnClickTask(engine::TreeItem item) override;

  private:
    CCalendarBarDlg& m_page;
};

// The calendar page: the month calendar above the calendar folder list, and the days to mark
// bold in it. A change of the selected days is written to the document as its date range.
class CCalendarBarDlg final : public QWidget {
    Q_OBJECT
  public:
    explicit CCalendarBarDlg(app::IViewFrame& frame, QWidget* parent = nullptr);

    // No selection, no marked days and no calendar folders listed.
    void ClearMarkedDates();
    // No selected day; the document hears of it only when some day was selected.
    void ClearSelection();
    // The starts of the folder's appointments that have one become the marked days.
    void MarkFolderDays(const app::itemsintreeview& folder);
    // Marks the local days of m_arrMarkedDates in the month calendar.
    void MarkDates();
    void ApplyPlannerOptions(const app::PlannerOptions& options);
    // The selected days, first and last at 00:00, to the document; 0.0 and 0.0 for none.
    void OnCalendarSelChanged();

    CCalendarListBar& calendarListBar() { return *m_wndFolderList; }
    CCalendarBar& calendar() { return *m_wndCalendar; }

    // The start times of the chosen folder's appointments, in the folder's order.
    std::vector<engine::FileTime> m_arrMarkedDates;

  private:
    app::IViewFrame& m_frame;
    CCalendarBar* m_wndCalendar;
    CCalendarListBar* m_wndFolderList;
};

}  // namespace velmarq::ui
