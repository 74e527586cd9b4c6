// The save job writing mail as files, on hand-built node trees: one file per mail in folders that
// mirror the mailbox under the dated folder, only mail saved, unique names, embedded messages
// kept, a partial selection and a stop, and failures that stay the failures of their mail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "engine/save/save_walk.h"
#include "pst/index/scan_index.h"
#include "tests/engine/core/fake_node_decoding.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/files/fake_pdf_document.h"
#include "tests/engine/load/hand_built_tree.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/files_run.h"
#include "tests/support/failing_sink.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const Tree kNested = {
    {{-1, 0x122, 0x122, 1},
     {0, 0x8022, 0x122, 2},
     {1, 0x8042, 0x8022, 3},
     {2, 0x200024, 0x8042, 4},
     {2, 0x8062, 0x8042, 5},
     {4, 0x200044, 0x8062, 6},
     {1, 0x8082, 0x8022, 7},
     {6, 0x200064, 0x8082, 8},
     {2, 0x200084, 0x8042, 9},
     {-1, 0x2000a4, 0x1f3, 10},
     {-1, 0x2000c4, 0, 11}},
    {{1, [] { return Folder(""); }},
     {2, [] { return Folder("Top of Personal Folders"); }},
     {3, [] { return Folder("Inbox"); }},
     {4, [] { return Mail("Hello: you/me", "b"); }},
     {5, [] { return Folder("Sub"); }},
     {6, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Meeting"); }},
     {7, [] { return Folder("Contacts"); }},
     {8, [] { return OfKind(pst::ITEM_KIND_CONTACT, "Ann"); }},
     {9, [] { return Mail("Hello: you/me", "again"); }},
     {10, [] { return Mail("Lost mail", "b"); }},
     {11, [] { return Mail(std::nullopt, "b"); }}},
};

std::string withFormat(const std::string& line, const std::string& extension) {
    if (line.ends_with("/"))
        return line;
    const std::size_t dot = line.rfind(".msg");
    return line.substr(0, dot) + extension;
}

