// The save's walk on hand-built node trees with the recording store, through both rule sets:
// folder paths and classes, folders named as system ones, "Lost&Found", parent cycles, partial
// selection, a stop, an empty index, and a store without "Deleted Items".
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/recovery_engine.h"
#include "engine/save/save_walk.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "store/model/fake/fake_session.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/borrowed_session.h"
#include "tests/engine/save/save_walk_run.h"

namespace velmarq::engine::test {
namespace {

pst::DecodedItem FolderOfKind(const std::string& name, std::uint32_t kind) {
    pst::DecodedItem item = Folder(name);
    item.nItemKind = kind;
    return item;
}

Lines written(SaveWalkRun& run) {
    Lines out;
    DescribeSaved(run.session.store()->top(), out);
    // The store's own "Deleted Items" is there from the start.
    out.erase(std::remove(out.begin(), out.end(),
                          "folder Top of Personal Folders/Deleted Items IPF.Note"),
              out.end());
    return out;
}

struct Case {
    std::string name;
    Tree tree;
    Lines normal;
    Lines advance;
};

const Tree kNested = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {1, 0x8042, 0x8022, 3},
     {2, 0x200024, 0x8042, 4},
     {2, 0x8062, 0x8042, 5},
     {4, 0x200044, 0x8062, 6},
     {1, 0x8082, 0x8022, 7},
     {6, 0x200064, 0x8082, 8}},
    {{1, [] { return Folder(""); }},
     {2, [] { return Folder("Top of Personal Folders"); }},
     {3, [] { return Folder("Inbox"); }},
     {4, [] { return Mail("In inbox", "b"); }},
     {5, [] { return FolderOfKind("Sub", pst::ITEM_KIND_APPOINTMENT); }},
     {6, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Meeting"); }},
     {7, [] { return FolderOfKind("Contacts", pst::ITEM_KIND_CONTACT); }},
     {8, [] { return OfKind(pst::ITEM_KIND_CONTACT, "Ann"); }}},
};

const Lines kNestedSaved = {
    "folder Top of Personal Folders/Inbox IPF.Note",
    "folder Top of Personal Folders/Inbox/Sub IPF.Appointment",
    "Top of Personal Folders/Inbox/Sub: Meeting",
    "Top of Personal Folders/Inbox: In inbox",
    "folder Top of Personal Folders/Contacts IPF.Contact",
    "Top of Personal Folders/Contacts: Ann",
};

// Folders named as Outlook names its own. The store names no mail root: the root folder's only
// child is the mail root, and the folder in it keeps its own name, whatever that name is.
const Tree kSystemNamesOnly = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8102, 0x122, 2},
     {1, 0x8122, 0x8102, 3},
     {2, 0x200024, 0x8122, 4}},
    {{1, [] { return Folder("Root - Mailbox"); }},
     {2, [] { return Folder("IPM_SUBTREE"); }},
     {3, [] { return Folder("Top of Personal Folders"); }},
     {4, [] { return Mail("At the top", "b"); }}},
};

const Tree kMissingFolders = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {-1, 0x200024, 0x1f3, 3},
     {-1, 0x200044, 0, 4},
     {-1, 0x200064, 0x1f3, 5}},
    {{1, [] { return Folder("Root"); }},
     {2, [] { return Folder("Top"); }},
     {3, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Lost appointment"); }},
     {4, [] { return Mail("Orphan", "b"); }},
     {5, [] { return Mail("Lost mail", "b"); }}},
};

// Registrations under their own id, and a folder and a folder that name each other as parent.
const Tree kSelfParented = {
    {{-1, 0x8042, 0x8042, 1},
     {0, 0x200024, 0x8042, 2},
     {-1, 0x8062, 0x8082, 3},
     {2, 0x8082, 0x8062, 4},
     {3, 0x2000a4, 0x8082, 5},
     {-1, 0x200044, 0, 6}},
    {{1, [] { return Folder("Self"); }},
     {2, [] { return Mail("Under self", "b"); }},
     {3, [] { return Folder("A"); }},
     {4, [] { return Folder("B"); }},
     {5, [] { return Mail("In the cycle", "b"); }},
     {6, [] { return Mail("No parent", "b"); }}},
};

