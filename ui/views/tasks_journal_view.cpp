/*
 * Shows a folder's tasks or journal entries in a tree view used as a grid, with sorting by header
 * click, filter fields and a preview on a row click. Rows pass from CTaskJournalRowsModel through
 * CReportSortFilterProxy to the grid, and a clicked row takes the way back before its item is
 * looked up. Sort column -1 stands for the folder's own order. The tasks and the journal view
 * differ in the kind and the grid they hand to the shared base.
 */
#include "ui/views/tasks_journal_view.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <iterator>
#include <variant>
#include <vector>

#include "app/common/res_text.h"
#include "app/jobs/wait_cursor.h"
#include "app/windows/preview_opener.h"
#include "app/windows/view_frame.h"
#include "ui/mail/filter_bar.h"
#include "ui/mail/report_grid.h"
#include "ui/mail/report_sort_filter_proxy.h"
#include "ui/mail/report_view_clear.h"
#include "ui/views/task_journal_rows_model.h"

namespace velmarq::ui {

CTaskJournalReportCtrl::CTaskJournalReportCtrl(QWidget* parent) : QTreeView(parent) {
    m_filterBar = new CFilterBarHeader(
        {kTaskTypeColumn, kTaskAttachmentColumn, kTaskSubjectColumn, kTaskDateColumn},
        app::ResText(226), this);
    SetUpReportGrid(*this, *m_filterBar);
    for (const int iconColumn : {kTaskTypeColumn, kTaskAttachmentColumn}) {
        CMyGridFilterEdit* field = m_filterBar->FilterField(iconColumn);
        field->setEnabled(false);
        field->setPlaceholderText(QString());
    }
}

void CTaskJournalReportCtrl::SetRowsModel(QAbstractItemModel* model, const QString& widestDate) {
    // The header has sections to size only once a model is set, so this comes before the widths.
    setModel(model);
    SetReportColumnWidths(*this, *m_filterBar, kTaskJournalColumnWidths, kTaskSubjectColumn,
                          kTaskDateColumn, widestDate);
    m_filterBar->setSortIndicator(-1, Qt::AscendingOrder);
}

CTaskJournalView::CTaskJournalView(app::IViewFrame& frame, TaskJournalKind kind,
                                   CTaskJournalReportCtrl* grid, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_kind(kind), m_grid(grid) {
    m_rows = new CTaskJournalRowsModel(kind, this);
    m_sorted = new CReportSortFilterProxy(*m_rows, this);
    // The derived views create the grid without a parent; from here on this view owns it.
    m_grid->setParent(this);
    // 28 December 2000, 22:58 UTC: two-digit days and months and a late hour, as wide as a date
    // of the locale gets.
    constexpr engine::FileTime kWideDate = (978044280ULL + 11644473600ULL) * 10000000ULL;
    // The sample passes through the function that formats the cells, so the column is measured in
    // the format it will show.
    m_grid->SetRowsModel(m_sorted, TaskJournalDateCell(kind, kWideDate).text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    connect(m_grid->header(), &QHeaderView::sortIndicatorChanged, this,
            &CTaskJournalView::OnSortRequested);
    connect(&m_grid->filterBar(), &CFilterBarHeader::filterChanged, m_sorted,
            &CReportSortFilterProxy::SetFilterText);
    // Emitted for a left-button release on the row the press was on: a release elsewhere, after
    // a drag off the row, or of another button opens nothing.
    connect(m_grid, &QAbstractItemView::clicked, this, &CTaskJournalView::OnRowClicked);
}

void CTaskJournalView::ClearItems() {
    ClearReportView(*m_grid, [this] { m_rows->SetRows(nullptr); });
}

void CTaskJournalView::LoadItems(const app::itemsintreeview& folder) {
    // Cleared before the type is tested, so a folder holding other items leaves an empty grid and
    // not the previous folder's rows.
    ClearItems();
    if (const auto* items = std::get_if<app::TaskJournalItems>(&folder.pItems))
        LoadRows(*items);
}

void CTaskJournalView::LoadRows(const app::TaskJournalItems& items) {
    app::WaitCursorHold wait;
    wait.Set(m_kind == TaskJournalKind::Tasks);
    // The folder's own order, whatever the previous folder was sorted by.
    QHeaderView* header = m_grid->header();
    // The indicator moves without sortIndicatorChanged being emitted, and the earlier blocking
    // state is put back afterwards.
    const bool blocked = header->blockSignals(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->blockSignals(blocked);
    // Undone before the new rows arrive, so they are not first sorted by the previous folder's
    // column.
    m_sorted->sort(-1);
    m_rows->SetRows(&items);
}

void CTaskJournalView::OnSortRequested(int column, Qt::SortOrder order) {
    if (column < 0)
        return;
    // From the folder's order, so that rows of equal keys keep it whatever was sorted before.
    m_sorted->sort(-1);
    m_sorted->sort(column, order);
}

void CTaskJournalView::OnRowClicked(const QModelIndex& index) {
    // Without a current index the row is -1, which no valid index has, so such a click opens
    // nothing.
    if (!index.isValid() || index.row() != m_grid->currentIndex().row())
        return;
    // The index belongs to the proxy: after sorting or filtering, grid row 0 may be row 7 of the
    // model, and Item counts in the model.
    const engine::ItemHandle item = m_rows->Item(m_sorted->mapToSource(index).row());
    if (item == engine::ItemHandle{})
        return;
    m_frame.previews().OpenTaskJournalPreview(item);
}

CTasksView::CTasksView(app::IViewFrame& frame, QWidget* parent)
    : CTaskJournalView(frame, TaskJournalKind::Tasks, new CTasksReportCtrl, parent) {}

void CTasksView::LoadTaskRows(const app::TaskJournalItems& items) {
    LoadRows(items);
}

CJournalView::CJournalView(app::IViewFrame& frame, QWidget* parent)
    : CTaskJournalView(frame, TaskJournalKind::Journal, new CJournalReportCtrl, parent) {}

void CJournalView::LoadJournalRows(const app::TaskJournalItems& items) {
    LoadRows(items);
}

}  // namespace velmarq::ui
