// The tree load on small hand-built node trees, through both rule sets: the order of the messages,
// "Lost&Found", the duplicate retry, the content predicate, and a stop in the middle.
#include <gtest/gtest.h>

#include "engine/load/tree_load.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"

namespace velmarq::engine::test {
namespace {

using pst::DecodedItem;

// One tree with the full message sequence expected under each rule set. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct Case {
    std::string name;
    Tree tree;
    std::vector<std::string> normal;
    std::vector<std::string> advance;
};

// An entry gives the position of its parent entry in this list (-1 for none), its node id, its
// parent's node id and its data block; the second list says what each block decodes to. So {3,
// 0x200044, 0x8042, 5} hangs under entry 3, the folder 0x8042, and its block 5 decodes to the
// contact Ann. Inserting an entry shifts the positions that later entries refer to.
const Tree kFoldersAndItems = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {1, 0x200024, 0x8022, 3},
     {0, 0x8042, 0x122, 4},
     {3, 0x200044, 0x8042, 5}},
    {{1, [] { return Folder("Root"); }},
     {2, [] { return Folder("Inbox"); }},
     {3, [] { return Mail("Hello", "body"); }},
     {4, [] { return Folder("Contacts"); }},
     {5, [] { return OfKind(pst::ITEM_KIND_CONTACT, "Ann"); }}},
};

// Two messages name the parent 0x8062, which has no entry, and the third names 0, so all three
// stand at the top with -1. The shared parent shows that one folder is made for both. The normal
// rules first make "Lost&Found" (103) and put "Lost&Found_8062" inside it; the Advance rules put
// "Lost&Found_8062" directly under 1 and make "Lost&Found" only when the orphan comes.
const Tree kMissingFolders = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {-1, 0x200024, 0x8062, 3},
     {-1, 0x200044, 0x8062, 4},
     {-1, 0x200064, 0, 5}},
    {{1, [] { return Folder("Root"); }},
     {2, [] { return Folder("Inbox"); }},
     {3, [] { return Mail("Lost one", "b"); }},
     {4, [] { return Mail("Lost two", "b"); }},
     {5, [] { return Mail("Orphan", "b"); }}},
};

// The item's parent node is there but does not decode as a folder.
const Tree kParentNotAFolder = {
    {{-1, 0x8082, 0x122, 9}, {0, 0x200024, 0x8082, 3}},
    {{3, [] { return Mail("Inside", "b"); }}},
};

// The first copy of a folder is damaged; the second, a sibling, is whole.
const Tree kFolderCopyRescues = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 20},
     {0, 0x8022, 0x122, 21},
     {2, 0x200024, 0x8022, 3}},
    {{1, [] { return Folder("Root"); }},
     {21, [] { return Folder("Inbox"); }},
     {3, [] { return Mail("Hello", "b"); }}},
};

// The second copy is an item: the retry does not take it, the walk lists it where it stands.
const Tree kItemCopyNotUsed = {
    {{-1, 0x122, 0x122, 1}, {0, 0x8022, 0x122, 20}, {0, 0x8022, 0x122, 22}},
    {{1, [] { return Folder("Root"); }}, {22, [] { return Mail("Copy", "b"); }}},
};

// Mail with a subject but no body stands at three ids: 0x200044 and 0x1FFFE4 are listed, while
// 0x200004 is not and the folder copy of that id (block 33) is announced. 0x1FFFE4 is 0x200004
// less 0x20, the next lower id of the same node type, so the pair pins the edge of the range. Mail
// with neither subject nor body (block 31) and the kinds NONE and OTHER (35, 36) leave no line in
// either trace.
const Tree kContent = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x200044, 0x122, 30},
     {0, 0x200064, 0x122, 31},
     {0, 0x200004, 0x122, 32},
     {0, 0x200004, 0x122, 33},
     {0, 0x1FFFE4, 0x122, 34},
     {0, 0x2000A4, 0x122, 35},
     {0, 0x2000C4, 0x122, 36}},
    {{1, [] { return Folder("Root"); }},
     {30, [] { return Mail("Only subject", std::nullopt); }},
     {31, [] { return Mail(std::nullopt, std::nullopt); }},
     {32, [] { return Mail("Subject in range", std::nullopt); }},
     {33, [] { return Folder("Rescued"); }},
     {34, [] { return Mail("Kept", std::nullopt); }},
     {35, [] { return OfKind(pst::ITEM_KIND_NONE, "Nothing"); }},
     {36, [] { return OfKind(pst::ITEM_KIND_OTHER, "Other"); }}},
};

