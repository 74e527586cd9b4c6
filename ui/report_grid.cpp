#include "ui/report_grid.h"

#include <QTreeView>

#include "ui/filter_bar.h"
#include "ui/mail_cell_delegate.h"

namespace velmarq::ui {

void SetUpReportGrid(QTreeView& grid, CFilterBarHeader& bar) {
    grid.setHeader(&bar);
    // A flat list of equal rows: no tree decoration, and a folder of any size is laid out by
    // its row count alone.
    grid.setRootIsDecorated(false);
    grid.setItemsExpandable(false);
    grid.setUniformRowHeights(true);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setAllColumnsShowFocus(true);
    grid.setIconSize(QSize(16, 16));
    grid.setTextElideMode(Qt::ElideRight);
    grid.setItemDelegate(new CMailCellDelegate(&grid));

    bar.setStretchLastSection(true);
    bar.setSectionsMovable(true);
    bar.setSectionsClickable(true);
    bar.setHighlightSections(false);
    bar.setSortIndicatorShown(true);
    bar.setMinimumSectionSize(20);
}

}  // namespace velmarq::ui
