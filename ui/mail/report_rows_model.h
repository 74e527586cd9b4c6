// The rows of a report list as its sort and filter see them: each list's model says how two rows
// compare in a column and whether a row's shown text holds a needle, from values it worked out
// once, so that neither builds a string per comparison.
#pragma once

#include <QAbstractTableModel>

#include <string_view>

namespace velmarq::ui {

class CReportRowsModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // <0, 0, >0 as row a comes before, beside or after row b in the column's ascending order.
    virtual int Compare(int column, int a, int b) const = 0;
    // Whether the text the row shows in that column contains the needle, folded A to Z.
    virtual bool Contains(int column, int row, std::string_view foldedNeedle) const = 0;
};

}  // namespace velmarq::ui
