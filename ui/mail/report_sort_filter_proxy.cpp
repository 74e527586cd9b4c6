#include "ui/mail/report_sort_filter_proxy.h"

#include "ui/controls/folded_text.h"
#include "ui/mail/report_rows_model.h"

namespace velmarq::ui {

CReportSortFilterProxy::CReportSortFilterProxy(CReportRowsModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_rows(rows) {
    setDynamicSortFilter(false);
    setSourceModel(&rows);
}

void CReportSortFilterProxy::SetFilterText(int column, const QString& text) {
    std::string needle = FoldedUtf8(text);
    const auto found = m_needles.find(column);
    if (found != m_needles.end() ? found->second == needle : needle.empty())
        return;
    if (needle.empty())
        m_needles.erase(column);
    else
        m_needles[column] = std::move(needle);
    // One new mapping, told the views as one change of layout: removing and inserting the rows
    // one range at a time costs the view a pass over every row per range.
    invalidate();
}

void CReportSortFilterProxy::ClearFilters() {
    if (m_needles.empty())
        return;
    m_needles.clear();
    invalidate();
}

bool CReportSortFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return m_rows.Compare(left.column(), left.row(), right.row()) < 0;
}

bool CReportSortFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    for (const auto& [column, needle] : m_needles) {
        if (!m_rows.Contains(column, sourceRow, needle))
            return false;
    }
    return true;
}

}  // namespace velmarq::ui