const Lines kSelfParentedSaved = {
    "folder Top of Personal Folders/Self IPF.Note",
    "Top of Personal Folders/Self: Under self",
    "folder Top of Personal Folders/A IPF.Note",
    "folder Top of Personal Folders/A/B IPF.Note",
    "Top of Personal Folders/A/B: In the cycle",
    "folder Top of Personal Folders/Lost&Found IPF.Note",
    "Top of Personal Folders/Lost&Found: No parent",
};

std::vector<Case> cases() {
    return {
        {"NestedFoldersAndClasses", kNested, kNestedSaved, kNestedSaved},
        {"SystemNamesOnly",
         kSystemNamesOnly,
         {"folder Top of Personal Folders/Top of Personal Folders IPF.Note",
          "Top of Personal Folders/Top of Personal Folders: At the top"},
         {"folder Top of Personal Folders/Top of Personal Folders IPF.Note",
          "Top of Personal Folders/Top of Personal Folders: At the top"}},
        {"MissingFolders",
         kMissingFolders,
         // The root folder maps onto the new store's root folder, whatever its name.
         {"folder Top of Personal Folders/Lost&Found IPF.Note",
          "folder Top of Personal Folders/Lost&Found/Lost&Found_1f3 IPF.Note",
          "Top of Personal Folders/Lost&Found/Lost&Found_1f3: Lost appointment",
          "Top of Personal Folders/Lost&Found/Lost&Found_1f3: Lost mail",
          "Top of Personal Folders/Lost&Found: Orphan"},
         {"folder Top of Personal Folders/Lost&Found_1f3 IPF.Note",
          "Top of Personal Folders/Lost&Found_1f3: Lost appointment",
          "Top of Personal Folders/Lost&Found_1f3: Lost mail",
          "folder Top of Personal Folders/Lost&Found IPF.Note",
          "Top of Personal Folders/Lost&Found: Orphan"}},
        // A folder under its own id is a folder like any other; the climb ends where a cycle
        // closes.
        {"SelfParentedAndCycles", kSelfParented, kSelfParentedSaved, kSelfParentedSaved},
    };
}

class SaveWalkCases : public ::testing::TestWithParam<Case> {};

TEST_P(SaveWalkCases, NormalRules) {
    SaveWalkRun run;
    EXPECT_EQ(run.save(GetParam().tree, {}).outcome, SaveOutcome::Completed);
    EXPECT_EQ(written(run), GetParam().normal) << run.session.log().text();
    EXPECT_TRUE(run.session.finalized());
    ASSERT_FALSE(run.sink.trace.empty());
    EXPECT_EQ(run.sink.trace.back(), "done");
}

TEST_P(SaveWalkCases, AdvanceRules) {
    SaveWalkRun run;
    EXPECT_EQ(
        run.save(GetParam().tree, {.advanceRules = true, .ipmSubtreeId = {}, .wastebasketId = {}})
            .outcome,
        SaveOutcome::Completed);
    EXPECT_EQ(written(run), GetParam().advance) << run.session.log().text();
}

INSTANTIATE_TEST_SUITE_P(Trees, SaveWalkCases, ::testing::ValuesIn(cases()),
                         [](const auto& param) { return param.param.name; });

