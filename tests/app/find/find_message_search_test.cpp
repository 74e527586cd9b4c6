// The search of "Find Message" without a window: how criteria split into terms, which rows they
// find (letters A to Z folded only, every criterion at once, mail rows of mail folders only), the
// day in the local time zone as the Date column shows it, the order of the sorted hits, and how
// hits are handed to the window in batches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "app/find/find_message_hit_queue.h"
#include "app/find/find_message_search.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/ui/mail/mail_rows.h"

namespace velmarq::app {
namespace {

using testing::MailRow;
using testing::MailRowSpec;
using testing::ScopedTimeZone;

// Checks the search from the splitting of typed criteria to the delivery of hits, with rows built
// in memory. Helpers make mail rows and folders, and Search runs an ItemSearcher over them and
// gathers what it reports. The searcher sees folders only through a row source and gives hits to a
// sink, which lets the tests put a stopping source on one side and a collector on the other. The
// later tests take the parts around the search by themselves: the text of the Date column, the
// comparison of hits and the queue that releases them in batches.
MailItemSummary Mail(std::string from, std::string subject = {},
                     std::optional<std::int64_t> time = {}, std::uint32_t kind = 1,
                     std::uint64_t nid = 0, std::uint32_t attachments = 0) {
    MailRowSpec spec;
    spec.from = std::move(from);
    spec.subject = std::move(subject);
    spec.unixSeconds = time;
    spec.kind = kind;
    spec.attachments = attachments;
    return MailRow(spec, nid);
}

struct Collected final : ISearchHits {
    void OnHit(ItemSummaryRecord hit) override { hits.push_back(std::move(hit)); }
    std::vector<ItemSummaryRecord> hits;
};

itemsintreeview MailFolder(std::string name, std::vector<MailItemSummary> rows) {
    itemsintreeview folder;
    folder.name = std::move(name);
    folder.nItemType = kMailFolderType;
    folder.pItems = MailChain(rows.begin(), rows.end());
    return folder;
}

// Runs a whole search with a stop flag that is never raised. The row source is built over the
// caller's folders, and the hits are returned as a copy, so they outlive it.
std::vector<ItemSummaryRecord> Search(const std::deque<itemsintreeview>& folders,
                                      const SearchCriteria& criteria) {
    const RecoveredFolderRows rows(folders);
    Collected collected;
    const std::atomic<bool> stop{false};
    const std::size_t found = ItemSearcher(rows, criteria).Search(stop, collected);
    // The returned count has to agree with the hits handed over, which each test that uses this
    // helper checks along the way.
    EXPECT_EQ(found, collected.hits.size());
    return collected.hits;
}

// Terms are trimmed and empty ones dropped, so "a;;b" gives "a" and "b". If nothing but separators
// is left, the trimmed text itself becomes the one term: " ; , " gives "; ,", which makes it
// possible to search for a semicolon. Blanks alone give no term.
TEST(SplitTerms, SeparatesOnEveryCommaAndSemicolonAndKeepsALoneSeparator) {
    const struct {
        const char* text;
        std::vector<std::string> terms;
    } cases[] = {
        {"ann; bob,carol", {"ann", "bob", "carol"}},
        {";", {";"}},
        {"a;;b", {"a", "b"}},
        {"a,,b", {"a", "b"}},
        {",a;", {"a"}},
        {"  lone term  ", {"lone term"}},
        {" ; , ", {"; ,"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTerms(c.text), c.terms) << c.text;
}

// Within a field one matching term is enough, so "ann; bob" finds "BOB Smith", but each filled
// field has to match: "ann" with "report" misses Ann's "Weekly". A term may sit inside a word, as
// "an" does in "Joan". A field left empty has no terms and rules nothing out.
TEST(ItemSearcher, FindsRowsWhereEveryCriterionHasATermInItsField) {
    const struct {
        const char* from;
        const char* subject;
        MailItemSummary row;
        bool hit;
    } cases[] = {
        {"ann; bob", "", Mail("BOB Smith"), true},
        {"an", "", Mail("Joan"), true},
        {"ann", "report", Mail("Ann", "Weekly"), false},
        {"ann", "report", Mail("Ann", "The Report"), true},
        {"a;;b", "", Mail("b"), true},
        {"a,,b", "", Mail("b"), true},
        {";", "", Mail("x;y"), true},
        {"\xC3\x84", "", Mail("\xC3\xA4"), false},  // Ä does not find ä
        {"\xC3\xA4", "", Mail("J\xC3\xA4ger"), true},
        {"", "x", Mail("", "x", {}, 8), false},  // an appointment in a mail folder
    };
    for (const auto& c : cases) {
        SearchCriteria criteria;
        criteria.fromTerms = SplitTerms(c.from);
        criteria.subjectTerms = SplitTerms(c.subject);
        const std::deque<itemsintreeview> folders{MailFolder("Inbox", {c.row})};
        EXPECT_EQ(Search(folders, criteria).size(), c.hit ? 1U : 0U)
            << c.from << " / " << c.subject << " in " << c.row.strFrom << " / " << c.row.strSubject;
    }
}

TEST(ItemSearcher, AHitCopiesItsRowAndFolderAndOtherFoldersAreSkipped) {
    itemsintreeview contacts;
    contacts.name = "Contacts";
    contacts.nItemType = kContactsFolderType;
    // The folder holds one entry, so it is skipped for its type and not for being empty.
    contacts.pItems = ContactItems(1);
    std::deque<itemsintreeview> folders;
    folders.push_back(std::move(contacts));
    folders.push_back(MailFolder(
        "Inbox", {Mail("Ann", "x1", 1709681400, 1, 42, 2), Mail("Bob", "x2", {}, 1, 43)}));
    folders.push_back(MailFolder("Sent", {Mail("Cy", "x3", {}, 1, 44)}));
    SearchCriteria criteria;
    // The term occurs in all three subjects, so the hits show the order of the search: folder by
    // folder, and row by row within each.
    criteria.subjectTerms = {"x"};
    const auto hits = Search(folders, criteria);
    // The size has to be certain before hits[0] and hits[2] are read.
    ASSERT_EQ(hits.size(), 3U);
    EXPECT_EQ(hits[0].strFrom, "Ann");
    EXPECT_EQ(hits[0].strFolder, "Inbox");
    EXPECT_EQ(hits[0].nAttachments, 2);
    EXPECT_EQ(hits[0].nItemRef.nid, 42U);
    EXPECT_EQ(hits[0].ftTime, testing::TimeAt(1709681400));
    EXPECT_TRUE(hits[0].arrStrings.empty());
    EXPECT_EQ(hits[2].strFolder, "Sent");
}

// Holds nothing: raises the stop request when the search reads the chosen row.
class StoppingRows final : public ISearchRowSource {
  public:
    // Keeps references only, so the inner source and the flag must outlive this object.
    StoppingRows(const ISearchRowSource& inner, std::size_t stopAtRow, std::atomic<bool>& stop)
        : m_inner(inner), m_stopAt(stopAtRow), m_stop(stop) {}
    std::size_t FolderCount() const override { return m_inner.FolderCount(); }
    const std::string& FolderName(std::size_t f) const override { return m_inner.FolderName(f); }
    int FolderType(std::size_t f) const override { return m_inner.FolderType(f); }
    std::size_t RowCount(std::size_t f) const override { return m_inner.RowCount(f); }
    const MailItemSummary& Row(std::size_t f, std::size_t r) const override {
        // The count runs on across folders and is compared for equality, so the flag is raised
        // once, at the chosen read. The row is still returned, and it is up to the searcher to
        // notice the flag.
        if (++m_read == m_stopAt)
            m_stop = true;
        return m_inner.Row(f, r);
    }

  private:
    const ISearchRowSource& m_inner;
    std::size_t m_stopAt;
    std::atomic<bool>& m_stop;
    // Mutable because Row is const in the interface but has to count its calls.
    mutable std::size_t m_read = 0;
};

TEST(ItemSearcher, AStopKeepsTheHitsFoundBeforeIt) {
    // All 20 rows in the two folders match, so without the stop there would be 20 hits.
    std::vector<MailItemSummary> rows(10, Mail("ann"));
    const std::deque<itemsintreeview> folders{MailFolder("Inbox", rows), MailFolder("More", rows)};
    const RecoveredFolderRows source(folders);
    std::atomic<bool> stop{false};
    const StoppingRows stopping(source, 4, stop);
    SearchCriteria criteria;
    criteria.fromTerms = {"ann"};
    Collected collected;
    // The stop comes with the fourth read. The three hits before it are kept, and the fourth row
    // is not reported although it matches.
    EXPECT_EQ(ItemSearcher(stopping, criteria).Search(stop, collected), 3U);
    EXPECT_EQ(collected.hits.size(), 3U);
}

// Gives Unix seconds for a UTC date and time. For 2024-03-05 23:30, era is 5, yoe 24, doy 4 and
// doe 8770, which makes 19787 days and 1709681400 seconds. Dates before 1970 come out negative.
constexpr std::int64_t At(int y, int mo, int d, int h, int mi) {
    // Days from 1970 by the civil calendar.
    const int yy = y - (mo <= 2);
    // Division rounds towards zero, so a negative year is moved down by 399 first to get the era
    // below it.
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    // The year is counted from March, which puts the leap day at its very end, where it shifts no
    // month. 1 March is day 0 and 1 April is (153 + 2) / 5 = 31.
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The era is widened before it is multiplied, so the days and then the seconds are computed in
    // 64 bits.
    const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60;
}

// In these zone strings the sign is turned round: "JST-9" is nine hours ahead of UTC, so 23:30 on
// the 5th becomes 08:30 on the 6th. On 10 March 2024 the Pacific clock jumps at 10:00 UTC, so
// 10:30 UTC is shown as 03:30, while 07:30 UTC still belongs to the 9th. A mail without a time
// matches no day and shows an empty text.
TEST(ItemSearcher, TheDayIsTheLocalDayTheDateColumnShows) {
    const struct {
        const char* zone;
        std::optional<std::int64_t> time;
        LocalDay picker;
        bool hit;
        const char* shown;
    } cases[] = {
        {"UTC0", At(2024, 3, 5, 23, 30), {2024, 3, 5}, true, "03/05/24 11:30:00 PM"},
        {"JST-9", At(2024, 3, 5, 23, 30), {2024, 3, 6}, true, "03/06/24 08:30:00 AM"},
        {"JST-9", At(2024, 3, 5, 23, 30), {2024, 3, 5}, false, "03/06/24 08:30:00 AM"},
        {"PST8PDT,M3.2.0,M11.1.0",
         At(2024, 3, 10, 10, 30),
         {2024, 3, 10},
         true,
         "03/10/24 03:30:00 AM"},
        {"PST8PDT,M3.2.0,M11.1.0",
         At(2024, 3, 10, 7, 30),
         {2024, 3, 9},
         true,
         "03/09/24 11:30:00 PM"},
        {"UTC0", At(1969, 7, 20, 20, 17), {1969, 7, 20}, true, "07/20/69 08:17:00 PM"},
        {"UTC0", At(2024, 3, 5, 0, 5), {2024, 3, 5}, true, "03/05/24 12:05:00 AM"},
        {"UTC0", At(2024, 3, 5, 12, 5), {2024, 3, 5}, true, "03/05/24 12:05:00 PM"},
        {"UTC0", std::nullopt, {2024, 3, 5}, false, ""},
    };
    for (const auto& c : cases) {
        // Has to stay in force for both the search and HitDateText, as the two must agree on the
        // local day.
        const ScopedTimeZone zone(c.zone);
        SearchCriteria criteria;
        criteria.day = c.picker;
        const std::deque<itemsintreeview> folders{MailFolder("Inbox", {Mail("a", "", c.time)})};
        EXPECT_EQ(Search(folders, criteria).size(), c.hit ? 1U : 0U) << c.zone << " " << c.shown;
        const auto time = c.time ? std::optional(testing::TimeAt(*c.time)) : std::nullopt;
        EXPECT_EQ(HitDateText(time), c.shown) << c.zone;
    }
}

TEST(CompareHits, SortsByTheColumnWithNoTimeFirstAndTextsFoldedAToZ) {
    ItemSummaryRecord none, early, late;
    early.ftTime = testing::TimeAt(1000);
    late.ftTime = testing::TimeAt(2000);
    // A hit without a time sorts before any dated one in ascending order.
    EXPECT_LT(CompareHitsAscending(none, early, 4), 0);
    EXPECT_LT(CompareHitsAscending(early, late, 4), 0);
    EXPECT_GT(CompareHitsDescending(early, late, 4), 0);
    EXPECT_EQ(CompareHitsAscending(late, late, 4), 0);

    ItemSummaryRecord a, b;
    a.strSubject = "apple";
    b.strSubject = "BANANA";
    a.nAttachments = 3;
    // Folding decides this one: by plain bytes "BANANA" would come first, as capitals precede
    // small letters.
    EXPECT_LT(CompareHitsAscending(a, b, 3), 0);
    EXPECT_GT(CompareHitsAscending(a, b, 0), 0);
    b.strSubject = "APPLE";
    EXPECT_EQ(CompareHitsAscending(a, b, 3), 0);
    // Subjects are equal by now but the attachment counts still differ, so 0 shows that column 9
    // compares nothing.
    EXPECT_EQ(CompareHitsAscending(a, b, 9), 0);
}

TEST(SearchHitQueue, HandsTheFirstHitAtOnceThenBatchesEveryFiftyMilliseconds) {
    using namespace std::chrono_literals;
    // The queue reads its clock from this variable, so the test moves time forward without
    // sleeping.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    int wakes = 0;
    SearchHitQueue queue([&] { ++wakes; }, [&] { return now; });
    queue.OnHit({});
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(queue.Take().size(), 1U);

    now += 10ms;
    queue.OnHit({});
    queue.OnHit({});
    queue.OnRowPassed();
    EXPECT_EQ(wakes, 1);
    // The two hits are held in the queue, but Take gives out only what has been handed over, and
    // 10 ms is too soon.
    EXPECT_TRUE(queue.Take().empty());

    now += 40ms;  // 50 ms since the first hand-over: the next row hands over, hit or not
    queue.OnRowPassed();
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(queue.Take().size(), 2U);

    queue.OnHit({});
    // Flush hands over what is held without waiting for the 50 ms, which accounts for the third
    // wake.
    queue.Flush();
    EXPECT_EQ(queue.Take().size(), 1U);
    // Detaching ends the wake calls but not the queue: the last hit brings no fourth wake, and
    // Take still returns it.
    queue.Detach();
    queue.OnHit({});
    queue.Flush();
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(queue.Take().size(), 1U);
}

}  // namespace
}  // namespace velmarq::app
