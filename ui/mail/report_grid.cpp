#include "ui/mail/report_grid.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

#include "ui/mail/filter_bar.h"
#include "ui/mail/mail_cell_delegate.h"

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

void SetReportColumnWidths(QTreeView& grid, CFilterBarHeader& bar, std::span<const int> widths,
                           int stretchColumn, int dateColumn, const QString& widestDate) {
    // The last column would take all the spare width; the subject takes it instead.
    bar.setStretchLastSection(false);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        bar.resizeSection(column, widths[static_cast<std::size_t>(column)]);
    // Room for the cell's margins and the header's sort mark beside the text.
    constexpr int kTextRoom = 24;
    const QString caption =
        grid.model() ? grid.model()->headerData(dateColumn, Qt::Horizontal).toString() : QString();
    const QFontMetrics metrics = grid.fontMetrics();
    const int dateWidth =
        std::max(metrics.horizontalAdvance(widestDate), metrics.horizontalAdvance(caption)) +
        kTextRoom;
    bar.resizeSection(dateColumn, dateWidth);
    bar.setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
}

}  // namespace velmarq::ui
