// app/find/ holds the search of "Find Message" and the queue of its hits.
//
// The search of "Find Message": which mail rows of the recovered folders meet the criteria. Plain
// C++ without Qt, run on a worker over a read-only view of the folders; the dialog shows the hits.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/filing/item_summary_record.h"
#include "app/filing/recovered_folders.h"
#include "engine/core/item_time.h"

namespace velmarq::app {

// A calendar day in the local time zone.
struct LocalDay {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    friend bool operator==(const LocalDay&, const LocalDay&) = default;
};

// The local day the time falls on, as the lists' Date columns show it; none when the C library
// cannot work it out.
std::optional<LocalDay> LocalDayOf(const engine::ItemTime& time);

// The Date column of a hit: the local time as "MM/DD/YY HH:MM:SS AM" (24-hour time, then AM or
// PM); empty without a time or when the local time cannot be worked out.
std::string HitDateText(const std::optional<engine::ItemTime>& time);

// The terms of one criterion: ',' and ';' separate them, each is trimmed and empty ones are
// dropped; a text of separators and blanks only is one term, the trimmed text itself.
std::vector<std::string> SplitTerms(std::string_view text);

struct SearchCriteria {
    std::vector<std::string> fromTerms;  // as SplitTerms gives them; none: any From
    std::vector<std::string> toTerms;
    std::vector<std::string> subjectTerms;
    std::optional<LocalDay> day;  // none: any date
};

// The folders as the search reads them, in list order, each with its mail rows.
class ISearchRowSource {
  public:
    virtual ~ISearchRowSource() = default;
    virtual std::size_t FolderCount() const = 0;
    virtual const std::string& FolderName(std::size_t folder) const = 0;
    virtual int FolderType(std::size_t folder) const = 0;
    // The mail rows of a mail folder; none for any other folder.
    virtual std::size_t RowCount(std::size_t folder) const = 0;
    virtual const MailItemSummary& Row(std::size_t folder, std::size_t row) const = 0;
};

// The recovered folders read in place. Only while nothing changes them: the search runs under a
// modal dialog while no job runs.
class RecoveredFolderRows final : public ISearchRowSource {
  public:
    explicit RecoveredFolderRows(const std::deque<itemsintreeview>& folders) : m_folders(folders) {}
    std::size_t FolderCount() const override { return m_folders.size(); }
    const std::string& FolderName(std::size_t folder) const override;
    int FolderType(std::size_t folder) const override;
    std::size_t RowCount(std::size_t folder) const override;
    const MailItemSummary& Row(std::size_t folder, std::size_t row) const override;

  private:
    const std::deque<itemsintreeview>& m_folders;
};

// Where the hits go, on the search's thread.
class ISearchHits {
  public:
    virtual ~ISearchHits() = default;
    virtual void OnHit(ItemSummaryRecord hit) = 0;
    // After each row looked at, hit or not.
    virtual void OnRowPassed() {}
};

class ItemSearcher {
  public:
    ItemSearcher(const ISearchRowSource& rows, const SearchCriteria& criteria);

    // Hands every mail row of every mail folder that meets all criteria to `hits`, in folder and
    // row order, until `stop` is set (checked before each folder, row and term). Gives the number
    // of hits.
    std::size_t Search(const std::atomic<bool>& stop, ISearchHits& hits) const;

    // Whether the row meets the criteria (stop only cuts the term lists short).
    bool Matches(const MailItemSummary& row, const std::atomic<bool>& stop) const;

  private:
    const ISearchRowSource& m_rows;
    std::vector<std::string> m_from, m_to, m_subject;  // folded
    std::optional<LocalDay> m_day;
};

// The order of the hit list by a column (0 attachments, 1 From, 2 To, 3 Subject, 4 Date,
// 5 In Folder; the texts with A to Z folded, no time before every time): <0, 0 or >0.
int CompareHitsAscending(const ItemSummaryRecord& a, const ItemSummaryRecord& b, int column);
int CompareHitsDescending(const ItemSummaryRecord& a, const ItemSummaryRecord& b, int column);

}  // namespace velmarq::app
