// A save into the ANSI layout keeps 8-bit text only: what the file's code page lacks is replaced,
// and every item and folder so changed is reported written in part, with the save's outcome
// saying items were not written whole. The same mailbox saved as Unicode is complete.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/save/save_walk.h"
#include "engine/write/item_write.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/store_items.h"
#include "tests/engine/save/tree_save_run.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

const std::string kJapaneseFolder = "\xE5\x8F\x97\xE4\xBF\xA1\xE3\x83\x88\xE3\x83\xAC\xE3\x82\xA4";
const std::string kChineseSubject = "\xE4\xBC\x9A\xE8\xAE\xAE\xE7\xBA\xAA\xE8\xA6\x81";
const std::string kWesternFolder = "Caf\xC3\xA9";  // within code page 1252
const std::string kWesternSubject = "R\xC3\xA9sum\xC3\xA9";

// A Japanese-named folder holding a mail with a Chinese subject and a plain one, beside a folder
// whose accented name and mail the code page holds.
Tree Mailbox() {
    return {{{-1, 0x122, 0x122, 1},
             {0, 0x8022, 0x122, 2},
             {1, 0x8042, 0x8022, 3},
             {2, 0x200024, 0x8042, 4},
             {2, 0x200044, 0x8042, 5},
             {1, 0x8062, 0x8022, 6},
             {5, 0x200064, 0x8062, 7}},
            {{1, [] { return Folder(""); }},
             {2, [] { return Folder("Top of Personal Folders"); }},
             {3, [] { return Folder(kJapaneseFolder); }},
             {4, [] { return Mail(kChineseSubject, "body"); }},
             {5, [] { return Mail("Plain", "body"); }},
             {6, [] { return Folder(kWesternFolder); }},
             {7, [] { return Mail(kWesternSubject, "body"); }}}};
}

// A Japanese-named folder, holding a plain mail or nothing: its name is the only text the code
// page lacks.
Tree JapaneseFolder(bool withMail) {
    Tree tree{{{-1, 0x122, 0x122, 1}, {0, 0x8022, 0x122, 2}, {1, 0x8042, 0x8022, 3}},
              {{1, [] { return Folder(""); }},
               {2, [] { return Folder("Top of Personal Folders"); }},
               {3, [] { return Folder(kJapaneseFolder); }}}};
    if (withMail) {
        tree.nodes.push_back({2, 0x200024, 0x8042, 4});
        tree.items.push_back({4, [] { return Mail("Plain", "body"); }});
    }
    return tree;
}

struct Saved : TreeSaveRun {
    std::filesystem::path file;
};

void SaveInto(Saved& saved, const velmarq::test::TempDir& dir, bool unicodeOutput) {
    SaveJob job;
    job.outputPath = dir.path() / "out.pst";
    job.unicodeOutput = unicodeOutput;
    saved.file = saved.run(Mailbox(), job).pstPath;
}

const ItemDoneRecord* DoneWith(const RecordingSink& sink, const std::string& subject) {
    const auto it = std::find_if(sink.items.begin(), sink.items.end(),
                                 [&](const auto& item) { return item.subject == subject; });
    return it == sink.items.end() ? nullptr : &*it;
}

TEST(SaveAnsiText, ReplacedTextIsReportedForTheItemAndTheFolder) {
    velmarq::test::TempDir dir;
    Saved saved;
    SaveInto(saved, dir, false);
    const SaveJobResult& result = saved.result;

    EXPECT_EQ(result.outcome, SaveOutcome::CompletedWithItemsNotWritten);
    EXPECT_EQ(result.counts.textReplaced, 2u);
    EXPECT_EQ(result.counts.writtenInPart, 1u);
    EXPECT_EQ(result.counts.notWritten, 0u);
    EXPECT_EQ(result.counts.written(), 2u);

    const std::vector<std::string> reason = {std::string(kTextReplaced)};
    ASSERT_EQ(result.items.size(), 2u);
    const auto report = [&](bool folder) {
        return std::find_if(result.items.begin(), result.items.end(),
                            [&](const SaveItemReport& r) { return r.folder == folder; });
    };
    ASSERT_NE(report(true), result.items.end());
    EXPECT_EQ(report(true)->subject, kJapaneseFolder);
    EXPECT_EQ(report(true)->result.status, ItemSaveStatus::WrittenInPart);
    EXPECT_EQ(report(true)->result.leftOut, reason);
    ASSERT_NE(report(false), result.items.end());
    EXPECT_EQ(report(false)->subject, kChineseSubject);
    EXPECT_EQ(report(false)->result.status, ItemSaveStatus::WrittenInPart);
    EXPECT_EQ(report(false)->result.leftOut, reason);

    // The window hears it with the item.
    const ItemDoneRecord* chinese = DoneWith(saved.sink, kChineseSubject);
    ASSERT_NE(chinese, nullptr);
    ASSERT_TRUE(chinese->save);
    EXPECT_EQ(chinese->save->status, ItemSaveStatus::WrittenInPart);
    EXPECT_EQ(chinese->save->leftOut, reason);
    for (const std::string& subject : {std::string("Plain"), kWesternSubject}) {
        const ItemDoneRecord* kept = DoneWith(saved.sink, subject);
        ASSERT_NE(kept, nullptr) << subject;
        ASSERT_TRUE(kept->save) << subject;
        EXPECT_EQ(kept->save->status, ItemSaveStatus::Written) << subject;
    }

    // The file holds what the report says: the replaced text as "?", the rest as it was.
    ScannedPst read(saved.file, pst::Layout::ansi(), false);
    ASSERT_EQ(read.scan(), platform::ScanOutcome::Ok);
    const StoreReading reading = ReadStore(read);
    std::vector<std::string> seen;
    for (const SeenItem& item : reading.items)
        seen.push_back(item.folder + ": " + item.subject);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"?????: ????", "?????: Plain",
                                              "Caf\xC3\xA9: " + kWesternSubject}));
}