const Tree kDistList = {
    {{-1, 0x122, 0x122, 1}, {0, 0x200024, 0x122, 40}},
    {{1, [] { return Folder("Root"); }},
     {40, [] { return OfKind(pst::ITEM_KIND_DIST_LIST, "List"); }}},
};

// The traces are compared whole, so order counts as much as content. Folders are numbered from 101
// in the order they are announced: in the first case Root is 101, Inbox 102 and Contacts 103,
// which is what "under 101" and "select 103" refer to. The numbers after "#" and "parent" are node
// ids in hex. One folder message more or less therefore shifts the numbers in every line that
// names a later folder.
const std::vector<Case>& cases() {
    // Built at the first call and kept, so the returned reference stays valid; each case holds its
    // own copy of its tree.
    static const std::vector<Case> all = {
        {"FoldersBeforeTheirItems",
         kFoldersAndItems,
         {"start", "folder Root #122 parent 122 under 0 log Root",
          "folder Inbox #8022 parent 122 under 101 log Inbox", "status Inbox", "select 102",
          "item 1 Hello", "level", "folder Contacts #8042 parent 122 under 101 log Contacts",
          "status Contacts", "select 103", "item 9 Ann", "row 9", "level", "done"},
         {"start", "folder Root #122 parent 0 under 1 log Root",
          "folder Inbox #8022 parent 122 under 101 log Inbox", "status Inbox", "select 102",
          "item 1 Hello", "level", "folder Contacts #8042 parent 122 under 101 log Contacts",
          "status Contacts", "select 103", "item 9 Ann", "row 9", "level", "done"}},
        {"MissingFoldersGoToLostAndFound",
         kMissingFolders,
         {"start", "folder Root #122 parent 122 under 0 log Root",
          "folder Inbox #8022 parent 122 under 101 log Inbox", "level", "status -",
          "folder Lost&Found #5 parent 0 under 1 log Lost&Found", "select 103",
          "folder Lost&Found_8062 #8062 parent 0 under 103", "select 103", "item 1 Lost one lf",
          "status -", "select 103", "item 1 Lost two lf", "status -", "select 103",
          "item 1 Orphan lf", "done"},
         {"start", "folder Root #122 parent 0 under 1 log Root",
          "folder Inbox #8022 parent 122 under 101 log Inbox", "status -",
          "folder Lost&Found_8062 #8062 parent 0 under 1", "item 1 Lost one lf", "status -",
          "item 1 Lost two lf", "status -", "folder Lost&Found #5 parent 0 under 1 log Lost&Found",
          "select 104", "select 104", "item 1 Orphan lf", "done"}},
        {"ParentNotAFolder",
         kParentNotAFolder,
         {"start", "folder Lost&Found #5 parent 0 under 1 log Lost&Found", "select 101",
          "folder Lost&Found_8082 #8082 parent 0 under 101", "item 1 Inside lf", "level", "done"},
         {"start", "item 1 Inside lf", "level", "done"}},
        {"DuplicateFolderCopyRescues",
         kFolderCopyRescues,
         {"start", "folder Root #122 parent 122 under 0 log Root",
          "folder Inbox #8022 parent 122 under 101 log Inbox", "status Inbox", "select 102",
          "item 1 Hello", "level", "done"},
         {"start", "folder Root #122 parent 0 under 1 log Root",
          "folder Inbox #8022 parent 122 under 101 log Inbox",
          "folder Inbox #8022 parent 122 under 101 log Inbox", "status Inbox", "select 102",
          "item 1 Hello", "level", "done"}},
        {"DuplicateItemCopyNotUsed",
         kItemCopyNotUsed,
         {"start", "folder Root #122 parent 122 under 0 log Root", "status Root", "select 101",
          "item 1 Copy", "level", "done"},
         {"start", "folder Root #122 parent 0 under 1 log Root", "status Root", "select 101",
          "item 1 Copy", "level", "done"}},
        {"ContentPredicate",
         kContent,
         {"start", "folder Root #122 parent 122 under 0 log Root", "status Root", "select 101",
          "item 1 Only subject", "folder Rescued #200004 parent 122 under 101 log Rescued",
          "status Root", "select 101", "item 1 Kept", "level", "done"},
         {"start", "folder Root #122 parent 0 under 1 log Root", "status Root", "select 101",
          "item 1 Only subject", "level", "folder Rescued #200004 parent 122 under 101 log Rescued",
          "folder Rescued #200004 parent 122 under 101 log Rescued", "status Root", "select 101",
          "item 1 Kept", "level", "done"}},
        // Both scans list distribution lists.
        {"DistributionLists",
         kDistList,
         {"start", "folder Root #122 parent 122 under 0 log Root", "status Root", "select 101",
          "item 14 List", "row 14", "level", "done"},
         {"start", "folder Root #122 parent 0 under 1 log Root", "status Root", "select 101",
          "item 14 List", "row 14", "level", "done"}},
    };
    return all;
}

