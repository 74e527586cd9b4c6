// Emptying a report list, the same for every list with a filter bar: its rows go, its filter
// fields are emptied and it takes the keyboard focus.
#pragma once

#include <functional>

class QTreeView;

namespace velmarq::ui {

// `removeRows` empties the list's rows; the fields are emptied after it, so that their filtering
// runs over no rows.
void ClearReportView(QTreeView& grid, const std::function<void()>& removeRows);

}  // namespace velmarq::ui
