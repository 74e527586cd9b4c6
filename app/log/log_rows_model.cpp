/*
 * Serves the log's rows to a table view straight from the caller's vector, so there is no second
 * copy to keep in step. The view asks for the counts, then for single cells by index, and each
 * cell read picks one text of one row. A row put into the vector directly sends no model signal;
 * clearing goes through the model so that the view hears of it.
 */
#include "app/log/log_rows_model.h"

#include "app/common/res_text.h"

namespace velmarq::app {
namespace {

constexpr int kColumnCount = 4;
// "Item Type", "Attachment(s)", "Description", "Status".
constexpr int kHeaderTexts[kColumnCount] = {454, 455, 465, 460};

// Any column outside 0 to 2 gives the status, so data() checks the range first. The returned
// reference points into the row itself.
const QString& Column(const Loginfo& row, int column) {
    switch (column) {
        case 0:
            return row.strItemType;
        case 1:
            return row.strAttachments;
        case 2:
            return row.strDescription;
        default:
            return row.strStatus;
    }
}

}  // namespace

LogRowsModel::LogRowsModel(LogRows& rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows) {}

int LogRowsModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LogRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant LogRowsModel::data(const QModelIndex& index, int role) const {
    // With 3 rows, row 3 is already out of range and gives an empty value.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    const QString& text = Column(m_rows[static_cast<std::size_t>(index.row())], index.column());
    switch (role) {
        case Qt::DisplayRole:
            return text;
        case Qt::ToolTipRole:
            // A long path or subject is cut in its column; the tooltip shows it whole.
            return text.isEmpty() ? QVariant() : QVariant(text);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant LogRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ResText(kHeaderTexts[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

void LogRowsModel::clear() {
    // The reset makes views drop their indexes and selection before asking for the counts again.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

}  // namespace velmarq::app
