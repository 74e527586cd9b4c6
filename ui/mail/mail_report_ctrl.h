// The grid of the mail list: the rows of a folder in seven columns under a header with a filter
// bar, one row selected at a time, group captions drawn across the whole row.
#pragma once

#include <QTreeView>

namespace velmarq::ui {

class CFilterBarHeader;

// The columns with a filter field, and each column's width.
inline constexpr int kMailFilterColumns[] = {3, 4, 5, 6};
inline constexpr int kMailColumnWidths[] = {20, 20, 20, 160, 160, 210, 120};
// The subject takes the spare width; the date column is as wide as its texts.
inline constexpr int kMailSubjectColumn = 5;
inline constexpr int kMailDateColumn = 6;

class CMailReportCtrl final : public QTreeView {
    Q_OBJECT
  public:
    explicit CMailReportCtrl(QWidget* parent = nullptr);

    CFilterBarHeader& filterBar() const { return *m_filterBar; }
    // Sets the model and the columns' widths.
    void SetRowsModel(QAbstractItemModel* model);

  signals:
    // A row was selected (not only deselected).
    void rowSelected();

  protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

  private:
    CFilterBarHeader* m_filterBar = nullptr;
};

}  // namespace velmarq::ui