// The tree mirrored under the dated folder (the unnamed root stands for the mailbox itself), only
// its mails saved, the second mail of a subject under the next free name; no folder made that
// holds no file and leads to none ("Contacts", "Inbox/Sub"); the Advance rules put a mail of an
// unknown folder into "Lost&Found_<id>" directly, and name a mail without subject " Unknown".
TEST(SaveFiles, TheTreeIsMirroredAndOnlyMailIsSaved) {
    const std::string d = std::string(kDated) + "/";
    const Lines both = {
        d,
        d + "Lost&Found/",
        d + "Top of Personal Folders/",
        d + "Top of Personal Folders/Inbox/",
        d + "Top of Personal Folders/Inbox/Hello youme.msg",
        d + "Top of Personal Folders/Inbox/Hello youme0.msg",
    };
    const Lines normalOnly = {d + "Lost&Found/Lost&Found_1f3/",
                              d + "Lost&Found/Lost&Found_1f3/Lost mail.msg",
                              d + "Lost&Found/Unknown.msg"};
    const Lines advanceOnly = {d + "Lost&Found/ Unknown.msg", d + "Lost&Found_1f3/",
                               d + "Lost&Found_1f3/Lost mail.msg"};
    struct Format {
        SaveFormat format;
        std::string extension, second;
    };
    for (const Format& f :
         {Format{SAVE_ALL_MSG, ".msg", "0.msg"}, Format{SAVE_ALL_EML, ".eml", "0.eml"},
          Format{SAVE_ALL_RTF, ".rtf", "0.rtf"}, Format{SAVE_ALL_HTML, ".html", ".0.html"}}) {
        for (bool advance : {false, true}) {
            SCOPED_TRACE(f.extension + (advance ? " advance" : " normal"));
            FilesRun run(f.format);
            const SaveJobResult& result = run.run(
                kNested, {.advanceRules = advance, .ipmSubtreeId = {}, .wastebasketId = {}});
            EXPECT_EQ(result.outcome, SaveOutcome::Completed);
            EXPECT_EQ(result.repairedFolder, run.dated());
            Lines expected;
            Lines lines = both;
            for (const std::string& line : advance ? advanceOnly : normalOnly)
                lines.push_back(line);
            for (const std::string& line : lines) {
                std::string formatted = withFormat(line, f.extension);
                if (line.ends_with("youme0.msg"))
                    formatted = withFormat(line, "").substr(0, line.size() - 5) + f.second;
                expected.push_back(formatted);
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(run.listing(), expected);
            EXPECT_EQ(result.counts.filesWritten, 4u);
            EXPECT_EQ(result.counts.writtenByKind[pst::ITEM_KIND_MAIL], 4u);
            EXPECT_EQ(result.counts.notMail, 2u);
            EXPECT_EQ(result.counts.notWritten, 0u);
            // One row per saved mail, each followed by its ItemDone; the job's end comes last.
            ASSERT_EQ(run.sink.rows.size(), 4u);
            EXPECT_EQ(run.sink.rows[0].pszSubject, "Hello: you/me");
            EXPECT_EQ(run.sink.items.size(), 4u);
            EXPECT_EQ(run.sink.trace.back(), "done");
        }
    }
}

// A mail's embedded messages go into its file: as a nested message of the MSG, and as a
// message/rfc822 part of the EML; nothing else is written for them.
TEST(SaveFiles, EmbeddedMessagesStayInTheirMail) {
    const Tree tree = {{{-1, 0x8042, 0x8022, 1}, {0, 0x200024, 0x8042, 2}},
                       {{1, [] { return Folder("Inbox"); }}, {2, [] {
                                                                  return MailItemBuilder()
                                                                      .subject("Outer")
                                                                      .body("outer body")
                                                                      .embeddedMessage("Inner one")
                                                                      .build();
                                                              }}}};
    FilesRun eml(SAVE_ALL_EML);
    eml.run(tree);
    const std::string mime = eml.read(std::string(kDated) + "/Inbox/Outer.eml");
    EXPECT_NE(mime.find("message/rfc822"), std::string::npos) << mime;
    EXPECT_NE(mime.find("Subject: Inner one"), std::string::npos) << mime;
    EXPECT_EQ(eml.result.counts.filesWritten, 1u);
    EXPECT_EQ(eml.result.counts.embeddedWritten, 1u);
    ASSERT_EQ(eml.sink.rows.size(), 2u);  // the embedded mail's row is marked embedded
    EXPECT_EQ(
        std::count_if(eml.sink.rows.begin(), eml.sink.rows.end(),
                      [](const ItemRowRecord& row) { return !row.save || !row.save->embedded; }),
        1);

    FilesRun msg(SAVE_ALL_MSG);
    msg.run(tree);
    const std::string file = msg.read(std::string(kDated) + "/Inbox/Outer.msg");
    // The nested message's storage name, in the compound file's UTF-16 directory.
    const std::string nested =
        "_\0_\0s\0u\0b\0s\0t\0g\0"
        "1\0.\0"
        "0\0_\0"
        "3\0"
        "7\0"
        "0\0"
        "1\0"
        "0\0"
        "0\0"
        "0\0D\0";
    EXPECT_NE(file.find(std::string(nested.data(), nested.size())), std::string::npos);
    EXPECT_EQ(msg.listing().size(), 3u);  // the dated folder, Inbox and the one file
}

// The check states of kNested's folders: the root, the top folder, Inbox, Sub, Contacts and
// "Lost&Found".
PartialSelection NestedSelection(std::array<int, 6> states) {
    const std::uint64_t ids[] = {0x122, 0x8022, 0x8042, 0x8062, 0x8082, 5};
    PartialSelection selection;
    for (std::size_t i = 0; i < states.size(); ++i)
        selection.add(ids[i], states[i]);
    return selection;
}

TEST(SaveFiles, PartialSelectionAndStop) {
    FilesRun selected;
    selected.job.partialSelection =
        NestedSelection({kCheckPartly, kCheckPartly, kCheckChecked, kCheckUnchecked,
                         kCheckUnchecked, kCheckUnchecked});
    selected.run(kNested);
    EXPECT_EQ(selected.result.counts.filesWritten, 2u);
    EXPECT_TRUE(fs::exists(selected.dated() / "Top of Personal Folders/Inbox/Hello youme.msg"));
    EXPECT_FALSE(fs::exists(selected.dated() / "Lost&Found"));

    // Inbox only partly checked, for its checked Sub: neither of Inbox's own mails is saved, and
    // Sub, which holds no mail, makes no folder; "Lost&Found" checked saves its two.
    FilesRun partly;
    partly.job.partialSelection = NestedSelection(
        {kCheckPartly, kCheckPartly, kCheckPartly, kCheckChecked, kCheckUnchecked, kCheckChecked});
    partly.run(kNested);
    EXPECT_EQ(partly.result.counts.filesWritten, 2u);
    EXPECT_EQ(partly.result.counts.notSelected, 3u);
    const std::string d = std::string(kDated) + "/";
    EXPECT_EQ(partly.listing(),
              (Lines{d, d + "Lost&Found/", d + "Lost&Found/Lost&Found_1f3/",
                     d + "Lost&Found/Lost&Found_1f3/Lost mail.msg", d + "Lost&Found/Unknown.msg"}));

    FilesRun stopped;
    stopped.sink.stopAfterItems(stopped.control, 2);
    EXPECT_EQ(stopped.run(kNested).outcome, SaveOutcome::Stopped);
    EXPECT_EQ(stopped.result.counts.filesWritten, 2u);
}

// A file that cannot be written is its mail's failure: reported with its reason, counted, never
// sent as a saved row, and nothing of it left behind; the job goes on with the next mail and ends
// "completed with items not written". A job that made no file leaves no dated folder.
TEST(SaveFiles, FailingFilesAreTheFailuresOfTheirMails) {
    using velmarq::test::FailingSink;
    for (const FailingSink::At at :
         {FailingSink::At::Write, FailingSink::At::Sync, FailingSink::At::Commit}) {
        for (SaveFormat format : {SAVE_ALL_MSG, SAVE_ALL_EML, SAVE_ALL_RTF, SAVE_ALL_HTML}) {
            SCOPED_TRACE(std::to_string(format) + " at " + std::to_string(static_cast<int>(at)));
            FilesRun run(format);
            run.job.sessionOptions.wrapOutput = [at](std::unique_ptr<store::OutputSink> inner) {
                return std::make_unique<FailingSink>(std::move(inner), at, 1);
            };
            EXPECT_EQ(run.run(kNested).outcome, SaveOutcome::CompletedWithItemsNotWritten);
            EXPECT_EQ(run.result.counts.notWritten, 4u);
            EXPECT_EQ(run.result.counts.filesWritten, 0u);
            EXPECT_TRUE(run.sink.rows.empty());
            ASSERT_EQ(run.sink.items.size(), 4u);
            for (const ItemDoneRecord& item : run.sink.items) {
                ASSERT_TRUE(item.save);
                EXPECT_EQ(item.save->status, ItemSaveStatus::NotWritten);
                // The mail's file under its own name and the system's words, nothing of the
                // hidden temporary file or the code.
                EXPECT_TRUE(item.save->reason.starts_with(
                    "the file could not be written: " + run.dated().string() + "/"))
                    << item.save->reason;
                EXPECT_TRUE(item.save->reason.ends_with(": Input/output error"))
                    << item.save->reason;
                EXPECT_EQ(item.save->reason.find(".part"), std::string::npos) << item.save->reason;
            }
            ASSERT_EQ(run.result.items.size(), 4u);
            EXPECT_TRUE(run.listing().empty()) << run.listing().front();
        }
    }
}

// A place in the tree taken by a file or a link: that folder is reported once and its mails fail;
// the other folders' mails are saved. A dated folder of the same second that existed already is
// shared and never removed.
TEST(SaveFiles, ExportFoldersThatCannotBeMade) {
    for (bool link : {false, true}) {
        FilesRun run;
        fs::create_directories(run.dated() / "Top of Personal Folders");
        const fs::path inbox = run.dated() / "Top of Personal Folders/Inbox";
        if (link)
            fs::create_directory_symlink(run.dest.path(), inbox);
        else
            std::ofstream(inbox) << "a file";
        EXPECT_EQ(run.run(kNested).outcome, SaveOutcome::CompletedWithItemsNotWritten);
        EXPECT_EQ(run.result.folderFailures.size(), 1u);  // Inbox; Sub holds no file
        EXPECT_EQ(run.result.counts.notWritten, 2u);
        EXPECT_EQ(run.result.counts.filesWritten, 2u);  // the two in "Lost&Found"
        for (const SaveItemReport& report : run.result.items)
            EXPECT_TRUE(report.result.reason.starts_with("its folder could not be made"))
                << report.result.reason;
        // Nothing went through the link.
        EXPECT_FALSE(fs::exists(run.dest.path() / "Hello youme.msg"));
    }
}

// A folder path so long that the mail's own name no longer fits beside it: the mail is saved as
// "Unknown" instead of being lost.
TEST(SaveFiles, ANameTheDiskRefusesFallsBackToUnknown) {
    for (const SaveFormat format : {SAVE_ALL_MSG, SAVE_ALL_PDF}) {
        SCOPED_TRACE(format);
        FilesRun run(format);
        run.job.makePdfDocument = fakePdfFactory();
        // The folder path ends 4,050 bytes long: room for ".Unknown.msg.<pid>-<start>.XXXXXX.part"
        // (up to 44 bytes), not for the temporary name of a 40-byte stem.
        const std::size_t base = run.dated().native().size();
        ASSERT_LT(base, 3000u);
        std::vector<std::string> names;
        for (std::size_t length = base; length < 4050;) {
            const std::size_t name = std::min<std::size_t>(150, 4050 - length - 1);
            names.push_back(std::string(std::max<std::size_t>(name, 1), 'f'));
            length += names.back().size() + 1;
        }
        Tree tree;
        std::uint64_t parentNid = 0x8022;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::uint64_t nid = 0x8042 + 0x20 * i;
            tree.nodes.push_back({static_cast<int>(i) - 1, nid,
                                  static_cast<std::uint32_t>(parentNid),
                                  static_cast<pst::BlockHandle>(i + 1)});
            tree.items.push_back({i + 1, [name = names[i]] { return Folder(name); }});
            parentNid = nid;
        }
        const int last = static_cast<int>(names.size()) - 1;
        tree.nodes.push_back({last, 0x200024, static_cast<std::uint32_t>(parentNid), 1000});
        // Twenty characters of four bytes each, cut to ten beside so long a folder.
        std::string subject;
        for (int i = 0; i < 20; ++i)
            subject += "\U0001F600";
        tree.items.push_back({1000, [subject] { return Mail(subject, "b"); }});
        EXPECT_EQ(run.run(tree).outcome, SaveOutcome::Completed);
        EXPECT_EQ(run.result.counts.filesWritten, 1u);
        fs::path folder = run.dated();
        for (const std::string& name : names)
            folder /= name;
        EXPECT_TRUE(
            fs::is_regular_file(folder / (format == SAVE_ALL_PDF ? "Unknown.pdf" : "Unknown.msg")));
    }
}

