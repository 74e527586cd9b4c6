/*
 * Finds the mail rows that meet text and day criteria, and prepares the texts that go in and the
 * hits that come out. SplitTerms cuts a typed text into terms, ItemSearcher folds them once, and
 * Search walks the folders and passes a copy of each row that Matches accepts to the ISearchHits.
 * Terms of one criterion are alternatives, while the criteria must all hold. The stop flag is read
 * with relaxed order, so it may only end the work and must not be used to publish other data.
 */
#include "app/find/find_message_search.h"

#include <cstdio>
#include <ctime>
#include <variant>

#include "app/common/folded_compare.h"

namespace velmarq::app {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::tm> LocalTm(const engine::ItemTime& time) {
    const auto seconds = static_cast<std::time_t>(time.unixSeconds);
    std::tm local{};
    // localtime_r fills the caller's own struct; localtime would use one static buffer that other
    // threads could overwrite.
    if (!localtime_r(&seconds, &local))
        return std::nullopt;
    return local;
}

std::vector<std::string> FoldedTerms(const std::vector<std::string>& terms) {
    std::vector<std::string> folded;
    folded.reserve(terms.size());
    for (const std::string& term : terms)
        folded.push_back(Folded(term));
    return folded;
}

// No terms: any field. Otherwise one of the terms occurs in it.
bool AnyTermIn(std::string_view field, const std::vector<std::string>& terms,
               const std::atomic<bool>& stop) {
    if (terms.empty())
        return true;
    for (const std::string& term : terms) {
        // Stopping counts as no match, so once the flag is set a false result says nothing about
        // the row.
        if (stop.load(std::memory_order_relaxed))
            return false;
        if (ContainsFolded(field, term))
            return true;
    }
    return false;
}

const MailChain* MailRows(const itemsintreeview& folder) {
    return folder.nItemType == kMailFolderType ? std::get_if<MailChain>(&folder.pItems) : nullptr;
}

int CompareTimes(const std::optional<engine::ItemTime>& a,
                 const std::optional<engine::ItemTime>& b) {
    const std::uint64_t x = a ? a->fileTime : 0;
    const std::uint64_t y = b ? b->fileTime : 0;
    // Presence decides before the value does, so a time whose fileTime is 0 still sorts after a
    // missing one.
    if (a.has_value() != b.has_value())
        return a ? 1 : -1;
    return x == y ? 0 : (x < y ? -1 : 1);
}

}  // namespace

std::optional<LocalDay> LocalDayOf(const engine::ItemTime& time) {
    const auto local = LocalTm(time);
    if (!local)
        return std::nullopt;
    return LocalDay{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}

std::string HitDateText(const std::optional<engine::ItemTime>& time) {
    if (!time)
        return {};
    const auto local = LocalTm(*time);
    if (!local)
        return {};
    char text[48];
    // A tm_year of 126 gives 2026 % 100 = 26. The remainder is negative only for years below zero,
    // where adding 100 brings it back to two digits: -1 becomes 99.
    const int year = (local->tm_year + 1900) % 100;
    // A 12-hour clock, as its AM or PM says.
    const int hour = local->tm_hour % 12 == 0 ? 12 : local->tm_hour % 12;
    // Hour 0 prints as 12 with AM, hour 12 as 12 with PM and hour 13 as 01 with PM.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d %s", local->tm_mon + 1,
                  local->tm_mday, year < 0 ? year + 100 : year, hour, local->tm_min, local->tm_sec,
                  local->tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::vector<std::string> SplitTerms(std::string_view text) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further separator find_first_of gives npos, which min cuts to the text's size;
        // start then becomes size + 1 and ends the loop. For "a; b" the ends are 1 and 4, giving
        // "a" and "b".
        const std::size_t end = std::min(text.find_first_of(",;", start), text.size());
        const std::string_view term = Trimmed(text.substr(start, end - start));
        if (!term.empty())
            terms.emplace_back(term);
        start = end + 1;
    }
    const std::string_view whole = Trimmed(text);
    // For " ; " the loop yields nothing and the term becomes ";". With no term at all the
    // criterion would accept every field.
    if (terms.empty() && !whole.empty())
        terms.emplace_back(whole);
    return terms;
}

