// The recovery state: its starting values, the folder list, the index slots and the reset.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <thread>

#include "app/filing/recovery_state.h"
#include "engine/core/job_control.h"
#include "pst/ndb/layout.h"

namespace velmarq::app {
namespace {

// Checks the state of a recovery session on its own, without a frame or a running engine: how
// folders are stored and found, which container and index slot a type or kind leads to, and what a
// reset changes. Folders live in one list, and other members point straight into it, so they must
// not move while the list grows and the pointers must be cleared when it is emptied. The reset
// works in a fixed order: first the flags, then the caller's callback that clears the windows, and
// last the folders. Changes belong on the GUI thread, which a debug build asserts.
TEST(AddFolderNode, CutsTheNameWhereACharacterEndsAndMapsTheType) {
    // Single-byte characters throughout, so the cut falls exactly on the limit of 245 bytes.
    const std::string ascii300(300, 'a');
    // 244 ASCII bytes, then "é" (two bytes): byte 245 is the first half of the character.
    const std::string split = std::string(244, 'b') + "\xc3\xa9" + "tail";
    // 243 ASCII bytes, then a three-byte character that would end at byte 246.
    const std::string split3 = std::string(243, 'c') + "\xe2\x82\xac";
    struct Case {
        std::string name;
        int engineType;
        std::string kept;
        int type;
    };
    // Engine types 8 to 12 become the next higher number, so 8 gives 9 and 12 gives 13. The others
    // tried here, among them 0, 13 and -1, all become 6, the type of a mail folder.
    const Case cases[] = {
        {ascii300, 7, std::string(245, 'a'), 6},
        {split, 8, std::string(244, 'b'), 9},
        {split3, 12, std::string(243, 'c'), 13},
        {"Inbox", 13, "Inbox", 6},
        {"Contacts", 9, "Contacts", 10},
        {"Journal", 10, "Journal", 11},
        {"Notes", 11, "Notes", 12},
        {"Top", 0, "Top", 6},
        {"", -1, "", 6},
        {std::string(245, 'd'), 1, std::string(245, 'd'), 6},
    };
    RecoveryState state;
    std::uint64_t id = 100;
    for (const Case& c : cases) {
        // Handle, parent handle, id and parent id all differ, 1100, 7, 100 and 33 in the first
        // case, so two swapped arguments would show below.
        itemsintreeview& folder = state.AddFolderNode(id + 1000, 7, c.name, c.engineType, id, 33);
        EXPECT_EQ(folder.name, c.kept) << c.name;
        // The length counts the bytes of the kept name, not those of the name passed in: 244 for
        // the split one.
        EXPECT_EQ(folder.nNameLength, static_cast<int>(c.kept.size())) << c.name;
        EXPECT_EQ(folder.nItemType, c.type) << c.engineType;
        EXPECT_EQ(folder.hItem, id + 1000);
        EXPECT_EQ(folder.hParentItem, 7u);
        EXPECT_EQ(folder.nFolderId, id);
        EXPECT_EQ(folder.nParentId, 33u);
        EXPECT_EQ(folder.nItemCount, 0);
        // A new folder has no container yet. EnsureContainer makes it on first use.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(folder.pItems));
        ++id;
    }
    EXPECT_EQ(state.folders().size(), std::size(cases));
}

TEST(AddFolderNode, FoldersStayWhereTheyAreAndAnIdFindsItsFirstFolder) {
    RecoveryState state;
    itemsintreeview& first = state.AddFolderNode(1, 0, "Lost&Found", 1, 5, 0);
    itemsintreeview& same = state.AddFolderNode(2, 1, "Lost&Found again", 1, 5, 0);
    // Adds 4990 more folders. A list that moved its elements while growing would leave the two
    // references above dangling, and with them pointers such as m_pCurrentFolder.
    for (std::uint64_t id = 10; id < 5000; ++id)
        state.AddFolderNode(id, 1, "f", 1, id, 5);
    EXPECT_EQ(&state.folders().front(), &first);
    EXPECT_EQ(first.name, "Lost&Found");
    // Two folders share the id 5, and the later one must not replace the first in the lookup.
    EXPECT_EQ(state.FindFolder(5), &first);
    EXPECT_NE(state.FindFolder(5), &same);
    EXPECT_EQ(state.FindFolder(4999)->hItem, 4999u);
    // No folder was given the id 6: the ids used are 5 and 10 to 4999.
    EXPECT_EQ(state.FindFolder(6), nullptr);
}

TEST(FolderContainer, TheFolderTypeChoosesTheContainer) {
    struct Case {
        int engineType;
        // The position in the variant. Position 0 is the empty state, and journal and tasks share
        // position 4.
        std::size_t alternative;
    };
    const Case cases[] = {
        {1, 1},   // mail chain
        {8, 2},   // appointments
        {9, 3},   // contacts
        {10, 4},  // journal
        {12, 4},  // tasks
        {11, 5},  // notes
    };
    RecoveryState state;
    for (const Case& c : cases) {
        itemsintreeview& folder = state.AddFolderNode(1, 0, "x", c.engineType, 1, 0);
        EXPECT_EQ(EnsureContainer(folder).index(), c.alternative) << c.engineType;
    }
    // A container once made is kept with its rows.
    itemsintreeview& mail = state.AddFolderNode(1, 0, "Inbox", 1, 2, 0);
    // The second EnsureContainer below must return this same chain. If it made a new one, the row
    // would be lost and the size would be 0.
    std::get<MailChain>(EnsureContainer(mail)).push_back({});
    EXPECT_EQ(std::get<MailChain>(EnsureContainer(mail)).size(), 1u);
}

TEST(IndexSlotFor, OnlyKindOneIsAnsi) {
    struct Case {
        int kind;
        bool advance;
        IndexSlot slot;
    };
    // The flag chooses between scan and tree, the kind between ANSI and Unicode. Unknown kinds
    // fall to Unicode, including the -1 of a new state and the 0 that a reset leaves.
    const Case cases[] = {
        {1, false, IndexSlot::ScanAnsi},     {1, true, IndexSlot::TreeAnsi},
        {2, false, IndexSlot::ScanUnicode},  {2, true, IndexSlot::TreeUnicode},
        {0, false, IndexSlot::ScanUnicode},  {0, true, IndexSlot::TreeUnicode},
        {-1, false, IndexSlot::ScanUnicode}, {7, true, IndexSlot::TreeUnicode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexSlotFor(c.kind, c.advance), c.slot) << c.kind << " " << c.advance;
}

TEST(RecoveryState, StartsWithEveryMemberSet) {
    const RecoveryState state;
    // A reset does not return to this value: it sets the kind to 0.
    EXPECT_EQ(state.m_nPstKind, -1);
    EXPECT_EQ(state.m_nSaveFormat, -1);
    EXPECT_EQ(state.m_nDialogResult, -1);
    EXPECT_EQ(state.m_nSelectedRow, -1);
    EXPECT_EQ(state.m_nActiveView, 0);
    EXPECT_EQ(state.m_nReadingPaneStyle, 50);
    EXPECT_EQ(state.m_nReadingPaneLayout, 0);
    EXPECT_EQ(state.m_nRepairedCount, 0);
    EXPECT_EQ(state.m_nProgressItemCount, 0);
    EXPECT_EQ(state.m_nAttachIconBase, -1);
    EXPECT_EQ(state.m_nPartialSaveTotal, 0);
    EXPECT_EQ(state.m_nAppLook, 32809);
    EXPECT_EQ(state.m_dateGoto, 0.0);
    EXPECT_TRUE(state.m_bEnableOpen);
    EXPECT_FALSE(state.m_bEnableSave || state.m_bEnableAdvanceScan || state.m_bEnableReadingPane ||
                 state.m_bEnableLogReport || state.m_bEnableFind);
    // Off in a new state, but switched on by ResetSessionState, so the two starting points differ
    // here.
    EXPECT_FALSE(state.m_bSkipAttachmentData);
    EXPECT_EQ(state.IndexIn(IndexSlot::ScanUnicode), nullptr);
    EXPECT_TRUE(state.folders().empty());
    // Without a repair job the counts are zero, so callers may ask at any time.
    EXPECT_EQ(state.Counts().m_nMailCount, 0u);
}

TEST(RecoveryState, ReadingPaneFollowsTheStoredMailView) {
    struct Case {
        int mailView;
        int style, layout;
    };
    // Each starts from the other layout, so "left as it is" shows.
    const Case cases[] = {{0, 50, 0}, {1, 49, 1}, {2, 49, 1}, {-1, 49, 1}, {5, 49, 1}};
    for (const Case& c : cases) {
        RecoveryState state;
        // A new state already holds style 50 and layout 0. Without this step the case of view 0
        // would pass even if the call did nothing.
        state.ApplyMailView(1);
        state.ApplyMailView(c.mailView);
        EXPECT_EQ(state.m_nReadingPaneStyle, c.style) << c.mailView;
        EXPECT_EQ(state.m_nReadingPaneLayout, c.layout) << c.mailView;
    }
}

TEST(RecoveryState, CountersAreTheRepairJobsUntilTheReset) {
    RecoveryState state;
    auto job = std::make_shared<engine::JobControl>();
    state.SetRepairJob(job);
    // The counters are set after the job was handed over, so Counts must read the job itself and
    // not a copy taken by SetRepairJob. The six values differ, so two mixed-up kinds would show.
    job->counters.mails = 4;
    job->counters.contacts = 3;
    job->counters.appointments = 2;
    job->counters.tasks = 1;
    job->counters.journals = 5;
    job->counters.notes = 6;
    const KindCounts counts = state.Counts();
    EXPECT_EQ(counts.m_nMailCount, 4u);
    EXPECT_EQ(counts.m_nContactCount, 3u);
    EXPECT_EQ(counts.m_nCalendarCount, 2u);
    EXPECT_EQ(counts.m_nTaskCount, 1u);
    EXPECT_EQ(counts.m_nJournalCount, 5u);
    EXPECT_EQ(counts.m_nNoteCount, 6u);
    // An empty callback is allowed when there are no windows to clear.
    state.ResetSessionState({});
    EXPECT_EQ(state.Counts().m_nMailCount, 0u);
    // Only the test's own pointer is left, so the reset has given up the state's share of the job.
    EXPECT_EQ(job.use_count(), 1);
}

// A state as a finished scan leaves it.
void FillAsAfterAScan(RecoveryState& state) {
    // Most values differ from those a reset sets, so a member it forgot would show.
    // m_bSkipAttachmentData keeps its starting false, because the reset turns it on.
    state.m_nPstKind = 2;
    state.m_bAdvanceScan = true;
    state.m_bRecoveredTreeReady = state.m_bSaveJobRunning = state.m_bEnableLogReport = true;
    state.m_bWorkerBusy = state.m_bCloseRequested = state.m_bEnableSave = true;
    state.m_bEnableFind = state.m_bEnableReadingPane = state.m_bTaskJournalPreviewOpen = true;
    state.m_bSingleItemMode = state.m_bNavPaneLocked = state.m_bUnicode4kPages = true;
    state.m_bEnableOpen = state.m_bEnableAdvanceScan = true;
    state.m_nSaveFormat = 6;
    state.m_nSelectedRow = 3;
    state.m_nRepairedCount = 40;
    state.m_nProgressItemCount = 41;
    state.m_nActiveView = 2;
    state.m_strTempProfile = "profile";
    state.m_strSourcePath = "/data/mail.pst";
    // One layout serves both indexes, since the tests look only at whether a slot is filled and
    // whether its index is freed, never at the contents.
    const pst::Layout* layout = pst::Layout::forKind(pst::PST_KIND_UNICODE, false);
    state.m_scanIndexUnicode = std::make_shared<pst::PstScanIndex>(*layout);
    state.m_treeIndexAnsi = std::make_shared<pst::PstTreeIndex>(*layout);
    itemsintreeview& inbox = state.AddFolderNode(11, 1, "Inbox", 1, 0x122, 0x21);
    MailItemSummary row;
    row.strSubject = "subject";
    // One row, so that the reset has a filled container to free and a view has something to read
    // while it is cleared.
    std::get<MailChain>(EnsureContainer(inbox)).push_back(row);
    itemsintreeview& lost = state.AddFolderNode(12, 1, "Lost&Found", 1, 5, 0);
    // Plain pointers into the folder list, which own nothing and would dangle if the reset freed
    // the folders without clearing them.
    state.m_pCurrentFolder = state.m_pFirstInboxFolder = &inbox;
    state.m_pLostFoundFolder = &lost;
    state.m_arrLostFoundFolders = {&lost};
    for (auto* list :
         {&state.m_arrCalendarFolders, &state.m_arrContactFolders, &state.m_arrTaskFolders,
          &state.m_arrNoteFolders, &state.m_arrJournalFolders})
        list->push_back({13, "x"});
    state.SetRepairJob(std::make_shared<engine::JobControl>());
}

TEST(ResetSessionState, LeavesTheValuesOfANewSession) {
    RecoveryState state;
    FillAsAfterAScan(state);
    // An empty slot alone would not prove that the index is gone, as a copy could still hold it.
    // The weak pointer expires only with the last owner.
    std::weak_ptr<pst::PstScanIndex> index = state.m_scanIndexUnicode;
    state.ResetSessionState({});

    EXPECT_EQ(state.m_nPstKind, 0);
    EXPECT_EQ(state.m_nSaveFormat, -1);
    EXPECT_EQ(state.m_nSelectedRow, -1);
    EXPECT_EQ(state.m_nRepairedCount, 0);
    EXPECT_EQ(state.m_nProgressItemCount, 0);
    EXPECT_TRUE(state.m_bSkipAttachmentData);
    EXPECT_FALSE(state.m_bRecoveredTreeReady || state.m_bSaveJobRunning ||
                 state.m_bEnableLogReport || state.m_bWorkerBusy || state.m_bCloseRequested ||
                 state.m_bEnableSave || state.m_bEnableFind || state.m_bEnableReadingPane ||
                 state.m_bTaskJournalPreviewOpen || state.m_bSingleItemMode ||
                 state.m_bNavPaneLocked || state.m_bUnicode4kPages);
    // What the reset leaves alone.
    EXPECT_TRUE(state.m_bEnableOpen);
    EXPECT_TRUE(state.m_bEnableAdvanceScan);
    EXPECT_TRUE(state.m_bAdvanceScan);
    EXPECT_EQ(state.m_nActiveView, 2);
    EXPECT_EQ(state.m_strSourcePath, "/data/mail.pst");

    EXPECT_TRUE(state.m_strTempProfile.empty());
    EXPECT_TRUE(index.expired());
    for (IndexSlot slot :
         {IndexSlot::ScanAnsi, IndexSlot::TreeAnsi, IndexSlot::ScanUnicode, IndexSlot::TreeUnicode})
        EXPECT_EQ(state.IndexIn(slot), nullptr);
    EXPECT_TRUE(state.folders().empty());
    // The lookup by id must be emptied along with the list, or it would return the freed Inbox.
    EXPECT_EQ(state.FindFolder(0x122), nullptr);
    EXPECT_EQ(state.m_pCurrentFolder, nullptr);
    EXPECT_EQ(state.m_pFirstInboxFolder, nullptr);
    EXPECT_EQ(state.m_pLostFoundFolder, nullptr);
    EXPECT_TRUE(state.m_arrLostFoundFolders.empty());
    EXPECT_TRUE(state.m_arrCalendarFolders.empty() && state.m_arrContactFolders.empty() &&
                state.m_arrTaskFolders.empty() && state.m_arrNoteFolders.empty() &&
                state.m_arrJournalFolders.empty());
}

TEST(ResetSessionState, RightAfterConstructionFreesNothingAndSetsTheKind) {
    RecoveryState state;
    int cleared = 0;
    state.ResetSessionState([&] { ++cleared; });
    // The callback runs exactly once, even when there is nothing to free.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(state.m_nPstKind, 0);
    EXPECT_EQ(state.m_nSaveFormat, -1);
    EXPECT_TRUE(state.m_bSkipAttachmentData);
}

TEST(ResetSessionState, TheWindowsAreClearedWhileTheFoldersStillExist) {
    RecoveryState state;
    FillAsAfterAScan(state);
    // A view that reads the rows it showed while it is being cleared, as a tree's clear() does
    // through its selection signals; freed rows would show under AddressSanitizer.
    const MailItemSummary* shownRow = &std::get<MailChain>(state.m_pCurrentFolder->pItems).front();
    const itemsintreeview* shownFolder = state.m_pCurrentFolder;
    std::string seen;
    // The text is copied inside the callback, while the row and folder still exist. The checks
    // after the reset use only this copy and not the two pointers, which are dangling by then.
    state.ResetSessionState([&] {
        seen = shownFolder->name + "/" + shownRow->strSubject;
        // The flags are already those of the new session.
        EXPECT_FALSE(state.m_bEnableSave);
        EXPECT_EQ(state.m_nSaveFormat, -1);
    });
    EXPECT_EQ(seen, "Inbox/subject");
    // Empty only after the reset has returned, which places the freeing after the callback.
    EXPECT_TRUE(state.folders().empty());
}

TEST(RecoveryState, AChangeFromAnotherThreadIsAFailedAssertion) {
    // In this style the child process runs the test binary again from the start instead of going
    // on from a plain fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RecoveryState state;
    const auto fromAWorker = [&state] {
        std::thread worker([&state] { state.AddFolderNode(1, 0, "Inbox", 1, 0x122, 0); });
        worker.join();
    };
    // Expects death only in debug builds. With NDEBUG the statement simply runs, and the joined
    // worker adds its folder to a state that is then discarded.
    EXPECT_DEBUG_DEATH(fromAWorker(), "outside the GUI thread");
}

TEST(RecoveryState, PreviewWindowsAreForgottenWhenTheyClose) {
    RecoveryState state;
    auto pane = std::make_unique<QWidget>();
    state.m_hReadingPane = pane.get();
    EXPECT_EQ(state.m_hReadingPane, pane.get());
    // Destroying the widget is enough to clear the state's pointer. The state does not own the
    // window and needs no call to forget it.
    pane.reset();
    EXPECT_TRUE(state.m_hReadingPane.isNull());
}

}  // namespace
}  // namespace velmarq::app
