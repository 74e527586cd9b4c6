/*
 * Turns the tasks or journal entries of a folder into table rows that own copies of what they
 * show. SetRows builds the rows once, date cells included, and data, Compare and Contains
 * afterwards only read them. data serves the view with Qt strings, while Compare and Contains take
 * this model's row numbers and work on the UTF-8 copies and stored numbers for sorting and
 * filtering. The kind given at construction picks the date format, the row icon and the date
 * column's title.
 */
#include "ui/views/task_journal_rows_model.h"

#include "app/common/res_text.h"
#include "res/image_ids.h"
#include "ui/controls/folded_text.h"

namespace velmarq::ui {

using app::FromUtf8;

namespace {

namespace image = res::list_image;

constexpr int kMessageTypeHeader = 308;
constexpr int kAttachmentHeader = 312;
constexpr int kSubjectHeader = 250;
constexpr int kDueDateHeader = 20120;
constexpr int kStartTimeHeader = 20121;

// Gives -1, 0 or 1 by comparing alone. Subtracting would go wrong for the unsigned 64-bit date
// values, where 1 - 2 wraps to a huge positive number.
template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

CTaskJournalRowsModel::CTaskJournalRowsModel(TaskJournalKind kind, QObject* parent)
    : CReportRowsModel(parent), m_kind(kind) {}

void CTaskJournalRowsModel::SetRows(const app::TaskJournalItems* items) {
    // The whole rebuild sits inside the reset, so attached views and proxies drop their indexes
    // before m_rows changes and read again only after endResetModel.
    beginResetModel();
    m_rows.clear();
    if (items) {
        m_rows.reserve(items->size());
        for (const auto& item : *items) {
            Row row;
            row.subject = item.fields.strSubject;
            row.subjectText = FromUtf8(row.subject);
            // Formatted once here and not at each paint. The stored value is kept beside the text
            // because texts do not sort by time: in a day-first format "02.01.2001" would come
            // before "15.12.2000".
            const DateCell date = TaskJournalDateCell(m_kind, item.fields.ftTime);
            row.dateText = date.text;
            row.date = date.text.toStdString();
            row.dateOrder = date.order;
            row.attachments = item.fields.nAttachments;
            row.item = item.nItemRef;
            m_rows.push_back(std::move(row));
        }
    }
    endResetModel();
}

engine::ItemHandle CTaskJournalRowsModel::Item(int row) const {
    // The row counts in this model, not in a sorted view. Row -1, which an invalid index has, ends
    // here too.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return {};
    return m_rows[static_cast<std::size_t>(row)].item;
}

// Both rows must exist, as m_rows is indexed unchecked. Two empty date cells both hold order 0 and
// so compare equal.
int CTaskJournalRowsModel::Compare(int column, int a, int b) const {
    const Row& left = m_rows[static_cast<std::size_t>(a)];
    const Row& right = m_rows[static_cast<std::size_t>(b)];
    switch (column) {
        case kTaskAttachmentColumn:
            return Order(left.attachments, right.attachments);
        case kTaskSubjectColumn:
            return CompareFolded(left.subject, right.subject);
        case kTaskDateColumn:
            return Order(left.dateOrder, right.dateOrder);
        default:
            return 0;
    }
}

// The caller passes the needle already folded, and the row must exist. A date is matched by the
// text the cell shows, not by its stored value.
bool CTaskJournalRowsModel::Contains(int column, int row, std::string_view foldedNeedle) const {
    const Row& shown = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
        case kTaskSubjectColumn:
            return ContainsFolded(shown.subject, foldedNeedle);
        case kTaskDateColumn:
            return ContainsFolded(shown.date, foldedNeedle);
        default:
            return foldedNeedle.empty();
    }
}

int CTaskJournalRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children. Without this test a tree view would find
    // the whole list again below each row.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CTaskJournalRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTaskJournalColumnCount;
}

QVariant CTaskJournalRowsModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, those of another model and those out of range, so the unchecked
    // access to m_rows below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case kTaskTypeColumn:
            // The icon follows the model's kind, as one model holds either tasks or journal
            // entries.
            if (role == Qt::DecorationRole)
                return m_icons.RowIcon(m_kind == TaskJournalKind::Tasks ? image::kTask
                                                                        : image::kJournal);
            return {};
        case kTaskAttachmentColumn:
            if (role == Qt::DecorationRole && row.attachments > 0)
                return m_icons.RowIcon(image::kAttachment);
            return {};
        case kTaskSubjectColumn:
            return role == Qt::DisplayRole ? QVariant(row.subjectText) : QVariant();
        default:
            return role == Qt::DisplayRole ? QVariant(row.dateText) : QVariant();
    }
}

QVariant CTaskJournalRowsModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kTaskJournalColumnCount)
        return {};
    // The first three tests settle the fixed titles, so the last two lines are reached only for
    // the date column, whose title depends on the kind.
    const int text = section == kTaskTypeColumn         ? kMessageTypeHeader
                     : section == kTaskAttachmentColumn ? kAttachmentHeader
                     : section == kTaskSubjectColumn    ? kSubjectHeader
                     : m_kind == TaskJournalKind::Tasks ? kDueDateHeader
                                                        : kStartTimeHeader;
    const bool iconColumn = section == kTaskTypeColumn || section == kTaskAttachmentColumn;
    switch (role) {
        case Qt::DisplayRole:
            // The icon columns show their image alone.
            return iconColumn ? QVariant() : QVariant(app::ResText(text));
        case Qt::ToolTipRole:
            // Given for the icon columns as well: it is the only place where their title can be
            // read.
            return app::ResText(text);
        case Qt::DecorationRole:
            if (iconColumn)
                return m_icons.HeaderIcon(section == kTaskTypeColumn
                                              ? res::list_header_image::kMessageType
                                              : res::list_header_image::kAttachment);
            return {};
        default:
            return {};
    }
}

}  // namespace velmarq::ui