TEST(SaveFiles, DatedFolderThatCannotBeMadeEndsTheJob) {
    FilesRun run;
    run.job.outputPath = run.dest.path() / "missing" / "out.pst";
    EXPECT_EQ(run.run(kNested).outcome, SaveOutcome::Failed);
    EXPECT_EQ(run.result.failure, SaveFailure::DatedFolder);
    EXPECT_FALSE(run.result.reason.empty());
    EXPECT_TRUE(run.sink.rows.empty());
    EXPECT_TRUE(run.listing().empty());
}

// Without any mail no file is made, and the dated folder this job made goes again; one that was
// there before stays.
TEST(SaveFiles, NoMailLeavesNoDatedFolder) {
    const Tree noMail = {{{-1, 0x8042, 0x8022, 1}, {0, 0x200024, 0x8042, 2}},
                         {{1, [] { return Folder("Calendar"); }},
                          {2, [] { return OfKind(pst::ITEM_KIND_APPOINTMENT, "Meeting"); }}}};
    FilesRun fresh;
    EXPECT_EQ(fresh.run(noMail).outcome, SaveOutcome::Completed);
    EXPECT_EQ(fresh.result.counts.notMail, 1u);
    EXPECT_TRUE(fresh.listing().empty());

    FilesRun shared;
    fs::create_directory(shared.dated());
    shared.run(noMail);
    EXPECT_TRUE(fs::is_directory(shared.dated()));
}

}  // namespace
}  // namespace velmarq::engine::test