const std::string& RecoveredFolderRows::FolderName(std::size_t folder) const {
    return m_folders[folder].name;
}

int RecoveredFolderRows::FolderType(std::size_t folder) const {
    return m_folders[folder].nItemType;
}

std::size_t RecoveredFolderRows::RowCount(std::size_t folder) const {
    const MailChain* rows = MailRows(m_folders[folder]);
    return rows ? rows->size() : 0;
}

// Dereferences the chain without a check, so it may be called only for a folder whose RowCount is
// above zero, with row below that count.
const MailItemSummary& RecoveredFolderRows::Row(std::size_t folder, std::size_t row) const {
    return (*MailRows(m_folders[folder]))[row];
}

// Terms are folded here once instead of for every row. The criteria are copied and may go away
// afterwards, but rows is kept by reference and must outlive the searcher.
ItemSearcher::ItemSearcher(const ISearchRowSource& rows, const SearchCriteria& criteria)
    : m_rows(rows),
      m_from(FoldedTerms(criteria.fromTerms)),
      m_to(FoldedTerms(criteria.toTerms)),
      m_subject(FoldedTerms(criteria.subjectTerms)),
      m_day(criteria.day) {}

bool ItemSearcher::Matches(const MailItemSummary& row, const std::atomic<bool>& stop) const {
    if (row.nKind != 1)
        return false;
    if (!AnyTermIn(row.strFrom, m_from, stop) || !AnyTermIn(row.strTo, m_to, stop) ||
        !AnyTermIn(row.strSubject, m_subject, stop))
        return false;
    if (!m_day)
        return true;
    // A row without a time never meets a day criterion, and neither does one whose local day
    // cannot be worked out, as an empty optional differs from the set m_day.
    return row.ftTime && LocalDayOf(*row.ftTime) == m_day;
}

std::size_t ItemSearcher::Search(const std::atomic<bool>& stop, ISearchHits& hits) const {
    std::size_t found = 0;
    const auto stopping = [&stop] { return stop.load(std::memory_order_relaxed); };
    for (std::size_t f = 0; f < m_rows.FolderCount() && !stopping(); ++f) {
        if (m_rows.FolderType(f) != kMailFolderType)
            continue;
        const std::size_t count = m_rows.RowCount(f);
        for (std::size_t r = 0; r < count && !stopping(); ++r) {
            const MailItemSummary& row = m_rows.Row(f, r);
            // The flag is read again because it may have been set while the row was being matched;
            // such a match is neither delivered nor counted.
            if (Matches(row, stop) && !stopping()) {
                ItemSummaryRecord hit;
                hit.nKind = static_cast<int>(row.nKind);
                hit.strFrom = row.strFrom;
                hit.strTo = row.strTo;
                hit.strSubject = row.strSubject;
                hit.strText = row.strText;
                hit.nAttachments = static_cast<int>(row.nAttachments);
                hit.ftTime = row.ftTime;
                hit.nItemRef = row.nItemRef;
                hit.strFolder = m_rows.FolderName(f);
                hits.OnHit(std::move(hit));
                ++found;
            }
            // Called after a hit too. During a long run without matches this is what lets
            // SearchHitQueue hand over hits that are already gathered.
            hits.OnRowPassed();
        }
    }
    return found;
}

int CompareHitsAscending(const ItemSummaryRecord& a, const ItemSummaryRecord& b, int column) {
    switch (column) {
        case 0:
            return a.nAttachments == b.nAttachments ? 0
                                                    : (a.nAttachments < b.nAttachments ? -1 : 1);
        case 1:
            return CompareFolded(a.strFrom, b.strFrom);
        case 2:
            return CompareFolded(a.strTo, b.strTo);
        case 3:
            return CompareFolded(a.strSubject, b.strSubject);
        case 4:
            return CompareTimes(a.ftTime, b.ftTime);
        case 5:
            return CompareFolded(a.strFolder, b.strFolder);
        default:
            return 0;
    }
}

// Swapping the arguments keeps equal hits at 0, so a stable sort leaves them in the same relative
// order in both directions.
int CompareHitsDescending(const ItemSummaryRecord& a, const ItemSummaryRecord& b, int column) {
    return CompareHitsAscending(b, a, column);
}

}  // namespace velmarq::app
