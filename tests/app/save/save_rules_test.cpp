// The save's pure rules: the output path, the destination field, the size question, the progress
// bar's total and steps, the partial save's count and the check states handed to the job.
#include <gtest/gtest.h>

#include "app/save/partial_save.h"
#include "app/save/save_rules.h"
#include "engine/core/lost_and_found.h"

namespace velmarq::app {
namespace {

// Checks the save's decision functions directly, with literal inputs and no frame, dialog or
// running job. The first tests run tables of cases through one function and print the failing
// case's input. The partial save tests build a FolderWorld instead, in which a folder and its
// check state are separate records joined by the tree item. The counting test adds folders step by
// step and checks a running total, so the order of its steps matters. The snapshot test copies the
// states into a selection, then changes the source to show that the copy stands alone.
TEST(SaveRules, OutputPathJoinsWithOneSlash) {
    const struct {
        const char* folder;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/save", "outlook", "/save/outlook Repaired.pst"},
        {"/save/", "outlook", "/save/outlook Repaired.pst"},
        {"/", "outlook", "/outlook Repaired.pst"},
        {"/save", "archive.2019", "/save/archive.2019 Repaired.pst"},
        {"/my mail/Pâte à crêpes", "boîte", "/my mail/Pâte à crêpes/boîte Repaired.pst"},
    };
    // The base name archive.2019 must come out whole: the suffix and .pst are appended, and the
    // part after the dot is not replaced as if it were an extension.
    for (const auto& c : cases)
        EXPECT_EQ(SaveOutputPath(c.folder, c.base, "Repaired").string(), c.expected) << c.folder;
}

// The trailing slash stays in the text, so a file in the root gives "/" and can be told from a
// bare file name, which gives an empty text.
TEST(SaveRules, DestinationFieldShowsTheFolderPartWithTheRoot) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/save/outlook Repaired.pst", "/save/"},
        {"/outlook Repaired.pst", "/"},
        {"outlook Repaired.pst", ""},
        {"", ""},
        {"/a b/ü/x.pst", "/a b/ü/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DestinationFolderText(c.path), c.expected) << c.path;
    // The field's text gives back the same path.
    EXPECT_EQ(SaveOutputPath(DestinationFolderText("/outlook Repaired.pst"), "outlook", "Repaired"),
              "/outlook Repaired.pst");
}

TEST(SaveRules, SizeQuestionOnlyForAnAnsiPstOfAtLeastOnePointNineGigabytes) {
    // 1.9 times 2^30 is 2,040,109,465.6 bytes, so kBelow is the last whole size under the limit
    // and kAt the first one over it.
    constexpr std::uint64_t kBelow = 2'040'109'465;
    constexpr std::uint64_t kAt = 2'040'109'466;
    // A missing size matters only where the limit applies: for a non-Unicode PST it gives
    // EndSilently, while Unicode output and the MSG format give None with or without a size.
    const struct {
        int format;
        bool unicode;
        std::optional<std::uint64_t> size;
        OversizeCheck expected;
    } cases[] = {
        {engine::SAVE_ALL_PST, true, 5'000'000'000, OversizeCheck::None},
        {engine::SAVE_ALL_PST, true, std::nullopt, OversizeCheck::None},
        {engine::SAVE_ALL_MSG, false, 5'000'000'000, OversizeCheck::None},
        {engine::SAVE_ALL_MSG, false, std::nullopt, OversizeCheck::None},
        {engine::SAVE_ALL_PST, false, kBelow, OversizeCheck::None},
        {engine::SAVE_ALL_PST, false, kAt, OversizeCheck::Ask},
        {engine::SAVE_ALL_PST, false, 1u << 20, OversizeCheck::None},
        {engine::SAVE_ALL_PST, false, std::nullopt, OversizeCheck::EndSilently},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OversizeCheckFor(c.format, c.unicode, c.size), c.expected)
            << c.format << " " << c.unicode << " " << c.size.value_or(0);
}

// Plays a whole save: asks once per message, with the count of messages already done (0 to
// messages - 1), and returns how many of those calls moved the bar.
int StepsFor(int messages, int total) {
    int steps = 0;
    for (int counted = 0; counted < messages; ++counted)
        steps += SaveProgressSteps(counted, total) ? 1 : 0;
    return steps;
}

// With a total of 100 the bar moves 95 times, even if 200 messages arrive, and with 6 it moves
// once. A total of 5 or an unknown total of 0 never moves it.
TEST(SaveRules, ProgressStopsFiveStepsShort) {
    const struct {
        int messages;
        int total;
        int steps;
    } cases[] = {{100, 100, 95}, {5, 5, 0}, {10, 0, 0}, {200, 100, 95}, {6, 6, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(StepsFor(c.messages, c.total), c.steps) << c.messages << "/" << c.total;
}

TEST(SaveRules, OnlyASaveThatRanToItsEndUnchecksTheFolders) {
    using engine::SaveOutcome;
    // An empty outcome means that no result exists, and it keeps the checks just as a failure
    // does. Items that could not be written do not count as an unfinished save.
    const std::pair<std::optional<SaveOutcome>, bool> cases[] = {
        {SaveOutcome::Completed, true},
        {SaveOutcome::CompletedWithItemsNotWritten, true},
        {SaveOutcome::Stopped, false},
        {SaveOutcome::Failed, false},
        {SaveOutcome::SourceUnreadable, false},
        {SaveOutcome::NothingToSave, false},
        {SaveOutcome::FormatNotAvailableYet, false},
        {std::nullopt, false},
    };
    // An empty outcome is printed as -1, since it has no value to cast.
    for (const auto& [outcome, clears] : cases)
        EXPECT_EQ(SaveClearsFolderChecks(outcome), clears)
            << (outcome ? static_cast<int>(*outcome) : -1);
}

TEST(SaveRules, ProgressTotalFromThePartialCountOrTheKinds) {
    KindCounts counts;
    counts.m_nMailCount = 7;
    counts.m_nCalendarCount = 2;
    counts.m_nNoteCount = 1;
    // The kinds add up to 7 + 2 + 1 = 10 and the partial count of 99 is ignored. With the flag set
    // it is the reverse: the partial count is used even when it is 0.
    EXPECT_EQ(SaveProgressTotal(false, 99, counts), 10);
    EXPECT_EQ(SaveProgressTotal(true, 4, counts), 4);
    EXPECT_EQ(SaveProgressTotal(true, 0, counts), 0);
    EXPECT_EQ(SaveProgressTotal(false, 0, KindCounts{}), 0);
}

// A folder list as the filer leaves it, with the tree items' states.
struct FolderWorld {
    // Appending to a deque leaves references to its elements valid, so a folder returned by add
    // can still be used after further adds.
    std::deque<itemsintreeview> folders;
    // Keyed by tree item, not by folder id, so two folders with the same id can hold different
    // states.
    FolderCheckStates states;

    itemsintreeview& add(engine::TreeItem item, std::uint64_t id, int type, int state) {
        itemsintreeview& folder = folders.emplace_back();
        folder.hItem = item;
        folder.nFolderId = id;
        folder.nItemType = type;
        states[item] = state;
        return folder;
    }
    // Sets the chain and the count together so that they agree; mails must not be negative,
    // because it is cast to an unsigned size.
    void fillMail(itemsintreeview& folder, int mails) {
        MailChain chain(static_cast<std::size_t>(mails));
        folder.pItems = std::move(chain);
        folder.nItemCount = mails;
    }
};

TEST(PartialSave, CountsTheItemsOfCheckedFoldersAndOneForEachPartlyCheckedFolder) {
    FolderWorld world;
    world.add(1, 100, kMailFolderType, kPartlyChecked);  // a parent without items of its own
    world.fillMail(world.add(2, 101, kMailFolderType, kChecked), 10);
    // 1 for the partly checked parent plus 10 mails.
    EXPECT_EQ(CountPartialSaveItems(world.folders, world.states), 11);

    itemsintreeview& calendar = world.add(3, 102, kCalendarFolderType, kChecked);
    calendar.pItems = CalendarItems(5);
    // 11 + 5 calendar items; nItemCount is not set for this folder, only its pItems.
    EXPECT_EQ(CountPartialSaveItems(world.folders, world.states), 16);

    world.fillMail(world.add(4, 103, kMailFolderType, kUnchecked), 8);
    itemsintreeview& notes = world.add(5, 104, kNotesFolderType, kUnchecked);
    notes.pItems = NoteTexts(3);
    // Still 16: the 8 mails and 3 notes lie in unchecked folders.
    EXPECT_EQ(CountPartialSaveItems(world.folders, world.states), 16);

    // The items lying directly in a partly checked folder are not saved: only the folder counts.
    world.fillMail(world.add(6, 105, kMailFolderType, kPartlyChecked), 4);
    // 16 + 1, not 16 + 4.
    EXPECT_EQ(CountPartialSaveItems(world.folders, world.states), 17);

    // A checked folder with nothing filed adds nothing.
    world.add(7, 106, kContactsFolderType, kChecked);
    EXPECT_EQ(CountPartialSaveItems(world.folders, world.states), 17);
}

TEST(PartialSave, SnapshotKeepsEachIdsFirstFolderAndLostAndFound) {
    FolderWorld world;
    world.add(1, 100, kMailFolderType, kChecked);
    world.add(2, 101, kMailFolderType, kUnchecked);
    world.add(3, 100, kMailFolderType, kUnchecked);  // the same id again: the first wins
    world.add(4, engine::kLostAndFoundNodeId, kMailFolderType, kPartlyChecked);
    // Added without add(), so its tree item 99 has no entry in the states; its id 102 is then
    // expected to read as unchecked.
    itemsintreeview& unknown = world.folders.emplace_back();  // a folder the tree does not know
    unknown.hItem = 99;
    unknown.nFolderId = 102;

    const engine::PartialSelection selection =
        PartialSelectionSnapshot(world.folders, world.states);
    EXPECT_EQ(selection.stateOf(100), kChecked);
    EXPECT_EQ(selection.stateOf(101), kUnchecked);
    EXPECT_EQ(selection.stateOf(engine::kLostAndFoundNodeId), kPartlyChecked);
    EXPECT_EQ(selection.stateOf(102), kUnchecked);
    // No folder in the list carries id 103, unlike 102, whose folder is there but has no state.
    EXPECT_FALSE(selection.stateOf(103));

    // The job's queries answer from the copy: an item of no known folder follows Lost&Found.
    EXPECT_EQ(engine::FindFolderCheckState(selection, false, 7777, 0), kPartlyChecked);
    EXPECT_EQ(engine::FindFolderCheckState(selection, false, 7777, 8888), kPartlyChecked);
    // Here the last id, 101, is a known folder, so its own state is used and not that of
    // Lost&Found.
    EXPECT_EQ(engine::FindFolderCheckState(selection, false, 7777, 101), kUnchecked);
    // Later clicks in the tree do not reach the copy.
    world.states[1] = kUnchecked;
    // Tree item 1 is the first folder with id 100, so a lookup in the live states would now give
    // kUnchecked.
    EXPECT_EQ(selection.stateOf(100), kChecked);

    EXPECT_TRUE(PartialSelectionSnapshot({}, {}).empty());
}

}  // namespace
}  // namespace velmarq::app
