// The tasks view (the frame's window 5) and the journal view (window 7): one design listing the
// tasks or journal entries of the folder the user picked, with a filter bar and sorting by a
// header click. A click on a row opens that item's preview.
#pragma once

#include <QTreeView>
#include <QWidget>

#include "app/filing/recovered_folders.h"
#include "app/windows/window_registry.h"
#include "ui/controls/my_grid_filter_edit.h"
#include "ui/views/task_journal_texts.h"

namespace velmarq::app {
class IViewFrame;
}

namespace velmarq::ui {

class CFilterBarHeader;
class CReportSortFilterProxy;
class CTaskJournalRowsModel;

// The filter fields of the journal's and the tasks' grids: the mail list's, which open no menu.
using CMyGridFilterEdit1 = CMyGridFilterEdit;
using CMyGridFilterEdit2 = CMyGridFilterEdit;

// The grid of both lists: four columns under a header with a filter bar; the fields over the two
// icon columns are shown disabled, as those columns have no text.
class CTaskJournalReportCtrl : public QTreeView {
    Q_OBJECT
  public:
    explicit CTaskJournalReportCtrl(QWidget* parent = nullptr);

    CFilterBarHeader& filterBar() const { return *m_filterBar; }
    // `widestDate`: the widest text of the date column, which gets the room for it.
    void SetRowsModel(QAbstractItemModel* model, const QString& widestDate);

  private:
    CFilterBarHeader* m_filterBar = nullptr;
};

class CTasksReportCtrl final : public CTaskJournalReportCtrl {
    Q_OBJECT
  public:
    using CTaskJournalReportCtrl::CTaskJournalReportCtrl;
};

class CJournalReportCtrl final : public CTaskJournalReportCtrl {
    Q_OBJECT
  public:
    using CTaskJournalReportCtrl::CTaskJournalReportCtrl;
};

class CTaskJournalView : public QWidget, public app::IFrameView {
    Q_OBJECT
  public:
    CTaskJournalView(app::IViewFrame& frame, TaskJournalKind kind, CTaskJournalReportCtrl* grid,
                     QWidget* parent);

    QWidget* Widget() override { return this; }
    void ClearItems() override;
    void LoadItems(const app::itemsintreeview& folder) override;

    CTaskJournalReportCtrl& grid() const { return *m_grid; }
    CTaskJournalRowsModel& rowsModel() const { return *m_rows; }
    CReportSortFilterProxy& sortedRows() const { return *m_sorted; }

  protected:
    // The folder's rows, in its order, in one reset.
    void LoadRows(const app::TaskJournalItems& items);

  private:
    void OnRowClicked(const QModelIndex& index);
    void OnSortRequested(int column, Qt::SortOrder order);

    app::IViewFrame& m_frame;
    TaskJournalKind m_kind;
    CTaskJournalRowsModel* m_rows = nullptr;
    CReportSortFilterProxy* m_sorted = nullptr;
    CTaskJournalReportCtrl* m_grid = nullptr;
};

class CTasksView final : public CTaskJournalView {
    Q_OBJECT
  public:
    explicit CTasksView(app::IViewFrame& frame, QWidget* parent = nullptr);
    // The rows of the folder, under the wait cursor.
    void LoadTaskRows(const app::TaskJournalItems& items);
};

class CJournalView final : public CTaskJournalView {
    Q_OBJECT
  public:
    explicit CJournalView(app::IViewFrame& frame, QWidget* parent = nullptr);
    void LoadJournalRows(const app::TaskJournalItems& items);
};

}  // namespace velmarq::ui
