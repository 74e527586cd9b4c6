// The mail list in groups: one caption row per value of the grouped column, followed by the rows
// of that value in the order below. Without a grouped column it passes the rows through as they
// are. The rows stay flat (no tree): a caption is a row of its own that cannot be selected.
#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <vector>

namespace velmarq::ui {

class CMailRowsModel;

// True on a caption row.
inline constexpr int kMailGroupCaptionRole = Qt::UserRole + 1;

class CMailGroupProxy final : public QAbstractProxyModel {
    Q_OBJECT
  public:
    // `sorted` is the sorted and filtered view of `rows`.
    CMailGroupProxy(CMailRowsModel& rows, QAbstractProxyModel& sorted, QObject* parent = nullptr);

    // Groups by that column, -1 for none. Groups follow their values in ascending order, or
    // descending when the rows are sorted by the grouped column that way; the rows in a group
    // keep the order below.
    void SetGroupColumn(int column);
    int GroupColumn() const { return m_groupColumn; }

    bool IsCaption(int row) const;
    // The row of the folder's rows that this row shows; -1 for a caption.
    int FolderRow(int row) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

  private:
    static constexpr int kCaption = -1;

    void Regroup();
    void BeginLayoutChange();
    void EndLayoutChange();
    // The folder row of a row of the sorted view.
    int SortedToFolder(int sortedRow) const;

    CMailRowsModel& m_rows;
    QAbstractProxyModel& m_sorted;
    int m_groupColumn = -1;
    // While grouped: per row, the sorted view's row it shows or kCaption; and the way back.
    std::vector<int> m_entries;
    std::vector<int> m_rowOfSorted;
    // The persistent indexes across a change of layout, and where they pointed below.
    QModelIndexList m_layoutFrom;
    QList<QPersistentModelIndex> m_layoutSources;
};

}  // namespace velmarq::ui
