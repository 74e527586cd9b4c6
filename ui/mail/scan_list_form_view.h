// The view the frame shows while a mailbox loads: a live list of the items the load reports, one
// row per item, in the mail view's seven columns. It is for watching only: no selection, filter,
// grouping or menus; its headers can be moved, and a click on one sorts the list by it.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

#include "app/windows/scan_list.h"
#include "app/windows/window_registry.h"

class QSortFilterProxyModel;

namespace velmarq::ui {

class CScanListModel;

class CScanListFormView final : public QTreeView, public app::IFrameView, public app::IScanList {
    Q_OBJECT
  public:
    explicit CScanListFormView(QWidget* parent = nullptr);
    ~CScanListFormView() override;

    QWidget* Widget() override { return this; }
    // The frame empties the list itself; a folder's items are never shown here.
    void ClearItems() override { ClearScanList(); }
    void LoadItems(const app::itemsintreeview&) override {}

    void AddScanListRow(const engine::ItemRowRecord& record) override;
    void ClearScanList() override;

    // The rows in their own order, before any sort (for tests).
    const CScanListModel& rows() const { return *m_model; }

    // A list drawn less than this long ago waits before it is drawn again.
    static constexpr int kRepaintIntervalMs = 50;
    // True while added rows wait to be drawn.
    bool RepaintsHeld() const { return m_repaintHold.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void OnInitialUpdate();
    // While rows stream in (one per item of a load), the list is drawn a few times a second
    // rather than once per row: each drawing of the window costs more than adding a row, and a
    // drawing per row kept the GUI thread from everything else during a load.
    void HoldRepaints();
    void SetPartsDrawn(bool drawn);
    void OnSortRequested(int column, Qt::SortOrder order);

    CScanListModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    bool m_bSortChanging = false;
    QElapsedTimer m_sinceDrawn;
    QTimer m_repaintHold;
};

}  // namespace velmarq::ui
