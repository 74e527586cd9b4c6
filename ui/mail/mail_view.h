// ui/mail/ holds the mail list and its models, the report grid and filter bar that the task and
// journal views share, the list of the items being loaded, the reading pane, the HTML view,
// attachments.
//
// The mail list, the frame's window 1: the rows of the mail folder the user picked, sorted by a
// header click or an "Arrange By" command, optionally in groups, narrowed by the filter bar. A
// selected row is loaded into the reading pane; its menus arrange the list and save the mail.
#pragma once

#include <QWidget>

#include <functional>

#include "app/jobs/job_runner.h"
#include "app/windows/mail_list_window.h"
#include "app/windows/window_registry.h"
#include "engine/core/save_job.h"

class QAction;
class QMenu;

namespace velmarq::app {
class IViewFrame;
}

namespace velmarq::ui {

class CMailGroupProxy;
class CMailReportCtrl;
class CMailRowsModel;
class CReportSortFilterProxy;

// The command ids of the list's menus.
inline constexpr int kArrangeByDateCommand = 33012;
inline constexpr int kShowInGroupsCommand = 33022;

class CMailView final : public QWidget, public app::IFrameView, public app::IMailView {
    Q_OBJECT
  public:
    explicit CMailView(app::IViewFrame& frame, QWidget* parent = nullptr);
    ~CMailView() override;

    QWidget* Widget() override { return this; }
    // Empties the list before the rows it shows are freed.
    void ClearItems() override;
    // Lists the folder's rows, which stay where they are until the list is emptied.
    void LoadItems(const app::itemsintreeview& folder) override;

    void SetPendingMailRows(const app::MailChain& rows) override;
    // Lists every pending row at once and says that none is left.
    bool AddPendingMailRows(std::size_t batch, const std::function<void()>& rowListed) override;
    void SelectFirstMailRow() override;

    // The menus of a right click at that point of the screen.
    void OnContextMenu(const QPoint& globalPos);
    // One command of the menus: an arrange command, "Show in Groups" or a save.
    void OnCommand(int commandId);

    // Shows a menu at a point and gives the entry chosen (null: none). Tests choose without
    // showing it.
    using PopupTracker = std::function<QAction*(QMenu& menu, const QPoint& at)>;
    void SetPopupTracker(PopupTracker tracker) { m_trackPopup = std::move(tracker); }

    // The folder row of the current row; null without one or on a group caption.
    const app::MailItemSummary* CurrentRow() const;
    int arrangeCommand() const { return m_nArrangeCommand; }
    CMailReportCtrl& grid() const { return *m_grid; }
    CMailRowsModel& rowsModel() const { return *m_rows; }
    CReportSortFilterProxy& sortedRows() const { return *m_sorted; }
    CMailGroupProxy& groupedRows() const { return *m_grouped; }

  protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnSelChanged();
    void OnJobEnded(app::JobHandle job, app::JobKind kind);
    void OnSortRequested(int column, Qt::SortOrder order);
    void OnArrangeBy(int commandId, int column);
    void OnShowInGroups();
    void OnSaveAs(engine::SaveFormat format);
    void ShowRows(const app::MailChain* rows);
    void Track(QMenu& menu, const QPoint& at);

    app::IViewFrame& m_frame;
    CMailRowsModel* m_rows = nullptr;
    CReportSortFilterProxy* m_sorted = nullptr;
    CMailGroupProxy* m_grouped = nullptr;
    CMailReportCtrl* m_grid = nullptr;
    PopupTracker m_trackPopup;
    int m_nArrangeCommand = kArrangeByDateCommand;
    bool m_bShownOnce = false;
    const app::MailChain* m_pending = nullptr;
    // A row selected while an item job ran: loaded when that job ends, if still current.
    const app::MailItemSummary* m_waitingLoad = nullptr;
    // A save waits for the item job; another save meanwhile is ignored.
    bool m_bSaveWaiting = false;
};

}  // namespace velmarq::ui
