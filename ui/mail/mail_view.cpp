/*
 * Links four layers: the rows model reads the folder's rows in place, the sort and filter proxy
 * orders and narrows them, the group proxy adds captions, and the grid shows the result. Header
 * clicks and filter texts go to the sorting layer, arrange commands to the sorting or the grouping
 * one. A selection is mapped back through the group proxy to a folder row and handed to the frame
 * for loading. Loads and saves share the frame's item job, so both wait while one runs. The view
 * keeps bare pointers to folder rows, so the list must be emptied before those rows are freed.
 */
#include "ui/mail/mail_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <variant>

#include "app/common/app_settings.h"
#include "app/common/res_text.h"
#include "app/filing/item_summary_record.h"
#include "app/jobs/wait_with_message_loop.h"
#include "app/windows/view_frame.h"
#include "ui/mail/filter_bar.h"
#include "ui/mail/mail_group_proxy.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_rows_model.h"
#include "ui/mail/report_sort_filter_proxy.h"
#include "ui/mail/report_view_clear.h"
#include "ui/mail/save_commands.h"
#include "ui/mail/scan_list_model.h"

namespace velmarq::ui {
namespace {

// "Arrange By", in the menu's order, with the column each one arranges by.
struct ArrangeCommand {
    int id;
    int column;
};
constexpr ArrangeCommand kArrangeCommands[] = {
    {kArrangeByDateCommand, kDateColumn},
    {33014, kFromColumn},
    {33013, kToColumn},
    {33011, kSubjectColumn},
    {33015, kTypeColumn},
    {33018, kAttachmentColumn},
    {33019, kImportanceColumn},
};

// The column an arrange command groups by; Date for any other id.
int ArrangeColumn(int commandId) {
    for (const ArrangeCommand& command : kArrangeCommands) {
        if (command.id == commandId)
            return command.column;
    }
    return kDateColumn;
}

// The id serves twice: it picks the text of the entry, and it travels as the action's data so that
// Track can pass it to OnCommand.
QAction* AddCommand(QMenu& menu, int commandId) {
    QAction* action = menu.addAction(app::ResText(commandId));
    action->setData(commandId);
    return action;
}

}  // namespace

// The default tracker runs the menu until it closes and gives null when nothing was chosen.
// SetPopupTracker can replace it.
CMailView::CMailView(app::IViewFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_trackPopup([](QMenu& menu, const QPoint& at) { return menu.exec(at); }) {
    // Built from the bottom up, because each proxy takes references to the layers below it. Row
    // numbers in the grid are those of m_grouped; only FolderRow turns them into rows of the
    // folder.
    m_rows = new CMailRowsModel(this);
    m_sorted = new CReportSortFilterProxy(*m_rows, this);
    m_grouped = new CMailGroupProxy(*m_rows, *m_sorted, this);
    m_grid = new CMailReportCtrl(this);
    m_grid->SetRowsModel(m_grouped);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    connect(m_grid->header(), &QHeaderView::sortIndicatorChanged, this,
            &CMailView::OnSortRequested);
    connect(&m_grid->filterBar(), &CFilterBarHeader::filterChanged, m_sorted,
            &CReportSortFilterProxy::SetFilterText);
    connect(m_grid, &CMailReportCtrl::rowSelected, this, &CMailView::OnSelChanged);
    connect(&m_frame.jobs(), &app::JobRunner::jobEnded, this, &CMailView::OnJobEnded);
}

CMailView::~CMailView() = default;

void CMailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; without the flag, the user's own
    // grouping would fall back to Date.
    if (m_bShownOnce)
        return;
    m_bShownOnce = true;
    // At its first showing a list in groups is grouped by Date, whatever was arranged before.
    if (m_frame.settings().m_bShowInGroup)
        m_grouped->SetGroupColumn(kDateColumn);
}

void CMailView::ShowRows(const app::MailChain* rows) {
    // Both pointers lead into a folder's rows, so they are dropped before the list changes: a job
    // that ends later finds no waiting row of the old folder.
    m_pending = nullptr;
    m_waitingLoad = nullptr;
    m_rows->SetRows(rows);
}

void CMailView::ClearItems() {
    ClearReportView(*m_grid, [this] { ShowRows(nullptr); });
}

void CMailView::LoadItems(const app::itemsintreeview& folder) {
    ClearItems();
    // A folder holding another kind of items gives null here, and the list stays empty from the
    // call above.
    if (const auto* rows = std::get_if<app::MailChain>(&folder.pItems))
        ShowRows(rows);
}

void CMailView::SetPendingMailRows(const app::MailChain& rows) {
    // Only the address is kept, so the rows must stay in place until they are listed and for as
    // long as they are shown.
    m_pending = &rows;
}

bool CMailView::AddPendingMailRows(std::size_t, const std::function<void()>&) {
    // One reset lists the whole folder: a step of the fill per row made a large folder slow to
    // open, and the progress window, which shows at a first step, never appears.
    if (m_pending)
        ShowRows(m_pending);
    return false;
}

void CMailView::SelectFirstMailRow() {
    // With a caption at row 0 and its first mail at row 1, row 1 is selected. If there is no mail
    // row, the selection stays as it was.
    for (int row = 0; row < m_grouped->rowCount(); ++row) {
        if (m_grouped->IsCaption(row))
            continue;
        const QModelIndex first = m_grouped->index(row, 0);
        m_grid->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(first);
        return;
    }
}

const app::MailItemSummary* CMailView::CurrentRow() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_rows->Row(m_grouped->FolderRow(current.row())) : nullptr;
}