// What one load reads and writes. Each load gets a new one, because the trace, the decoded blocks
// and the counters would otherwise still hold the results of the load before.
struct LoadRun {
    RecordingSink sink;
    JobControl control;
    FakeNodeDecoding decoder;
    pst::PstScanIndex index{pst::Layout::unicode()};
    // Starts as Completed, so a check of the outcome means something only after load() has stored
    // the real one.
    TreeLoadOutcome outcome = TreeLoadOutcome::Completed;
};

// Fills the index and the decoder from the tree before the load runs, since the load finds its
// nodes in the one and their contents in the other; both stay in `run` for the checks that follow.
void load(LoadRun& run, const Tree& tree, TreeLoadRules rules) {
    build(tree, run.index, run.decoder);
    run.outcome = RunTreeLoad(run.index, run.decoder, run.sink, run.control, rules);
}

class TreeLoadCases : public ::testing::TestWithParam<Case> {};

TEST_P(TreeLoadCases, NormalRules) {
    LoadRun run;
    // Empty braces give the default rules, which are those of the normal scan.
    load(run, GetParam().tree, {});
    EXPECT_EQ(run.sink.trace, GetParam().normal);
    EXPECT_EQ(run.outcome, TreeLoadOutcome::Completed);
}

TEST_P(TreeLoadCases, AdvanceRules) {
    LoadRun run;
    load(run, GetParam().tree, {.advanceRules = true});
    EXPECT_EQ(run.sink.trace, GetParam().advance);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeLoadCases, ::testing::ValuesIn(cases()),
                         [](const auto& param) { return param.param.name; });

TEST(TreeLoad, DuplicateRetryLeavesTheIndexAlone) {
    for (bool advance : {false, true}) {
        LoadRun run;
        load(run, kFolderCopyRescues, {.advanceRules = advance});
        // Entry 1 is the damaged copy of Inbox. It must still name block 20 after block 21 was
        // decoded in its place: the retry borrows the sibling's data without writing it into the
        // index.
        EXPECT_EQ(run.index.nodes()[1].dataBlock, 20u);
        // The damaged copy, then the sibling's block on its behalf, then the sibling itself.
        ASSERT_GE(run.decoder.decoded.size(), 4u);
        // Position 0 is left unchecked: it belongs to the root folder, the entry walked before the
        // damaged copy.
        EXPECT_EQ(run.decoder.decoded[1], 20u);
        EXPECT_EQ(run.decoder.decoded[2], 21u);
        // The sibling is decoded again at its own turn, although its block has already served the
        // retry. Under the Advance rules this also announces Inbox a second time (see
        // DuplicateFolderCopyRescues); under the normal rules it does not.
        EXPECT_EQ(run.decoder.decoded[3], 21u);
    }
}

