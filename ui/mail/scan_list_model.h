// The rows of the scan results list as a table model: one value row per reported item, in seven
// columns (three icon columns, then From, To, Subject and Date), the first row on top and the
// later ones newest first.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>

#include "engine/core/engine_records.h"
#include "ui/controls/list_icons.h"
#include "ui/mail/first_then_newest.h"

namespace velmarq::ui {

enum ScanListColumn : int {
    kImportanceColumn = 0,
    kTypeColumn = 1,
    kAttachmentColumn = 2,
    kFromColumn = 3,
    kToColumn = 4,
    kSubjectColumn = 5,
    kDateColumn = 6,
};
inline constexpr int kScanListColumnCount = 7;

// The value a header click sorts a column by: the Date column by the item's time, never by its
// text (whose weekday would come first); the icon columns by their image.
inline constexpr int kScanListSortRole = Qt::UserRole;

// What one row shows; copies of the record's texts, never the record.
struct ScanListRow {
    int importanceImage = -1;  // -1: none
    int typeImage = 0;
    int attachmentImage = -1;  // -1: none
    QString from;
    QString to;
    QString subject;
    QString date;
    std::uint64_t time = 0;  // the FILETIME the row sorts by; 0 without a time
};

ScanListRow MakeScanListRow(const engine::ItemRowRecord& record);

// A column's header: its text (string number), its width and its header image (-1 for a text
// column; an icon column shows only its image).
struct ScanListColumnSpec {
    int textId;
    int width;
    int headerImage;
};
const ScanListColumnSpec& ScanListColumnAt(int column);
// The header of a column of the seven (horizontal only): an icon column shows its image and
// names itself in a tooltip, a text column shows its text.
QVariant ListColumnHeaderData(int section, Qt::Orientation orientation, int role,
                              const CListIcons& icons);

class CScanListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CScanListModel(QObject* parent = nullptr);

    void AddRow(ScanListRow row);
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    CListIcons m_icons;
    FirstThenNewest<ScanListRow> m_rows;
};

}  // namespace velmarq::ui
