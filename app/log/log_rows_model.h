// The log's rows as a table for the log window: four columns read straight from the rows, so a
// log of one row per item of a big mailbox is never copied.
#pragma once

#include <QAbstractTableModel>

#include "app/log/log_report.h"

namespace velmarq::app {

class LogRowsModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The rows outlive the model; they change only through it while it exists.
    explicit LogRowsModel(LogRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Removes every row of the log.
    void clear();

  private:
    LogRows& m_rows;
};

}  // namespace velmarq::app
