// Table columns as wide as their text when the view opens: each column gets the width of its
// header and its rows' text, and when together they are wider than the view, the widest give up
// room first, so that short columns (dates, kinds, counts) are read whole. What is still cut
// shows an ellipsis; the models give the whole text as the cell's tooltip.
#pragma once

#include <vector>

class QTableView;

namespace velmarq::app {

// The widths that share `available` pixels among columns that want `wanted` each: all of them
// when they fit, else every column at most the same cap, the cap as large as the room allows;
// no column below `least`.
std::vector<int> SharedColumnWidths(const std::vector<int>& wanted, int available, int least);

// Sets the view's columns to the widths its text wants, shared within its viewport's width.
void FitColumnsToText(QTableView& view);

}  // namespace velmarq::app
