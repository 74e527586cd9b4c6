/*
 * Presents a folder's rows as a table model and answers the comparisons, grouping and filtering
 * made on them. SetRows reads small sort keys at once and empties three caches: date texts,
 * calendar days and text ranks. A cache is filled for the whole folder when first asked for, from
 * const methods, and then serves until the next SetRows. Only a pointer to the caller's list is
 * kept, so the list must stay alive and unchanged while it is set here.
 */
#include "ui/mail/mail_rows_model.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include "app/common/res_text.h"
#include "engine/core/item_time.h"
#include "res/image_ids.h"
#include "ui/controls/folded_text.h"
#include "ui/mail/scan_list_model.h"

namespace velmarq::ui {

using app::FromUtf8;

namespace {

namespace image = res::list_image;

// Lower than the number of a real day, so rows without a day form one group of their own, first in
// ascending order.
constexpr std::int32_t kNoDay = std::numeric_limits<std::int32_t>::min();

// Kinds whose rows never show an importance: appointments, contacts, journal entries, notes,
// tasks and distribution lists.
bool ShowsImportance(std::uint32_t kind) {
    // Kind 13 lies between the excluded ones and does show it.
    return !(kind >= 8 && kind <= 12) && kind != 14;
}

template <class T>
int Order(T a, T b) {
    // With bools false comes before true, which Compare and CompareGroups rely on.
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsIconColumn(int column) {
    return column == kImportanceColumn || column == kTypeColumn || column == kAttachmentColumn;
}

// The caption words of the Message Type images, from the unread mail on.
constexpr int kTypeWords[] = {20009, 20010, 20011, 20012, 20013, 20014, 20015};

}  // namespace

CMailRowsModel::CMailRowsModel(QObject* parent) : CReportRowsModel(parent) {}

void CMailRowsModel::SetRows(const app::MailChain* rows) {
    beginResetModel();
    // An empty list counts as none. m_keys is then empty as well, and the range checks against it
    // keep m_rows from being read while null.
    m_rows = rows && !rows->empty() ? rows : nullptr;
    m_keys.clear();
    m_dateTexts = {};
    m_days = {};
    m_textRanks = {};
    if (m_rows) {
        m_keys.reserve(m_rows->size());
        for (const app::MailItemSummary& row : *m_rows) {
            Keys keys;
            // A row without a time gets key 0.
            keys.instant = row.ftTime ? row.ftTime->fileTime : 0;
            keys.attachments = row.nAttachments;
            if (row.chImportance == '2' && ShowsImportance(row.nKind))
                keys.importance = static_cast<std::int8_t>(image::kHighImportance);
            keys.type = static_cast<std::int8_t>(ItemTypeImage(row.nKind, row.chReadState));
            m_keys.push_back(keys);
        }
    }
    endResetModel();
}

const app::MailItemSummary* CMailRowsModel::Row(int row) const {
    // The sign is tested before the conversion to an unsigned index.
    if (row < 0 || Index(row) >= m_keys.size())
        return nullptr;
    return &(*m_rows)[Index(row)];
}

// The row is not checked here. The view borrows from the row itself or from the date cache, so it
// must not be kept past the next SetRows.
std::string_view CMailRowsModel::Text(int column, int row) const {
    const app::MailItemSummary& summary = (*m_rows)[Index(row)];
    switch (column) {
        case kFromColumn:
            return summary.strFrom;
        case kToColumn:
            return summary.strTo;
        case kSubjectColumn:
            return summary.strSubject;
        default:
            return DateText(row);
    }
}

std::string_view CMailRowsModel::DateText(int row) const {
    // Empty means not filled yet. A valid row implies at least one entry, so the filling happens
    // once for each list.
    if (m_dateTexts.empty()) {
        m_dateTexts.resize(m_keys.size());
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            const auto& time = (*m_rows)[i].ftTime;
            const std::string text = time ? engine::TimeText(*time) : std::string();
            std::array<char, 24>& kept = m_dateTexts[i];
            kept.fill('\0');
            // The fixed form is 24 characters long; anything else is no time shown.
            if (text.size() == kept.size())
                std::memcpy(kept.data(), text.data(), kept.size());
        }
    }
    const std::array<char, 24>& kept = m_dateTexts[Index(row)];
    // A kept time fills all 24 bytes and has no terminator, hence the bounded length; a blank
    // entry gives an empty view.
    return std::string_view(kept.data(), strnlen(kept.data(), kept.size()));
}

std::int32_t CMailRowsModel::Day(int row) const {
    if (m_days.empty()) {
        m_days.resize(m_keys.size(), kNoDay);
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            const auto& time = (*m_rows)[i].ftTime;
            if (!time)
                continue;
            const auto seconds = static_cast<std::time_t>(time->unixSeconds);
            std::tm local{};
            // The day is taken in local time and packed so that number order is date order: 7
            // January 1998 has tm_year 98, tm_mon 0 and tm_mday 7 and becomes 19980107. A row with
            // no time, or one that fails to convert, keeps kNoDay.
            if (localtime_r(&seconds, &local))
                m_days[i] =
                    (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
        }
    }
    return m_days[Index(row)];
}

// Sorts a column's texts once and gives each row the place of its text among the distinct ones, so
// later comparisons only read two numbers. Texts that compare equal share a rank: three rows
// folding to ann, bob, ann get 0, 1, 0.
std::uint32_t CMailRowsModel::TextRank(int column, int row) const {
    // One list per text column, counted from kFromColumn; Compare sends the icon and date columns
    // elsewhere.
    std::vector<std::uint32_t>& ranks = m_textRanks[static_cast<std::size_t>(column - kFromColumn)];
    if (ranks.empty()) {
        // The first 16 folded bytes of each text, big-endian, beside its row: most comparisons
        // end in these numbers, and only texts that share them are compared in full.
        struct Entry {
            std::uint64_t high = 0;
            std::uint64_t low = 0;
            std::uint32_t row = 0;
        };
        std::vector<Entry> entries(m_keys.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string_view text = Text(column, static_cast<int>(i));
            Entry& entry = entries[i];
            entry.row = static_cast<std::uint32_t>(i);
            for (std::size_t k = 0; k < 16; ++k) {
                // Through unsigned char, a byte from 0x80 up stays below 256; sign extension would
                // overwrite the bytes already shifted in. A short text is padded with zeros.
                const auto byte = static_cast<std::uint64_t>(
                    static_cast<unsigned char>(k < text.size() ? FoldAZ(text[k]) : '\0'));
                std::uint64_t& half = k < 8 ? entry.high : entry.low;
                // The first byte ends up highest, so comparing numbers compares bytes in order:
                // the folded bytes 61 62 with padding make high 0x6162000000000000 and low 0.
                half = half << 8 | byte;
            }
        }
        const auto compare = [&](const Entry& a, const Entry& b) {
            if (a.high != b.high)
                return a.high < b.high ? -1 : 1;
            if (a.low != b.low)
                return a.low < b.low ? -1 : 1;
            return CompareFolded(Text(column, static_cast<int>(a.row)),
                                 Text(column, static_cast<int>(b.row)));
        };
        // The sort need not be stable, because rows that compare equal receive the same rank
        // whatever their order here.
        std::sort(entries.begin(), entries.end(),
                  [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
        ranks.resize(entries.size());
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The rank rises only where the text differs from the one before, so ranks have no
            // gaps.
            if (i > 0 && compare(entries[i - 1], entries[i]) != 0)
                ++rank;
            ranks[entries[i].row] = rank;
        }
    }
    return ranks[Index(row)];
}

int CMailRowsModel::Compare(int column, int a, int b) const {
    const Keys& x = m_keys[Index(a)];
    const Keys& y = m_keys[Index(b)];
    switch (column) {
        case kImportanceColumn:
            // The image of high importance is 0 and none is -1: high first.
            return Order(x.importance < 0, y.importance < 0);
        case kTypeColumn:
            return Order(x.type, y.type);
        case kAttachmentColumn:
            return Order(x.attachments, y.attachments);
        case kDateColumn:
            return Order(x.instant, y.instant);
        default:
            return Order(TextRank(column, a), TextRank(column, b));
    }
}

// Coarser than Compare for two columns: rows with 2 and 5 attachments are one group, and so are
// two times on the same local day. The other columns group by the same key they sort by.
int CMailRowsModel::CompareGroups(int column, int a, int b) const {
    switch (column) {
        case kAttachmentColumn:
            return Order(m_keys[Index(a)].attachments != 0, m_keys[Index(b)].attachments != 0);
        case kDateColumn:
            return Order(Day(a), Day(b));
        default:
            return Compare(column, a, b);
    }
}

QString CMailRowsModel::GroupValueText(int column, int row) const {
    const Keys& keys = m_keys[Index(row)];
    switch (column) {
        case kImportanceColumn:
            return app::ResText(keys.importance < 0 ? 20008 : 20007);
        case kTypeColumn: {
            // The image number is turned into a place in kTypeWords; a type outside the table
            // takes the word 20010.
            const int word = keys.type - image::kUnreadMail;
            return app::ResText(word >= 0 && word < static_cast<int>(std::size(kTypeWords))
                                    ? kTypeWords[word]
                                    : 20010);
        }
        case kAttachmentColumn:
            return app::ResText(keys.attachments != 0 ? 20016 : 20017);
        default:
            break;
    }
    std::string_view text = Text(column, row);
    // Declared outside the branch because text becomes a view of it and is still read at the
    // return.
    std::string day;
    if (column == kDateColumn && text.size() == 24) {
        // "Wed Jan  7 09:05:03 1998" without "09:05:03 ".
        day = std::string(text.substr(0, 11)) + std::string(text.substr(20));
        text = day;
    }
    return text.empty() ? app::ResText(20018) : FromUtf8(text);
}

bool CMailRowsModel::Contains(int column, int row, std::string_view foldedNeedle) const {
    // An icon column has no text and never matches, whatever the needle. The needle must already
    // be folded by the caller.
    return !IsIconColumn(column) && ContainsFolded(Text(column, row), foldedNeedle);
}

int CMailRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

int CMailRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kScanListColumnCount;
}

QVariant CMailRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    const Keys& keys = m_keys[Index(row)];
    if (IsIconColumn(column)) {
        int shown = column == kImportanceColumn ? keys.importance : keys.type;
        // The icon tells only whether there are attachments; the number itself is given under
        // kMailAttachmentCountRole.
        if (column == kAttachmentColumn)
            shown = keys.attachments != 0 ? image::kAttachment : -1;
        switch (role) {
            case Qt::DecorationRole:
                return shown < 0 ? QVariant() : QVariant(m_icons.RowIcon(shown));
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            case kMailAttachmentCountRole:
                return column == kAttachmentColumn ? QVariant(keys.attachments) : QVariant();
            default:
                return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    if (column == kDateColumn && m_dateTexts.empty()) {
        // Only the rows drawn need their text until the Date column is filtered.
        const auto& time = (*m_rows)[Index(row)].ftTime;
        return time ? FromUtf8(engine::TimeText(*time)) : QString();
    }
    return FromUtf8(Text(column, row));
}

QVariant CMailRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return ListColumnHeaderData(section, orientation, role, m_icons);
}

}  // namespace velmarq::ui
