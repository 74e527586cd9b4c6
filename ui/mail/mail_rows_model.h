// The rows of the mail list: one row per row of a mail folder, read in place from the folder's
// rows (nothing is copied), in the seven columns of the item lists. The values the list is sorted,
// grouped and filtered by are worked out once per folder, so that none of those builds a string.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/filing/recovered_folders.h"
#include "ui/controls/list_icons.h"
#include "ui/mail/report_rows_model.h"

namespace velmarq::ui {

// The attachment cell's data: the row's attachment count.
inline constexpr int kMailAttachmentCountRole = Qt::UserRole;

class CMailRowsModel final : public CReportRowsModel {
    Q_OBJECT
  public:
    explicit CMailRowsModel(QObject* parent = nullptr);

    // Shows these rows (none when null) in one reset. The rows must stay where they are until
    // the next call: the model reads them whenever it is asked.
    void SetRows(const app::MailChain* rows);
    // The folder row shown at that row; null outside the rows.
    const app::MailItemSummary* Row(int row) const;

    // The row's images: -1 for none.
    int ImportanceImage(int row) const { return m_keys[Index(row)].importance; }
    int TypeImage(int row) const { return m_keys[Index(row)].type; }

    // <0, 0, >0 as row a comes before, beside or after row b in the ascending order of the
    // column: texts folded A to Z, Date by the instant (no time first), Importance high first,
    // Message Type by image, Attachment by count.
    int Compare(int column, int a, int b) const override;
    // The same for the groups of the column: 0 when both rows belong to one group (texts folded,
    // Date by local calendar day, Attachment by having any).
    int CompareGroups(int column, int a, int b) const;
    // The group's value as the column shows it: the text, the day of the Date column without
    // the time, a word for the icon columns, "(none)" for an empty value.
    QString GroupValueText(int column, int row) const;
    // Whether the text the row shows in that column contains the folded needle.
    bool Contains(int column, int row, std::string_view foldedNeedle) const override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    struct Keys {
        std::uint64_t instant = 0;  // FILETIME; 0 without a time
        std::uint32_t attachments = 0;
        std::int8_t importance = -1;  // the Importance cell's image
        std::int8_t type = 0;         // the Message Type cell's image
    };

    static std::size_t Index(int row) { return static_cast<std::size_t>(row); }
    std::string_view Text(int column, int row) const;
    std::string_view DateText(int row) const;
    std::int32_t Day(int row) const;
    // The row's place among the folder's texts of a text column, equal for texts equal once
    // folded.
    std::uint32_t TextRank(int column, int row) const;

    CListIcons m_icons;
    const app::MailChain* m_rows = nullptr;
    std::vector<Keys> m_keys;
    // Worked out on first need for the whole folder: the Date cells' texts (for the Date filter)
    // and their local days (for grouping by Date).
    mutable std::vector<std::array<char, 24>> m_dateTexts;
    mutable std::vector<std::int32_t> m_days;
    // Per text column (From, To, Subject), on its first sort or grouping: every row's rank, so
    // that the sort compares numbers instead of visiting two texts anywhere in memory.
    mutable std::array<std::vector<std::uint32_t>, 3> m_textRanks;
};

}  // namespace velmarq::ui
