#include "app/common/column_fit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace velmarq::app {

namespace {

// The narrowest a column is made: room for an ellipsis and a letter or two.
constexpr int kLeastColumnWidth = 40;

}  // namespace

std::vector<int> SharedColumnWidths(const std::vector<int>& wanted, int available, int least) {
    const long total = std::accumulate(wanted.begin(), wanted.end(), 0L);
    if (total <= available)
        return wanted;
    // The largest cap whose capped widths still fit, found among the wanted widths.
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    long below = 0;  // the widths under the cap, taken whole
    int cap = least;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const long left = static_cast<long>(sorted.size() - i);
        const long share = (available - below) / left;
        if (share <= sorted[i]) {
            cap = static_cast<int>(std::max<long>(share, least));
            break;
        }
        below += sorted[i];
    }
    // The cap is never below the least width: a column under it keeps its own width.
    std::vector<int> out;
    for (const int width : wanted)
        out.push_back(std::min(width, cap));
    return out;
}

void FitColumnsToText(QTableView& view) {
    QHeaderView* header = view.horizontalHeader();
    const int columns = header->count();
    std::vector<int> wanted;
    for (int column = 0; column < columns; ++column) {
        if (header->isSectionHidden(column)) {
            wanted.push_back(header->sectionSize(column));
            continue;
        }
        const int before = header->sectionSize(column);
        view.resizeColumnToContents(column);
        wanted.push_back(
            std::max(header->sectionSize(column), std::min(before, kLeastColumnWidth)));
    }
    int available = view.viewport()->width();
    if (available <= 0)
        available = view.width() - view.verticalScrollBar()->sizeHint().width();
    const std::vector<int> widths = SharedColumnWidths(wanted, available, kLeastColumnWidth);
    for (int column = 0; column < columns; ++column)
        if (!header->isSectionHidden(column))
            header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

}  // namespace velmarq::app
