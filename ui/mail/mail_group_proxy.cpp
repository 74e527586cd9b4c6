/*
 * Interleaves caption rows with the rows of a sorted model by means of two tables, one from proxy
 * row to sorted row or caption mark, the other back. Regroup rebuilds both from scratch when the
 * rows below, their order or the grouped column change, and the two map methods read them. Three
 * row numbers are in play: the proxy's, the sorted model's, and the folder's, which the rows model
 * takes. With no grouped column the tables stay empty and rows map one to one.
 */
#include "ui/mail/mail_group_proxy.h"

#include <QSortFilterProxyModel>

#include <algorithm>
#include <numeric>

#include "ui/mail/mail_rows_model.h"

namespace velmarq::ui {

CMailGroupProxy::CMailGroupProxy(CMailRowsModel& rows, QAbstractProxyModel& sorted, QObject* parent)
    : QAbstractProxyModel(parent), m_rows(rows), m_sorted(sorted) {
    // The base class does not pass on the source's row, layout and data signals, so they are
    // connected by hand below.
    QAbstractProxyModel::setSourceModel(&sorted);
    connect(&sorted, &QAbstractItemModel::modelAboutToBeReset, this,
            &CMailGroupProxy::beginResetModel);
    connect(&sorted, &QAbstractItemModel::modelReset, this, [this] {
        // The tables must be new before endResetModel, because views read the model again as soon
        // as it signals.
        Regroup();
        endResetModel();
    });
    connect(&sorted, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &CMailGroupProxy::BeginLayoutChange);
    connect(&sorted, &QAbstractItemModel::layoutChanged, this, [this] {
        Regroup();
        EndLayoutChange();
    });
    // The rows below change only by a reset or a new order; anything else is taken as a reset.
    const auto begin = [this] { beginResetModel(); };
    const auto end = [this] {
        Regroup();
        endResetModel();
    };
    connect(&sorted, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(&sorted, &QAbstractItemModel::rowsInserted, this, end);
    connect(&sorted, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(&sorted, &QAbstractItemModel::rowsRemoved, this, end);
    connect(&sorted, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
    connect(&sorted, &QAbstractItemModel::rowsMoved, this, end);
    connect(&sorted, &QAbstractItemModel::dataChanged, this, [this] {
        // Neighbouring rows below may lie in different groups here, so a change is reported for
        // the whole table instead of a mapped range.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(&sorted, &QAbstractItemModel::headerDataChanged, this,
            &CMailGroupProxy::headerDataChanged);
}

void CMailGroupProxy::SetGroupColumn(int column) {
    if (column == m_groupColumn)
        return;
    // This has to come before the column changes: it maps the persistent indexes down through the
    // old tables, and EndLayoutChange maps them up through the new ones.
    BeginLayoutChange();
    m_groupColumn = column;
    Regroup();
    EndLayoutChange();
}

int CMailGroupProxy::SortedToFolder(int sortedRow) const {
    return m_sorted.mapToSource(m_sorted.index(sortedRow, 0)).row();
}

// Example, ascending: sorted rows 0 to 4 with the values B, A, B, C, A give the order 1, 4, 0, 2,
// 3. Then m_entries is -1, 1, 4, -1, 0, 2, -1, 3 and m_rowOfSorted is 4, 1, 5, 7, 2.
void CMailGroupProxy::Regroup() {
    m_entries = {};
    m_rowOfSorted = {};
    if (m_groupColumn < 0)
        return;
    const int count = m_sorted.rowCount();
    // The folder rows are looked up once here, so that the many comparisons of the sort need not
    // map through the sorted model each time.
    std::vector<int> folder(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        folder[static_cast<std::size_t>(row)] = SortedToFolder(row);
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The cast gives null when the model below is of another class; the groups then run in
    // ascending order.
    const auto* sorted = qobject_cast<const QSortFilterProxyModel*>(&m_sorted);
    const bool descending = sorted && sorted->sortColumn() == m_groupColumn &&
                            sorted->sortOrder() == Qt::DescendingOrder;
    const auto groupOrder = [&](int a, int b) {
        return m_rows.CompareGroups(m_groupColumn, folder[static_cast<std::size_t>(a)],
                                    folder[static_cast<std::size_t>(b)]);
    };
    // Stable: inside a group the rows keep the order of the sorted view.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int compared = groupOrder(a, b);
        // Turning the test round, rather than reversing the finished order, keeps rows of equal
        // value in the order of the sorted view when descending as well.
        return descending ? compared > 0 : compared < 0;
    });
    m_rowOfSorted.assign(static_cast<std::size_t>(count), kCaption);
    m_entries.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Equal values lie side by side after the sort, so comparing with the row before is
        // enough. The first row opens a group too, so a caption is pushed only together with a row
        // to follow it.
        if (i == 0 || groupOrder(order[i - 1], order[i]) != 0)
            m_entries.push_back(kCaption);
        // The size before the push is the place this row is about to take.
        m_rowOfSorted[static_cast<std::size_t>(order[i])] = static_cast<int>(m_entries.size());
        m_entries.push_back(order[i]);
    }
}

void CMailGroupProxy::BeginLayoutChange() {
    // The signal goes out before the list is taken, because receivers may create persistent
    // indexes in answer to it and those must be carried over too.
    emit layoutAboutToBeChanged();
    m_layoutFrom = persistentIndexList();
    m_layoutSources.clear();
    for (const QModelIndex& from : std::as_const(m_layoutFrom))
        m_layoutSources.push_back(QPersistentModelIndex(mapToSource(from)));
}

// Regroup must have run by now, since mapFromSource reads the new tables. An index that stood on a
// caption comes out invalid and is dropped.
void CMailGroupProxy::EndLayoutChange() {
    QModelIndexList to;
    for (const QPersistentModelIndex& source : std::as_const(m_layoutSources))
        to.push_back(mapFromSource(source));
    changePersistentIndexList(m_layoutFrom, to);
    m_layoutFrom.clear();
    m_layoutSources.clear();
    emit layoutChanged();
}

bool CMailGroupProxy::IsCaption(int row) const {
    return m_groupColumn >= 0 && row >= 0 && static_cast<std::size_t>(row) < m_entries.size() &&
           m_entries[static_cast<std::size_t>(row)] == kCaption;
}

int CMailGroupProxy::FolderRow(int row) const {
    // A row out of range has no valid index and so gives -1, as a caption does.
    const QModelIndex sorted = mapToSource(index(row, 0));
    return sorted.isValid() ? m_sorted.mapToSource(sorted).row() : -1;
}

QModelIndex CMailGroupProxy::index(int row, int column, const QModelIndex& parent) const {
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex CMailGroupProxy::parent(const QModelIndex&) const {
    return {};
}

QModelIndex CMailGroupProxy::sibling(int row, int column, const QModelIndex& index) const {
    return index.isValid() ? this->index(row, column) : QModelIndex();
}

int CMailGroupProxy::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_groupColumn >= 0 ? static_cast<int>(m_entries.size()) : m_sorted.rowCount();
}

int CMailGroupProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_sorted.columnCount();
}

bool CMailGroupProxy::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QVariant CMailGroupProxy::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (!IsCaption(index.row()))
        return m_sorted.data(mapToSource(index), role);
    if (role == kMailGroupCaptionRole)
        return true;
    // The caption's text is given in column 0 alone; whoever draws the row must ask there.
    if (role != Qt::DisplayRole || index.column() != 0)
        return {};
    // A group has at least one row, right after its caption.
    const int member = FolderRow(index.row() + 1);
    return m_rows.headerData(m_groupColumn, Qt::Horizontal, Qt::ToolTipRole).toString() +
           QStringLiteral(": ") + m_rows.GroupValueText(m_groupColumn, member);
}

Qt::ItemFlags CMailGroupProxy::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the selectable flag a caption cannot be selected, though it stays enabled.
    if (IsCaption(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return m_sorted.flags(mapToSource(index));
}

QVariant CMailGroupProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    return m_sorted.headerData(section, orientation, role);
}

QModelIndex CMailGroupProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    int row = proxyIndex.row();
    if (m_groupColumn >= 0) {
        if (static_cast<std::size_t>(row) >= m_entries.size())
            return {};
        row = m_entries[static_cast<std::size_t>(row)];
        if (row == kCaption)
            return {};
    }
    return m_sorted.index(row, proxyIndex.column());
}

QModelIndex CMailGroupProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != &m_sorted)
        return {};
    int row = sourceIndex.row();
    if (m_groupColumn >= 0) {
        if (static_cast<std::size_t>(row) >= m_rowOfSorted.size())
            return {};
        // Never kCaption after Regroup: the order holds each sorted row once, so each got its
        // place.
        row = m_rowOfSorted[static_cast<std::size_t>(row)];
    }
    return index(row, sourceIndex.column());
}

}  // namespace velmarq::ui