// The message store names another folder as its mail root: it maps onto the top folder, whatever
// its name, so nothing is nested one level too deep.
TEST(SaveWalk, TheNamedMailRootIsTheTopFolder) {
    const Tree tree = {{{-1, 0x122, 0x122, 1},
                        {0, 0x8162, 0x122, 2},
                        {1, 0x8042, 0x8162, 3},
                        {2, 0x200024, 0x8042, 4}},
                       {{1, [] { return Folder(""); }},
                        {2, [] { return Folder("Início de Pastas Particulares"); }},
                        {3, [] { return Folder("Caixa de Entrada"); }},
                        {4, [] { return Mail("Olá", "b"); }}}};
    for (bool advance : {false, true}) {
        SaveWalkRun run;
        run.save(tree, {.advanceRules = advance, .ipmSubtreeId = 0x8162, .wastebasketId = {}});
        EXPECT_EQ(written(run), (Lines{"folder Top of Personal Folders/Caixa de Entrada IPF.Note",
                                       "Top of Personal Folders/Caixa de Entrada: Olá"}));
    }
}

PartialSelection Selection(std::initializer_list<std::pair<std::uint64_t, int>> states) {
    PartialSelection selection;
    for (const auto& [id, state] : states)
        selection.add(id, state);
    return selection;
}

