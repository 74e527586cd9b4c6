// The hits of "Find Message" as a table: it owns them as values, takes new ones at the end while
// the search runs, and sorts them in place by one column.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

#include "app/filing/item_summary_record.h"

namespace velmarq::ui {

class SearchHitModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { kClipColumn, kFromColumn, kToColumn, kSubjectColumn, kDateColumn, kFolderColumn };
    static constexpr int kColumnCount = 6;

    // `clip` marks a hit with attachments; `headerClip` heads that column.
    SearchHitModel(QIcon clip, QIcon headerClip, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Clear();
    void Append(std::vector<app::ItemSummaryRecord> hits);
    // A stable sort of the hits held, by CompareHitsAscending or CompareHitsDescending.
    void Sort(int column, bool ascending);

    // The hit of that row; null outside the rows.
    const app::ItemSummaryRecord* Hit(int row) const;
    const std::vector<app::ItemSummaryRecord>& hits() const { return m_hits; }

  private:
    QString Text(const app::ItemSummaryRecord& hit, int column) const;

    QIcon m_clip;
    QIcon m_headerClip;
    std::vector<app::ItemSummaryRecord> m_hits;
};

}  // namespace velmarq::ui