TEST(TreeLoad, StopInTheMiddleStillEndsTheJob) {
    for (bool advance : {false, true}) {
        LoadRun run;
        // Must be set before the load starts, as the load runs to its end within the call below.
        // The tree holds three items, so a stop after the first leaves two unlisted.
        run.sink.stopAfterItems(run.control, 1);
        load(run, kMissingFolders, {.advanceRules = advance});
        EXPECT_EQ(run.outcome, TreeLoadOutcome::Stopped);
        ASSERT_EQ(run.sink.items.size(), 1u);
        // A stopped load owes the same closing steps as a completed one: the last message is sent,
        // both completion flags are set and the busy flag is cleared, so nothing that waits on
        // them hangs.
        EXPECT_EQ(run.sink.trace.back(), "done");
        EXPECT_TRUE(run.control.recoveredTreeReady.load());
        EXPECT_TRUE(run.control.repairComplete.load());
        EXPECT_FALSE(run.control.workerBusy.load());
        // The progress tells how far it got: not to the end.
        EXPECT_EQ(run.control.counters.nodesToWalk.load(), run.index.nodes().size());
        EXPECT_GT(run.control.counters.nodesWalked.load(), 0u);
        // Strictly less: of the five nodes at least one was walked and at least one was not.
        EXPECT_LT(run.control.counters.nodesWalked.load(), run.control.counters.nodesToWalk.load());
    }
}

// With no nodes not even "start" or "done" is sent, so a caller can learn of this case from the
// outcome alone.
TEST(TreeLoad, EmptyIndexSendsNothing) {
    LoadRun run;
    load(run, {}, {});
    EXPECT_EQ(run.outcome, TreeLoadOutcome::NothingToLoad);
    EXPECT_TRUE(run.sink.trace.empty());
}

TEST(TreeLoad, AnsiFilesUseTheAnsiFolderMessage) {
    LoadRun run;
    load(run, kFoldersAndItems, {.ansiFolderMessages = true});
    EXPECT_EQ(run.sink.trace.at(1), "folderA Root #122 parent 122 under 0 log Root");
}

TEST(TreeLoad, CountersFollowTheListedItems) {
    LoadRun run;
    load(run, kFoldersAndItems, {});
    EXPECT_EQ(run.control.counters.mails.load(), 1u);
    EXPECT_EQ(run.control.counters.contacts.load(), 1u);
    EXPECT_EQ(run.control.counters.itemsListed.load(), 2u);
    // Root, Inbox and Contacts: the root folder counts too, while folders do not count as listed
    // items.
    EXPECT_EQ(run.control.counters.folders.load(), 3u);
    EXPECT_EQ(run.sink.counterMessages, 2u);
    // A load walked to its end has gone past every node of the index.
    EXPECT_EQ(run.control.counters.nodesToWalk.load(), run.index.nodes().size());
    EXPECT_EQ(run.control.counters.nodesWalked.load(), run.index.nodes().size());
}

