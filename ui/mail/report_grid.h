// What every report list shares: a flat list of equal rows under a header with a filter bar, one
// row selected at a time, each cell an image or one line of plain text, the header's sections
// movable and sorting on a click.
#pragma once

#include <QString>

#include <span>

class QTreeView;

namespace velmarq::ui {

class CFilterBarHeader;

// Puts `bar` on `grid` as its header and sets both up as a report list.
void SetUpReportGrid(QTreeView& grid, CFilterBarHeader& bar);

// The columns' first widths, with the room going to the texts: `dateColumn` as wide as
// `widestDate` and its caption need, `stretchColumn` (the subject) taking what the others leave.
void SetReportColumnWidths(QTreeView& grid, CFilterBarHeader& bar, std::span<const int> widths,
                           int stretchColumn, int dateColumn, const QString& widestDate);

}  // namespace velmarq::ui