// A folder's name is a change of its own: with no item's text replaced, the save is still not a
// whole one, whether the folder holds mail or nothing, by either scan's rules, and whether the
// folder was placed in the tree or made on the way by the path of what lies below it (its parent
// lost). The top folder's own name is not written (the new store's top keeps its own), so it
// changes nothing.
TEST(SaveAnsiText, AReplacedFolderNameAloneIsNotACompleteSave) {
    struct Case {
        const char* what;
        Tree tree;
        std::uint64_t replaced;
    };
    const std::vector<Case> cases = {
        {"a folder of mail", JapaneseFolder(true), 1},
        {"an empty folder", JapaneseFolder(false), 1},
        {"a folder of mail whose parent is lost",
         {{{-1, 0x122, 0x122, 1},
           {0, 0x8022, 0x122, 2},
           {-1, 0x8042, 0x8062, 3},
           {2, 0x200024, 0x8042, 4}},
          {{1, [] { return Folder(""); }},
           {2, [] { return Folder("Top of Personal Folders"); }},
           {3, [] { return Folder(kJapaneseFolder); }},
           {4, [] { return Mail("Plain", "body"); }}}},
         1},
        {"a top folder of its own name",
         {{{-1, 0x122, 0x122, 1}, {0, 0x8022, 0x122, 2}, {1, 0x200024, 0x8022, 4}},
          {{1, [] { return Folder(""); }},
           {2, [] { return Folder(kJapaneseFolder); }},
           {4, [] { return Mail("Plain", "body"); }}}},
         0},
    };
    for (const Case& c : cases)
        for (const bool advance : {false, true})
            for (const unsigned workers : {0u, 4u}) {
                SCOPED_TRACE(std::string(c.what) + (advance ? ", advance rules" : "") +
                             (workers ? ", workers" : ""));
                velmarq::test::TempDir dir;
                TreeSaveRun saved;
                saved.workers = workers;
                SaveJob job;
                job.outputPath = dir.path() / "out.pst";
                job.unicodeOutput = false;
                SaveWalkRules rules;
                rules.advanceRules = advance;
                const SaveJobResult& result = saved.run(c.tree, job, rules);
                EXPECT_EQ(result.outcome, c.replaced ? SaveOutcome::CompletedWithItemsNotWritten
                                                     : SaveOutcome::Completed);
                EXPECT_EQ(result.counts.textReplaced, c.replaced);
                EXPECT_EQ(result.counts.writtenInPart, 0u);
                EXPECT_EQ(result.counts.notWritten, 0u);
                ASSERT_EQ(result.items.size(), c.replaced);
                if (c.replaced) {
                    EXPECT_TRUE(result.items[0].folder);
                    EXPECT_EQ(result.items[0].subject, kJapaneseFolder);
                }
            }
}

// The same through a real file: a Unicode mailbox whose only text outside the code page is a
// folder's name, scanned by each scan and saved into the ANSI layout.
TEST(SaveAnsiText, AReplacedFolderNameOfARealFileIsNotACompleteSave) {
    velmarq::test::TempDir dir;
    TreeSaveRun unicode;
    SaveJob whole;
    whole.outputPath = dir.path() / "unicode.pst";
    const std::filesystem::path source = unicode.run(JapaneseFolder(true), whole).pstPath;
    ASSERT_EQ(unicode.result.outcome, SaveOutcome::Completed);
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance scan" : "normal scan");
        ScannedPst scanned(source, pst::Layout::unicode(), advance);
        ASSERT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
        const SaveJobResult result =
            scanned.saveWhole(dir.path() / (advance ? "advance.pst" : "normal.pst"), false);
        EXPECT_EQ(result.outcome, SaveOutcome::CompletedWithItemsNotWritten);
        EXPECT_EQ(result.counts.textReplaced, 1u);
        EXPECT_EQ(result.counts.writtenInPart, 0u);
        EXPECT_EQ(result.counts.notWritten, 0u);
    }
}

TEST(SaveAnsiText, TheSameMailboxSavedAsUnicodeIsComplete) {
    velmarq::test::TempDir dir;
    Saved saved;
    SaveInto(saved, dir, true);
    EXPECT_EQ(saved.result.outcome, SaveOutcome::Completed);
    EXPECT_EQ(saved.result.counts.textReplaced, 0u);
    EXPECT_EQ(saved.result.counts.writtenInPart, 0u);
    EXPECT_TRUE(saved.result.items.empty());
}

}  // namespace
}  // namespace velmarq::engine::test
