/*
 * Empties a report list in three steps; a missing `removeRows` or a header of another class skips
 * only its own step.
 */
#include "ui/mail/report_view_clear.h"

#include <QTreeView>

#include "ui/mail/filter_bar.h"

namespace velmarq::ui {

void ClearReportView(QTreeView& grid, const std::function<void()>& removeRows) {
    if (removeRows)
        removeRows();
    if (auto* bar = qobject_cast<CFilterBarHeader*>(grid.header()))
        bar->ClearFilters();
    grid.setFocus();
}

}  // namespace velmarq::ui
