/*
 * Keeps the search's hits in a vector and serves them to a view as an attachment icon and five
 * text columns. Clear, Append and Sort are the ways the rows change, each wrapped in the Qt
 * notifications that keep a view in step. Row numbers are positions in the vector, so a pointer
 * from Hit must not be kept across any of those three calls.
 */
#include "ui/find/find_message_hit_model.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "app/common/res_text.h"
#include "app/find/find_message_search.h"

namespace velmarq::ui {
namespace {

// The headers of the text columns, From to In Folder.
constexpr int kHeaderTexts[] = {243, 213, 250, 255, 20145};

// The length is passed along, so a text with a null byte inside is converted whole.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SearchHitModel::SearchHitModel(QIcon clip, QIcon headerClip, QObject* parent)
    : QAbstractTableModel(parent), m_clip(std::move(clip)), m_headerClip(std::move(headerClip)) {}

int SearchHitModel::rowCount(const QModelIndex& parent) const {
    // A flat table has no rows below a cell, so a valid parent gets zero.
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

int SearchHitModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString SearchHitModel::Text(const app::ItemSummaryRecord& hit, int column) const {
    switch (column) {
        case kFromColumn:
            return FromUtf8(hit.strFrom);
        case kToColumn:
            return FromUtf8(hit.strTo);
        case kSubjectColumn:
            return FromUtf8(hit.strSubject);
        case kDateColumn:
            return QString::fromStdString(app::HitDateText(hit.ftTime));
        case kFolderColumn:
            return FromUtf8(hit.strFolder);
        default:
            return {};
    }
}

QVariant SearchHitModel::data(const QModelIndex& index, int role) const {
    const app::ItemSummaryRecord* hit = index.isValid() ? Hit(index.row()) : nullptr;
    if (!hit || index.column() < 0 || index.column() >= kColumnCount)
        return {};
    // The clip column answers the decoration role alone; it has neither text nor tooltip, even for
    // a hit with attachments.
    if (index.column() == kClipColumn) {
        if (role == Qt::DecorationRole && hit->nAttachments >= 1)
            return m_clip;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Text(*hit, index.column());
    return {};
}

QVariant SearchHitModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == kClipColumn)
        return role == Qt::DecorationRole ? QVariant(m_headerClip) : QVariant();
    if (role == Qt::DisplayRole)
        return app::ResText(kHeaderTexts[section - kFromColumn]);
    return {};
}

void SearchHitModel::Clear() {
    if (m_hits.empty())
        return;
    beginResetModel();
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<app::ItemSummaryRecord>().swap(m_hits);
    endResetModel();
}

void SearchHitModel::Append(std::vector<app::ItemSummaryRecord> hits) {
    if (hits.empty())
        return;
    const int first = static_cast<int>(m_hits.size());
    // Qt wants the last row inclusive: with 10 hits held and 3 added, rows 10 to 12 are announced.
    // An empty batch would put the last row before the first, so it is turned away above.
    beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
    m_hits.insert(m_hits.end(), std::make_move_iterator(hits.begin()),
                  std::make_move_iterator(hits.end()));
    endInsertRows();
}

// Sorts row numbers instead of records, then moves each record once to its new place. The same
// order yields the map from old to new rows that lets a selection follow its hit.
void SearchHitModel::Sort(int column, bool ascending) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::size_t> order(m_hits.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto compare = ascending ? app::CompareHitsAscending : app::CompareHitsDescending;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Negative means that a goes first. Hits that compare equal keep their present order, so
        // sorting by one column and then another leaves the first order within equal values,
        // provided the comparer looks at that column alone.
        return compare(m_hits[a], m_hits[b], column) < 0;
    });
    std::vector<app::ItemSummaryRecord> sorted;
    sorted.reserve(m_hits.size());
    std::vector<int> newRow(m_hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Turns the order round: for order {2, 0, 1}, old row 2 moves to 0, so newRow becomes {1,
        // 2, 0}.
        newRow[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(m_hits[order[i]]));
    }
    m_hits.swap(sorted);
    // Persistent indexes, which a view's selection relies on, do not move by themselves. They must
    // be mapped before layoutChanged, or the selection would stay on its row number and mark
    // another hit.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(this->index(newRow[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const app::ItemSummaryRecord* SearchHitModel::Hit(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_hits.size())
        return nullptr;
    return &m_hits[static_cast<std::size_t>(row)];
}

}  // namespace velmarq::ui
