// The result list of "Find Message": a table with rows in two alternating colours
// (CColoredListCtrl), whose header sorts the hits and whose rows save a hit from a right-click
// menu (CSearchColorListCtrl).
#pragma once

#include <QTableView>

#include <functional>

class QMenu;

namespace velmarq::app {
class IViewFrame;
}

namespace velmarq::ui {

class SearchHitModel;

class CColoredListCtrl : public QTableView {
    Q_OBJECT

  public:
    explicit CColoredListCtrl(QWidget* parent = nullptr);

    // The backgrounds of even rows (row 0 first) and odd rows.
    QColor m_clrEven{247, 247, 254};
    QColor m_clrOdd{255, 255, 255};
};

class CSearchColorListCtrl final : public CColoredListCtrl {
    Q_OBJECT

  public:
    CSearchColorListCtrl(app::IViewFrame& frame, SearchHitModel& hits, QWidget* parent = nullptr);

    // Set while a search adds rows: no menu then.
    bool m_bSearching = false;
    // The direction of the last sort; one flag serves all columns, so each click turns it.
    bool m_bLastSortAscending = false;

    // A click on a header: sorts the hits by that column, unless a worker runs.
    void OnColumnClick(int column);
    // The menu of a right-click at that point of the list.
    void OnRclick(const QPoint& pos);
    // One "Save as ..." command on the selected hit.
    void OnSaveAs(int commandId);

    // Shows a menu at a point and gives the entry chosen (null: none). Tests choose without
    // showing it.
    using PopupTracker = std::function<QAction*(QMenu& menu, const QPoint& at)>;
    void SetPopupTracker(PopupTracker tracker) { m_trackPopup = std::move(tracker); }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    int SelectedRow() const;

    app::IViewFrame& m_frame;
    SearchHitModel& m_hits;
    PopupTracker m_trackPopup;
};

}  // namespace velmarq::ui