// A meeting request or response is the message its receiver got: in a mail folder (or in
// "Lost&Found") it is listed as mail, with its sender and sent time; in a calendar folder it
// keeps its appointment row.
TEST(TreeLoad, MeetingMessagesOutsideCalendarsAreListedAsMail) {
    constexpr std::uint64_t kSent = 130000000000000000ull;  // 2012-12-13
    const auto meeting = [](std::string messageClass, std::string subject) {
        // The strings are captured by value because the decoder calls this function later, during
        // the load, when the parameters of `meeting` are gone.
        return [messageClass, subject] {
            return MailItemBuilder()
                .kind(pst::ITEM_KIND_APPOINTMENT)
                .messageClass(messageClass)
                .subject(subject)
                .sentRepresentingName("Ana Lima")
                .submitTime(kSent)
                .build();
        };
    };
    // Covers the three places a meeting message can stand: entries 2 and 3 in a mail folder, entry
    // 5 in a calendar, and entry 6 under the parent 0x8062, which has no entry, so that it goes to
    // "Lost&Found".
    const Tree tree = {
        {{-1, 0x122, 0x122, 1},
         {0, 0x8022, 0x122, 2},
         {1, 0x200024, 0x8022, 3},
         {1, 0x200044, 0x8022, 4},
         {0, 0x8042, 0x122, 5},
         {4, 0x200064, 0x8042, 6},
         {-1, 0x200084, 0x8062, 7}},
        {{1, [] { return Folder("Root"); }},
         {2, [] { return Folder("Inbox"); }},
         {3, meeting("IPM.Schedule.Meeting.Request", "Planning")},
         {4, meeting("IPM.Schedule.Meeting.Resp.Pos", "Accepted: Planning")},
         {5,
          [] {
              pst::DecodedItem calendar = Folder("Calendar");
              // Apart from its name, this kind is all that sets the calendar folder apart from
              // Inbox.
              calendar.nItemKind = pst::ITEM_KIND_APPOINTMENT;
              return calendar;
          }},
         {6, meeting("IPM.Schedule.Meeting.Request", "In the calendar")},
         {7, meeting("IPM.Schedule.Meeting.Canceled", "Canceled: Planning")}},
    };
    for (bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance" : "normal");
        LoadRun run;
        load(run, tree, {.advanceRules = advance});
        // Three of the four meetings become mail rows; checked with ASSERT because the loop below
        // indexes the rows.
        ASSERT_EQ(run.sink.rows.size(), 3u);
        // In the order of the walk; "In the calendar" is absent because it must not arrive as a
        // mail row.
        const char* subjects[] = {"Planning", "Accepted: Planning", "Canceled: Planning"};
        for (std::size_t i = 0; i < 3; ++i) {
            const ItemRowRecord& row = run.sink.rows[i];
            EXPECT_EQ(row.nKind, pst::ITEM_KIND_MAIL);
            EXPECT_EQ(row.pszSubject, subjects[i]);
            EXPECT_EQ(row.pszFrom, "Ana Lima");
            ASSERT_TRUE(row.ftTime);
            EXPECT_FALSE(row.pszText4.empty());
        }
        // The fourth meeting shows up exactly once, as an appointment preview or as a special row;
        // the sum accepts either form but not both.
        ASSERT_EQ(run.sink.appointmentPreviews.size() + run.sink.specialRows.size(), 1u);
        // The counters follow the kind an item is listed as, not the one it decodes to: all four
        // decode as appointments, yet three count as mails.
        EXPECT_EQ(run.control.counters.mails.load(), 3u);
        EXPECT_EQ(run.control.counters.appointments.load(), 1u);
    }
}

TEST(TreeLoad, ItemHandlesResolveOnlyInTheirIndex) {
    LoadRun run;
    load(run, kFoldersAndItems, {});
    ASSERT_EQ(run.sink.items.size(), 2u);
    // The handle is resolved after the load has ended, so it depends on the index still being
    // there, not on the running job.
    const pst::NodeRecord* node = ResolveItemHandle(run.index, run.sink.items[0].item);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->nid, 0x200024u);

    pst::PstScanIndex newer{pst::Layout::unicode()};
    FakeNodeDecoding unused;
    // The same tree again, so the node ids match those of the first index; a handle that was
    // looked up by node id alone would wrongly resolve here.
    build(kFoldersAndItems, newer, unused);
    EXPECT_EQ(ResolveItemHandle(newer, run.sink.items[0].item), nullptr);
    ItemHandle wrongNode = run.sink.items[0].item;
    // 0x200044 is a real node of this index (Ann), but the rest of the handle still belongs to the
    // "Hello" message. The parts must agree, so the result is null and not one of the two nodes.
    wrongNode.nid = 0x200044;
    EXPECT_EQ(ResolveItemHandle(run.index, wrongNode), nullptr);
}

}  // namespace
}  // namespace velmarq::engine::test
