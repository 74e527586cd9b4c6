/*
 * Turns the item records of a load into rows of plain values and serves them to a view, together
 * with the column headers. MakeScanListRow copies a record into a row, AddRow announces and stores
 * it, and data() later answers for one cell and role at a time. The header image in kColumns
 * decides what a column is: with one it is an icon column, without one a text column. The header
 * code is a free function that takes the icons from its caller, so it needs no model.
 */
#include "ui/mail/scan_list_model.h"

#include <array>

#include "res/image_ids.h"
#include "res/strings.h"

namespace velmarq::ui {
namespace {

// Indexed by column number, so the order here has to follow ScanListColumn. Giving a column a
// header image also sends its cells to the icon branch of data().
constexpr std::array<ScanListColumnSpec, kScanListColumnCount> kColumns = {{
    {306, 20, res::list_header_image::kImportance},
    {308, 20, res::list_header_image::kMessageType},
    {312, 20, res::list_header_image::kAttachment},
    {243, 150, -1},
    {213, 150, -1},
    {250, 200, -1},
    {255, 120, -1},
}};

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool IsIconColumn(int column) {
    return kColumns[static_cast<std::size_t>(column)].headerImage >= 0;
}

// For icon columns only: a column not named here gets the attachment image, so data() asks
// IsIconColumn first.
int ImageOf(const ScanListRow& row, int column) {
    switch (column) {
        case kImportanceColumn:
            return row.importanceImage;
        case kTypeColumn:
            return row.typeImage;
        default:
            return row.attachmentImage;
    }
}

QVariant TextOf(const ScanListRow& row, int column) {
    switch (column) {
        case kFromColumn:
            return row.from;
        case kToColumn:
            return row.to;
        case kSubjectColumn:
            return row.subject;
        default:
            return row.date;
    }
}

}  // namespace

// What the record lacks keeps the row's default: no subject leaves an empty text, no time leaves
// 0, which an ascending sort by date puts first. Only the importance character '2' gives an image.
ScanListRow MakeScanListRow(const engine::ItemRowRecord& record) {
    ScanListRow row;
    if (record.chImportance == '2')
        row.importanceImage = res::list_image::kHighImportance;
    row.typeImage = ItemTypeImage(record.nKind, record.chReadState);
    if (record.nAttachments >= 1)
        row.attachmentImage = res::list_image::kAttachment;
    row.from = Text(record.pszFrom);
    row.to = Text(record.pszTo);
    if (record.pszSubject)
        row.subject = Text(*record.pszSubject);
    row.date = Text(record.pszText4);
    if (record.ftTime)
        row.time = record.ftTime->fileTime;
    return row;
}

const ScanListColumnSpec& ScanListColumnAt(int column) {
    return kColumns[static_cast<std::size_t>(column)];
}

CScanListModel::CScanListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The first row goes to position 0 and each later one to 1, pushing the older ones down: A, B, C
// added in turn are listed A, C, B. The position announced has to be the one where FirstThenNewest
// puts the row, or the views would mix up their rows.
void CScanListModel::AddRow(ScanListRow row) {
    const int position = m_rows.empty() ? 0 : 1;
    beginInsertRows(QModelIndex(), position, position);
    m_rows.Add(std::move(row));
    endInsertRows();
}

void CScanListModel::Clear() {
    // The list is emptied after every folder, and the "Advance Scan" ends a level with each
    // item: removing the rows keeps the view's header and columns, where a reset rebuilds them.
    if (m_rows.empty())
        return;
    // The last index is inclusive, hence the - 1; an empty list would give -1, which the return
    // above prevents.
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_rows.size()) - 1);
    m_rows.Clear();
    endRemoveRows();
}

// A valid parent is a cell, and cells have no children; a count here would make a tree view look
// for rows below rows.
int CScanListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CScanListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kScanListColumnCount;
}

QVariant CScanListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScanListRow& row = m_rows.At(static_cast<std::size_t>(index.row()));
    const int column = index.column();
    if (IsIconColumn(column)) {
        const int image = ImageOf(row, column);
        switch (role) {
            case Qt::DecorationRole:
                return image < 0 ? QVariant() : QVariant(m_icons.RowIcon(image));
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            case kScanListSortRole:
                // The number itself, -1 without an image, so an ascending sort puts the rows
                // without one first.
                return image;
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            return TextOf(row, column);
        case kScanListSortRole:
            return column == kDateColumn ? QVariant(static_cast<qulonglong>(row.time))
                                         : TextOf(row, column);
        default:
            return {};
    }
}

QVariant ListColumnHeaderData(int section, Qt::Orientation orientation, int role,
                              const CListIcons& icons) {
    // Checked before kColumns is indexed, as a section outside the seven would read past its end.
    if (orientation != Qt::Horizontal || section < 0 || section >= kScanListColumnCount)
        return {};
    const ScanListColumnSpec& spec = kColumns[static_cast<std::size_t>(section)];
    const QString name = Text(res::StringText(spec.textId));
    const bool icon = spec.headerImage >= 0;
    switch (role) {
        case Qt::DisplayRole:
            return icon ? QString() : name;
        case Qt::ToolTipRole:
            return name;
        case Qt::DecorationRole:
            return icon ? QVariant(icons.HeaderIcon(spec.headerImage)) : QVariant();
        case Qt::TextAlignmentRole:
            return icon ? QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)) : QVariant();
        default:
            return {};
    }
}

QVariant CScanListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ListColumnHeaderData(section, orientation, role, m_icons);
}

}  // namespace velmarq::ui
