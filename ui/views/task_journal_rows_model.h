// The rows of the tasks or the journal list: one row per task or journal entry of the folder, with
// copies of what it shows (subject, date cell, attachment count) and the item's handle, so that
// nothing points into the folder's rows once they are freed.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "app/filing/recovered_folders.h"
#include "engine/core/item_handle.h"
#include "ui/controls/list_icons.h"
#include "ui/mail/report_rows_model.h"
#include "ui/views/task_journal_texts.h"

namespace velmarq::ui {

enum TaskJournalColumn : int {
    kTaskTypeColumn = 0,
    kTaskAttachmentColumn = 1,
    kTaskSubjectColumn = 2,
    kTaskDateColumn = 3,
};
inline constexpr int kTaskJournalColumnCount = 4;
inline constexpr int kTaskJournalColumnWidths[] = {20, 20, 150, 150};

class CTaskJournalRowsModel final : public CReportRowsModel {
    Q_OBJECT
  public:
    explicit CTaskJournalRowsModel(TaskJournalKind kind, QObject* parent = nullptr);

    // The folder's rows in its order, in one reset; none for null.
    void SetRows(const app::TaskJournalItems* items);
    // The item of that row; an empty handle outside the rows.
    engine::ItemHandle Item(int row) const;

    // Type column: all equal; Attachment by count; Subject folded A to Z; date by the stored
    // value, empty cells first.
    int Compare(int column, int a, int b) const override;
    // The icon columns show no text: only an empty needle is contained.
    bool Contains(int column, int row, std::string_view foldedNeedle) const override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    struct Row {
        std::string subject;  // UTF-8, for sorting and filtering
        std::string date;     // the date cell's text, UTF-8
        QString subjectText;
        QString dateText;
        std::uint64_t dateOrder = 0;
        std::int32_t attachments = 0;
        engine::ItemHandle item;
    };

    TaskJournalKind m_kind;
    CListIcons m_icons;
    std::vector<Row> m_rows;
};

}  // namespace velmarq::ui