void CMailView::OnSelChanged() {
    const app::MailItemSummary* row = CurrentRow();
    // On a caption the pane keeps what it shows.
    if (!row)
        return;
    // Only the latest choice is kept: picking row 5 and then row 8 during a job leaves just row 8
    // waiting.
    if (m_frame.jobs().IsRunning(app::JobKind::Item)) {
        // Loaded when the job ends, so that the pane shows the row that is selected.
        m_waitingLoad = row;
        return;
    }
    m_waitingLoad = nullptr;
    m_frame.LoadSelectedItem(row);
}

void CMailView::OnJobEnded(app::JobHandle, app::JobKind kind) {
    if (kind != app::JobKind::Item || !m_waitingLoad)
        return;
    const app::MailItemSummary* waiting = m_waitingLoad;
    // Taken out before the load, so that a job end arriving meanwhile does not find the same row
    // again.
    m_waitingLoad = nullptr;
    // Rows are never copied, so equal pointers mean that the waiting row is still the current one.
    if (CurrentRow() == waiting && !m_frame.jobs().IsRunning(app::JobKind::Item))
        m_frame.LoadSelectedItem(waiting);
}

void CMailView::OnSortRequested(int column, Qt::SortOrder order) {
    // The header reports column -1 when its sort indicator is cleared; the rows then keep their
    // order.
    if (column >= 0)
        m_sorted->sort(column, order);
}

void CMailView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    OnContextMenu(event->globalPos());
}

void CMailView::Track(QMenu& menu, const QPoint& at) {
    if (QAction* chosen = m_trackPopup(menu, at))
        OnCommand(chosen->data().toInt());
}

