// The folder bars of the navigation pane's pages: contacts, tasks, notes and journal on pages of
// their own, and the calendar folder list on the calendar page, which also collects the days the
// chosen folder's appointments start on.
#pragma once

#include <QWidget>

#include <vector>

#include "engine/engine_records.h"
#include "ui/folder_bar.h"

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

// The calendar folders. A click forgets the marked days and the calendar's appointments, sets the
// planner's layout to the saved one, and with a folder found marks the start of each of its
// appointments that has one and shows them.
class CCalendarListBar final : public CFolderBar {
    Q_OBJECT
  public:
    CCalendarListBar(app::IViewFrame& frame, std::vector<engine::FileTime>& markedDates,
                     QWidget* parent = nullptr);
    void OnClickTask(engine::TreeItem item) override;

  private:
    std::vector<engine::FileTime>& m_markedDates;
};

// The calendar page: the calendar folder list and the days to mark bold in the month calendar.
class CCalendarBarDlg final : public QWidget {
    Q_OBJECT
  public:
    explicit CCalendarBarDlg(app::IViewFrame& frame, QWidget* parent = nullptr);

    // No marked days and no calendar folders listed.
    void ClearMarkedDates();
    CCalendarListBar& calendarListBar() { return *m_listBar; }

    // The start times of the chosen folder's appointments, in the folder's order.
    std::vector<engine::FileTime> m_arrMarkedDates;

  private:
    CCalendarListBar* m_listBar;
};

}  // namespace velmarq::ui