TEST(SaveWalk, PartialSelectionWritesCheckedFoldersAndLostAndFound) {
    Tree tree = kNested;
    tree.nodes.push_back({-1, 0x2000c4, 0, 20});
    tree.items.push_back({20, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Found"); }});
    // Inbox partly checked for its checked Sub: it is made to hold Sub, but its own mail is not
    // saved. Contacts unchecked; "Lost&Found" checked.
    const PartialSelection selection = Selection({{0x122, kCheckPartly},
                                                  {0x8022, kCheckPartly},
                                                  {0x8042, kCheckPartly},
                                                  {0x8062, kCheckChecked},
                                                  {0x8082, kCheckUnchecked},
                                                  {5, kCheckChecked}});
    for (const unsigned workers : {0u, 2u})
        for (bool advance : {false, true}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, advance " + std::to_string(advance));
            SaveWalkRun run;
            run.workers = workers;
            run.save(tree, {.advanceRules = advance, .ipmSubtreeId = {}, .wastebasketId = {}},
                     selection);
            const Lines expected = {"folder Top of Personal Folders/Inbox IPF.Note",
                                    "folder Top of Personal Folders/Inbox/Sub IPF.Appointment",
                                    "Top of Personal Folders/Inbox/Sub: Meeting",
                                    "folder Top of Personal Folders/Lost&Found IPF.Note",
                                    "Top of Personal Folders/Lost&Found: Found"};
            EXPECT_EQ(written(run), expected);
            EXPECT_EQ(run.result.counts.written(), 2u);
            EXPECT_EQ(run.result.counts.notSelected, 2u);
            // The partly checked Inbox's mail is not even decoded.
            EXPECT_EQ(std::count(run.decoder.decoded.begin(), run.decoder.decoded.end(),
                                 pst::BlockHandle{4}),
                      0);
        }
}

TEST(SaveWalk, CheckStateLookups) {
    const PartialSelection selection =
        Selection({{0x8042, kCheckChecked}, {0x8062, kCheckUnchecked}, {5, kCheckPartly}});
    struct Row {
        std::uint64_t node, parent;
        bool stopping;
        int state, byKey;
    };
    const Row rows[] = {
        {0x8042, 0x8022, false, kCheckChecked, kCheckChecked},       // its own folder
        {0x200024, 0x8062, false, kCheckUnchecked, kCheckNoAnswer},  // its parent's folder
        {0x200044, 0x1f3, false, kCheckPartly, kCheckNoAnswer},      // neither: "Lost&Found"
        {0x8042, 0, false, kCheckPartly, kCheckNoAnswer},            // no parent id
        {0x8042, 0x8022, true, kCheckNoAnswer, kCheckNoAnswer},      // a stop was requested
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FindFolderCheckState(selection, r.stopping, r.node, r.parent), r.state)
            << std::hex << r.node;
        EXPECT_EQ(FindFolderCheckStateByKey(selection, r.stopping, r.node, r.parent), r.byKey)
            << std::hex << r.node;
    }
}

TEST(SaveWalk, StopAfterTheThirdItemLeavesAFinishedStore) {
    Tree tree = kNested;
    for (std::uint32_t i = 0; i < 5; ++i) {
        tree.nodes.push_back({2, 0x200104u + i * 0x20, 0x8042, 30 + i});
        tree.items.push_back({30 + i, [i] { return Mail("More " + std::to_string(i), "b"); }});
    }
    SaveWalkRun run;
    run.sink.stopAfterItems(run.control, 3);
    EXPECT_EQ(run.save(tree, {}).outcome, SaveOutcome::Stopped);
    EXPECT_EQ(run.result.counts.written(), 3u);
    EXPECT_TRUE(run.session.finalized());
    EXPECT_EQ(run.sink.trace.back(), "done");
}

TEST(SaveWalk, EmptyIndexHasNothingToSave) {
    SaveWalkRun run;
    EXPECT_EQ(run.save(Tree{}, {}).outcome, SaveOutcome::NothingToSave);
    EXPECT_EQ(run.sink.trace, Lines{"done"});
    EXPECT_EQ(run.session.store(), nullptr);
}

// PDF is saved as files (the file saves' tests show how); a one-mail format is no format of the
// save job, which makes nothing for it.
TEST(SaveWalk, PdfIsAFileSaveAndOneMailFormatsAreNotJobFormats) {
    EXPECT_TRUE(IsMailFileSave(SAVE_ALL_PDF));
    EXPECT_FALSE(IsMailFileSave(SAVE_ONE_PDF));
    SaveWalkRun run;
    build(kNested, run.index, run.decoder);
    SaveJob job;
    job.format = SAVE_ONE_PDF;
    job.makeSession = [&run] { return std::make_unique<BorrowedSession>(run.session); };
    const SaveJobResult result =
        RunSaveWalk(run.index, run.decoder, run.sink, run.control, job, {});
    EXPECT_EQ(result.outcome, SaveOutcome::FormatNotAvailableYet);
    EXPECT_EQ(run.session.store(), nullptr);
}

// Without "Deleted Items" embedded messages cannot wait for their parents: the parent is still
// written, in part, and so is everything after it.
TEST(SaveWalk, AStoreWithoutDeletedItemsGoesOn) {
    Tree tree = kNested;
    tree.items[3] = {
        4, [] { return MailItemBuilder().subject("In inbox").embeddedMessage("Inner").build(); }};
    SaveWalkRun run({.withDeletedItems = false});
    EXPECT_EQ(run.save(tree, {}).outcome, SaveOutcome::CompletedWithItemsNotWritten);
    EXPECT_EQ(run.result.counts.written(), 2u);  // written whole
    EXPECT_EQ(run.result.counts.writtenInPart, 1u);
    ASSERT_EQ(run.result.items.size(), 1u);
    EXPECT_EQ(run.result.items[0].subject, "In inbox");
    EXPECT_EQ(run.result.items[0].result.status, ItemSaveStatus::WrittenInPart);
}

TEST(SaveWalk, UnreadableSourceSendsNothingAndMakesNoFile) {
    RecordingSink sink;
    JobControl control;
    store::fake::FakeMailSession session;
    SaveJob job;
    job.sourcePath = "/nonexistent-velmarq-test-folder/source.pst";
    job.outputPath = "/nonexistent-velmarq-test-folder/out.pst";
    job.makeSession = [&session] { return std::make_unique<BorrowedSession>(session); };
    pst::PstScanIndex scanIndex{pst::Layout::unicode()};
    pst::PstTreeIndex treeIndex{pst::Layout::unicode()};
    EXPECT_EQ(CRecoveryEngine().RunSaveJob(sink, scanIndex, job, control).outcome,
              SaveOutcome::SourceUnreadable);
    EXPECT_EQ(CAdvanceRecoveryEngine().RunSaveJob(sink, treeIndex, job, control).outcome,
              SaveOutcome::SourceUnreadable);
    EXPECT_TRUE(sink.trace.empty());
    EXPECT_EQ(session.store(), nullptr);
}

}  // namespace
}  // namespace velmarq::engine::test
