// What one listed item changes besides its folder: the log row, the scan-list row of an item that
// is not a mail, the progress bar and the page captions; and the cost of filing, which must not
// grow with the rows or folders already there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/job_control.h"
#include "engine/core/lost_and_found.h"
#include "tests/app/filing/filer_world.h"

namespace velmarq::app::test {
namespace {

// Checks the progress, caption and log rules on small hand-built states, then files 100,000 mails
// to measure the cost. Counters set on a JobControl are read live through the pointer given to
// SetRepairJob, so a change made after that call shows in the next LoadPercent or Counts. The
// ItemFiler tests go through World, whose AddFolder also tells the filer of the folder. ListItem
// returns what the window has to change and moves counters in the state as it goes, so the result
// of one call depends on the calls before it.
TEST(NextProgressStep, TheBarStandsAtTheLoadsShareAndNeverStartsAgain) {
    struct Case {
        int count;  // items before this one
        // No value means the load's share is not known yet; the step then carries no position
        // either.
        std::optional<int> loadPercent;
        std::optional<int> position;
        // True while fewer than five items came before: a count of 4 still shows the panes, 5 does
        // not.
        bool panesShown;
    };
    const Case cases[] = {
        {0, std::nullopt, std::nullopt, true},
        {4, 3, 3, true},
        {5, 3, 3, false},
        {499, 17, 17, false},
        // Many items in a file that holds many more: the bar follows the file, not a count.
        {49'999, 62, 62, false},
        {50'000, 63, 63, false},
        {60'000, 100, 100, false},
        {7, 140, 100, false},
        {7, -3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const ProgressStep step = NextProgressStep(c.count, c.loadPercent);
        EXPECT_EQ(step.position, c.position);
        EXPECT_EQ(step.showPanes, c.panesShown);
        EXPECT_EQ(step.nextCount, c.count + 1);
    }
}

// Without a job, or while nodesToWalk is still zero, there is no value at all, which differs from
// the 0 of a load that has begun. After that it is the walked share in percent: 1,360 of 8,000
// gives 17.
TEST(RecoveryState, TheLoadsShareIsTheNodesWalkedOfTheIndexs) {
    RecoveryState state;
    EXPECT_EQ(state.LoadPercent(), std::nullopt);
    auto job = std::make_shared<engine::JobControl>();
    state.SetRepairJob(job);
    EXPECT_EQ(state.LoadPercent(), std::nullopt) << "not started";
    job->counters.nodesToWalk = 8'000;
    EXPECT_EQ(state.LoadPercent(), 0);
    job->counters.nodesWalked = 1'360;
    EXPECT_EQ(state.LoadPercent(), 17);
    job->counters.nodesWalked = 8'000;
    EXPECT_EQ(state.LoadPercent(), 100);
}

// All six counts are added and the sum has to land on the mark: 999 + 1 makes 1,000 and is due,
// while 501 has passed 500 and is not.
TEST(CaptionsDue, EveryFiveHundredItemsWhateverTheirKinds) {
    struct Case {
        KindCounts counts;
        bool due;
    };
    const Case cases[] = {
        {{499, 0, 0, 0, 0, 0}, false},  {{500, 0, 0, 0, 0, 0}, true},
        {{300, 200, 0, 0, 0, 0}, true}, {{100, 100, 100, 100, 50, 50}, true},
        {{0, 0, 0, 0, 0, 501}, false},  {{999, 0, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionsDue(c.counts), c.due);
}

TEST(CaptionsDue, ReadsTheRepairJobsCounters) {
    RecoveryState state;
    auto job = std::make_shared<engine::JobControl>();
    // 250 mails and 249 notes make 499. If the folder counted too, the sum would be 500 and the
    // first check would fail.
    job->counters.mails = 250;
    job->counters.notes = 249;
    job->counters.folders = 1;  // not an item
    state.SetRepairJob(job);
    EXPECT_FALSE(CaptionsDue(state.Counts()));
    job->counters.journals = 1;
    EXPECT_TRUE(CaptionsDue(state.Counts()));
}

TEST(ItemFiler, AListedItemIsLoggedAndANonMailGetsItsScanListRow) {
    World w;
    w.state.m_nRepairedCount = 3;  // the source file's lines come first
    engine::ItemDoneRecord mail;
    mail.kind = pst::ITEM_KIND_MAIL;
    mail.subject = "hello";
    mail.attachmentCount = 2;
    engine::ItemDoneRecord task;
    task.kind = pst::ITEM_KIND_TASK;
    task.subject = "Do";
    task.attachmentCount = 1;
    task.item = w.ItemIn(kTasksFolder);

    const ItemListed first = w.filer.ListItem(mail);
    EXPECT_FALSE(first.scanListRow);
    EXPECT_EQ(first.logText, "hello");
    // The number is the count before this item: 3 here, 4 for the task, which leaves
    // m_nRepairedCount at 5.
    EXPECT_EQ(first.logNumber, 3);
    EXPECT_EQ(first.logAttachments, 2u);
    EXPECT_EQ(first.logKind, 1u);

    const ItemListed second = w.filer.ListItem(task);
    ASSERT_TRUE(second.scanListRow);
    EXPECT_EQ(second.scanListRow->nKind, 12u);
    EXPECT_EQ(second.scanListRow->pszSubject, "Do");
    EXPECT_TRUE(second.scanListRow->pszFrom.empty() && second.scanListRow->pszTo.empty());
    // The scan-list row does not take over the record's attachment count; the log entry of the
    // same task does, and shows 1.
    EXPECT_EQ(second.scanListRow->nAttachments, 0u);
    EXPECT_EQ(second.scanListRow->item, task.item);
    EXPECT_EQ(second.logNumber, 4);
    EXPECT_EQ(second.logAttachments, 1u);
    EXPECT_EQ(w.state.m_nRepairedCount, 5);
}

TEST(ItemFiler, TheProgressFollowsTheLoadExceptForAnItemShown) {
    World w;
    auto job = std::make_shared<engine::JobControl>();
    job->counters.nodesToWalk = 2'000;
    w.state.SetRepairJob(job);
    engine::ItemDoneRecord item;
    item.kind = pst::ITEM_KIND_MAIL;
    std::optional<int> position;
    for (int i = 0; i < 500; ++i) {
        // Two of the 2,000 nodes per item, so the last pass sets 1,000 and the bar ends at 50.
        job->counters.nodesWalked = 2 * (i + 1);
        const ItemListed listed = w.filer.ListItem(item);
        ASSERT_TRUE(listed.progress);
        // A step may come without a position; the last one given is where the bar stands.
        if (listed.progress->position)
            position = listed.progress->position;
    }
    EXPECT_EQ(position, 50);
    EXPECT_EQ(w.state.m_nProgressItemCount, 500);

    w.state.m_bSingleItemMode = true;
    const ItemListed shown = w.filer.ListItem(item);
    EXPECT_FALSE(shown.progress);
    EXPECT_EQ(w.state.m_nProgressItemCount, 500);
    // The 500 items above took the numbers 0 to 499.
    EXPECT_EQ(shown.logNumber, 500);  // still logged
}

// Filing looks at a fixed number of folders and rows per item, however many folders the mailbox
// has and however many rows the folder holds already.
TEST(ItemFiler, FilingCostsTheSameForEveryRowOf100000) {
    World w;
    // Ids go up by 0x20 from 0x100002 to 0x1270E2, well below the subfolders' ids that start at
    // 0x200002, so no two folders share one.
    for (std::uint64_t i = 0; i < 5'000; ++i)
        w.AddFolder("folder", 0x10'0002 + (i << 5), 1, 0x8022);
    for (std::uint64_t i = 0; i < 1'000; ++i) {
        const std::uint64_t id = 0x20'0002 + (i << 5);
        w.AddFolder(engine::LostAndFoundSubfolderName(id), id, 1, 5);
    }
    std::uint64_t least = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t most = 0;
    // Runs one filing and widens least and most by the steps it took. Items are made outside it,
    // so that only the filer's own work is measured.
    const auto measured = [&](auto&& file) {
        const std::uint64_t before = w.filer.StepsTaken();
        file();
        const std::uint64_t steps = w.filer.StepsTaken() - before;
        least = std::min(least, steps);
        most = std::max(most, steps);
    };
    constexpr int kMails = 100'000;
    for (int i = 0; i < kMails; ++i) {
        const engine::ItemHandle item = w.ItemIn(kMailFolder);
        measured([&] { w.filer.FileMail(&w.index, Mail(item, false, std::to_string(i))); });
    }
    // Equal extremes mean that the last mail cost exactly as much as the first.
    EXPECT_EQ(least, most);
    EXPECT_LE(most, 2u);

    least = std::numeric_limits<std::uint64_t>::max();
    most = 0;
    for (std::uint64_t i = 0; i < 1'000; ++i) {
        // Counts down from the subfolder added last to the one added first, so a search through
        // the list would cost a different number of steps for each orphan.
        const auto missing = static_cast<std::uint32_t>(0x20'0002 + ((999 - i) << 5));
        const engine::ItemHandle item = w.Orphan(missing);
        measured([&] { w.filer.FileMail(&w.index, Mail(item, true)); });
    }
    EXPECT_EQ(least, most);
    EXPECT_LE(most, 2u);

    const itemsintreeview& f = w.Named("F");
    EXPECT_EQ(f.nItemCount, kMails);
    ASSERT_EQ(ChainOf(f)->size(), static_cast<std::size_t>(kMails));
    // Subjects are the loop numbers, so the two ends show that rows are appended in filing order.
    EXPECT_EQ(ChainOf(f)->front().strSubject, "0");
    EXPECT_EQ(ChainOf(f)->back().strSubject, std::to_string(kMails - 1));
    EXPECT_EQ(w.AllFiled(), static_cast<std::size_t>(kMails + 1'000));
}

}  // namespace
}  // namespace velmarq::app::test