void CMailView::OnContextMenu(const QPoint& globalPos) {
    // A filter that leaves no rows counts as empty too, and then the header has no menu either.
    if (m_grouped->rowCount() == 0)
        return;
    const QHeaderView* header = m_grid->header();
    if (QRect(header->mapToGlobal(QPoint(0, 0)), header->size()).contains(globalPos)) {
        QMenu menu;
        QMenu* arrange = menu.addMenu(app::ResText(20005));
        for (const ArrangeCommand& command : kArrangeCommands) {
            QAction* action = AddCommand(*arrange, command.id);
            action->setCheckable(true);
            // The mark follows the last arrange command. A sort by header click does not move it.
            action->setChecked(command.id == m_nArrangeCommand);
        }
        arrange->addSeparator();
        QAction* groups = AddCommand(*arrange, kShowInGroupsCommand);
        groups->setCheckable(true);
        groups->setChecked(m_frame.settings().m_bShowInGroup != 0);
        Track(menu, globalPos);
        return;
    }
    // On the rows: the saves of the selected mail.
    const app::MailItemSummary* row = CurrentRow();
    if (!row || row->nKind != 1)
        return;
    QMenu save(app::ResText(20006));
    for (const SaveCommand& command : kSaveCommands)
        AddCommand(save, command.id);
    Track(save, globalPos);
}

// Ids found in neither table are ignored.
void CMailView::OnCommand(int commandId) {
    if (commandId == kShowInGroupsCommand) {
        OnShowInGroups();
        return;
    }
    for (const ArrangeCommand& command : kArrangeCommands) {
        if (command.id == commandId) {
            OnArrangeBy(command.id, command.column);
            return;
        }
    }
    for (const SaveCommand& command : kSaveCommands) {
        if (command.id == commandId) {
            OnSaveAs(command.format);
            return;
        }
    }
}

void CMailView::OnArrangeBy(int commandId, int column) {
    // In groups only the group column changes, and the sort below the groups is left alone.
    if (m_frame.settings().m_bShowInGroup) {
        m_grouped->SetGroupColumn(column);
    } else {
        // Ascending, replacing any sort; the header shows it without asking for it again.
        QHeaderView* header = m_grid->header();
        // With signals on, the new indicator would reach OnSortRequested and sort once more. The
        // earlier blocking state is put back afterwards, not simply switched off.
        const bool blocked = header->blockSignals(true);
        header->setSortIndicator(column, Qt::AscendingOrder);
        header->blockSignals(blocked);
        m_sorted->sort(column, Qt::AscendingOrder);
    }
    // Kept in both modes: after arranging by Subject without groups, turning groups on groups by
    // Subject.
    m_nArrangeCommand = commandId;
}

void CMailView::OnShowInGroups() {
    // A reference into the settings, so the toggle changes the setting itself, which the menu and
    // OnArrangeBy read.
    int& inGroups = m_frame.settings().m_bShowInGroup;
    inGroups = inGroups ? 0 : 1;
    // Off asks for no new sort: the rows keep the order below the groups.
    m_grouped->SetGroupColumn(inGroups ? ArrangeColumn(m_nArrangeCommand) : -1);
}

void CMailView::OnSaveAs(engine::SaveFormat format) {
    // The wait below runs a message loop, so the menu can ask for another save before this one has
    // started.
    if (m_bSaveWaiting)
        return;
    const app::MailItemSummary* row = CurrentRow();
    if (!row || row->nItemRef == engine::ItemHandle{})
        return;
    // The handle is copied before the wait: the list may be emptied during the message loop, and
    // row would then no longer be valid.
    app::ItemSummaryRecord item;
    item.nItemRef = row->nItemRef;
    // The save never overlaps the item job that runs (the preview of this very row, often).
    if (const auto running = m_frame.jobs().RunningJob(app::JobKind::Item)) {
        // The view itself may be deleted during the loop. In that case no member may be touched,
        // not even the flag.
        QPointer<CMailView> alive(this);
        m_bSaveWaiting = true;
        const bool ended = app::WaitWithMessageLoop(m_frame.jobs(), *running);
        if (!alive)
            return;
        m_bSaveWaiting = false;
        // If the wait gives up before the job has ended, the save is dropped; the flag is already
        // reset, so the user can ask again.
        if (!ended)
            return;
    }
    m_frame.SaveSelectedItemAs(&item, format);
}

}  // namespace velmarq::ui
