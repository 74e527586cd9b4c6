// A report list's order and filter over its rows: a header click or an arrange command sorts by a
// column (ties keep the folder's order), and the filter fields keep the rows whose shown text
// contains what was typed in each of them. Both run once per change the user makes, never while
// rows are listed.
#pragma once

#include <QSortFilterProxyModel>

#include <map>
#include <string>

namespace velmarq::ui {

class CReportRowsModel;

class CReportSortFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit CReportSortFilterProxy(CReportRowsModel& rows, QObject* parent = nullptr);

    // The text a column's filter field holds; an empty text filters nothing. The rows are
    // filtered again at once.
    void SetFilterText(int column, const QString& text);
    // Every field empty, the rows filtered again once.
    void ClearFilters();

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    CReportRowsModel& m_rows;
    std::map<int, std::string> m_needles;  // by column, folded, none empty
};

}  // namespace velmarq::ui
