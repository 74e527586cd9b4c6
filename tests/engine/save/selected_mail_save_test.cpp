// Saving the one mail the user chose as a file: a new dated folder beside the chosen path with the
// one file in it, shared by two saves in the same second under unique names; an item that is not
// a mail is not saved, and a file that cannot be written is a failure that leaves nothing behind.
// Both engine classes save from the source file through the same job.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/files/mail_pdf_file.h"
#include "engine/recovery_engine.h"
#include "engine/save/selected_mail_save.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/engine/core/recording_sink.h"
#include "tests/engine/files/fake_pdf_document.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/support/failing_sink.h"
#include "tests/support/fixtures.h"
#include "tests/support/source_faults.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr SaveStartTime kStart{
    .day = 12, .month = 12, .year = 2026, .hour = 9, .minute = 8, .second = 7};

SelectedMailSave saveTo(const fs::path& folder, SaveFormat format) {
    SelectedMailSave save;
    save.format = format;
    save.outputPath = folder / "mailbox Repaired.pst";
    save.startTime = kStart;
    save.makePdfDocument = fakePdfFactory();
    return save;
}

pst::DecodedItem report() {
    return MailItemBuilder()
        .subject("Quarterly: report")
        .body("Numbers inside.")
        .attachment("numbers.csv", {'1', ',', '2'})
        .build();
}

TEST(SelectedMailSave, EachFormatMakesOneFileInTheDatedFolder) {
    struct Case {
        SaveFormat format;
        const char *first, *second, *starts;
    };
    const Case cases[] = {
        {SAVE_ONE_MSG, "Quarterly report.msg", "Quarterly report0.msg", "\xD0\xCF\x11\xE0"},
        {SAVE_ONE_EML, "Quarterly report.eml", "Quarterly report0.eml", ""},
        {SAVE_ONE_RTF, "Quarterly report.rtf", "Quarterly report0.rtf", "{\\rtf1"},
        {SAVE_ONE_HTML, "Quarterly report.html", "Quarterly report.0.html", "<"},
        {SAVE_ONE_PDF, "Quarterly report.pdf", "Quarterly report0.pdf", "%PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        velmarq::test::TempDir dir;
        const fs::path dated = dir.path() / "repaired {12_12_2026_9_8_7}";
        for (const char* expected : {c.first, c.second}) {
            const SelectedMailSaveResult result =
                SaveSelectedMail(report(), {}, saveTo(dir.path(), c.format), false, false, nullptr);
            EXPECT_EQ(result.outcome, SelectedMailSaveOutcome::Saved) << result.reason;
            EXPECT_EQ(result.repairedFolder, dated);
            ASSERT_TRUE(result.file);
            EXPECT_EQ(*result.file, dated / expected);
            std::ifstream in(*result.file, std::ios::binary);
            std::string head(8, '\0');
            in.read(head.data(), 8);
            EXPECT_TRUE(head.starts_with(c.starts)) << head;
        }
        // Only the two files: no reserved names, no temporary files.
        EXPECT_EQ(std::distance(fs::directory_iterator(dated), fs::directory_iterator()), 2);
        EXPECT_EQ(dir.entries().size(), 1u);
    }
}

TEST(SelectedMailSave, WhatIsNotSavedLeavesNothing) {
    using velmarq::test::FailingSink;
    velmarq::test::TempDir dir;
    pst::DecodedItem contact = report();
    contact.nItemKind = pst::ITEM_KIND_CONTACT;
    const SelectedMailSaveResult notMail =
        SaveSelectedMail(contact, {}, saveTo(dir.path(), SAVE_ONE_MSG), false, false, nullptr);
    EXPECT_EQ(notMail.outcome, SelectedMailSaveOutcome::NotSaved);
    EXPECT_FALSE(notMail.file);

    for (SaveFormat format : {SAVE_ALL_PDF, SAVE_ALL_MSG, SAVE_ALL_PST}) {
        const SelectedMailSaveResult other =
            SaveSelectedMail(report(), {}, saveTo(dir.path(), format), false, false, nullptr);
        EXPECT_EQ(other.outcome, SelectedMailSaveOutcome::NotSaved) << format;
    }

    SelectedMailSave failing = saveTo(dir.path(), SAVE_ONE_EML);
    failing.fileOptions.wrapOutput = [](std::unique_ptr<store::OutputSink> inner) {
        return std::make_unique<FailingSink>(std::move(inner), FailingSink::At::Write, 1);
    };
    const SelectedMailSaveResult failed =
        SaveSelectedMail(report(), {}, failing, false, false, nullptr);
    EXPECT_EQ(failed.outcome, SelectedMailSaveOutcome::Failed);
    // The file under the name it would have had, and the system's words.
    EXPECT_EQ(failed.reason, "the file could not be written: " +
                                 (failed.repairedFolder / "Quarterly report.eml").string() +
                                 ": Input/output error");
    EXPECT_FALSE(failed.file);

    // A PDF that cannot be drawn.
    SelectedMailSave refused = saveTo(dir.path(), SAVE_ONE_PDF);
    refused.makePdfDocument = fakePdfFactory("Quarterly");
    const SelectedMailSaveResult notDrawn =
        SaveSelectedMail(report(), {}, refused, false, false, nullptr);
    EXPECT_EQ(notDrawn.outcome, SelectedMailSaveOutcome::Failed);
    EXPECT_NE(notDrawn.reason.find("the fake refused to save"), std::string::npos)
        << notDrawn.reason;

    const SelectedMailSaveResult nowhere = SaveSelectedMail(
        report(), {}, saveTo(dir.path() / "missing", SAVE_ONE_MSG), false, false, nullptr);
    EXPECT_EQ(nowhere.outcome, SelectedMailSaveOutcome::Failed);
    EXPECT_FALSE(nowhere.reason.empty());

    EXPECT_TRUE(dir.entries().empty());
}

// The one mail as PDF: its header lines, the attachment line, the body, the logo of the save.
TEST(SelectedMailSave, APdfShowsTheMail) {
    velmarq::test::TempDir dir;
    SelectedMailSave save = saveTo(dir.path(), SAVE_ONE_PDF);
    save.fileOptions.labels.subject = "Betreff";
    save.logoJpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    const SelectedMailSaveResult result =
        SaveSelectedMail(report(), {}, save, false, false, nullptr);
    ASSERT_EQ(result.outcome, SelectedMailSaveOutcome::Saved) << result.reason;
    std::ifstream in(*result.file, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line :
         {"DrawText 1 30 700 Betreff: Quarterly: report \n",
          "DrawText 1 30 685 Attachment : numbers.csv   \n", "DrawText 1 30 670 Numbers inside.\n",
          "DrawText 1 80 765 Corvane Information Systems Ltd.\n", "DrawImage 1 10 790 64 40\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << file;
}

// The engines decode the selected node again from the source and save it.
TEST(SelectedMailSave, BothEnginesSaveFromTheSource) {
    const fs::path source = velmarq::test::fixturePath("unicode/pstsdk-sample1.pst");
    platform::StopToken stop;
    for (const auto& [advance, format] :
         {std::pair{false, SAVE_ONE_EML}, std::pair{true, SAVE_ONE_EML},
          std::pair{false, SAVE_ONE_PDF}, std::pair{true, SAVE_ONE_PDF}}) {
        SCOPED_TRACE(std::string(advance ? "advance " : "normal ") + std::to_string(format));
        velmarq::test::TempDir dir;
        RecordingSink loadSink, sink;
        JobControl control;
        SelectedMailJob job;
        job.sourcePath = source.string();
        job.save = saveTo(dir.path(), format);
        std::vector<SelectedMailResult> results;
        if (advance) {
            pst::PstTreeIndex index(pst::Layout::unicode());
            ASSERT_EQ(pst::BuildTreeIndex(source.string(), index, stop, nullptr).outcome,
                      platform::ScanOutcome::Ok);
            CAdvanceRecoveryEngine engine;
            engine.LoadRecoveredTree(loadSink, index, {source.string(), nullptr}, control);
            for (const ItemRowRecord& row : loadSink.rows)
                results.push_back(engine.ProcessSelectedMail(sink, index, row.item, job));
        } else {
            pst::PstScanIndex index(pst::Layout::unicode());
            ASSERT_EQ(pst::BuildScanIndex(source.string(), index, stop, nullptr).outcome,
                      platform::ScanOutcome::Ok);
            CRecoveryEngine engine;
            engine.LoadRecoveredTree(loadSink, index, {source.string(), nullptr}, control);
            for (const ItemRowRecord& row : loadSink.rows)
                results.push_back(engine.ProcessSelectedMail(sink, index, row.item, job));
        }
        ASSERT_FALSE(results.empty());
        for (const SelectedMailResult& result : results) {
            ASSERT_EQ(result.outcome, SelectedMailOutcome::SaveRan);
            ASSERT_TRUE(result.saved);
            EXPECT_EQ(result.saved->outcome, SelectedMailSaveOutcome::Saved)
                << result.saved->reason;
            ASSERT_TRUE(result.saved->file);
            EXPECT_TRUE(fs::is_regular_file(*result.saved->file));
        }
        // The save tells nobody: the caller shows the result.
        EXPECT_TRUE(sink.calls.empty());
    }
}

// A stop requested before the save writes leaves nothing: no file and no dated folder.
// A sample file scanned and listed by the normal engine, ready for one-mail jobs.
struct ListedSample {
    explicit ListedSample(const char* name)
        : source(velmarq::test::fixturePath(name)), index(pst::Layout::unicode()) {
        platform::StopToken stop;
        scanned = pst::BuildScanIndex(source.string(), index, stop, nullptr).outcome;
        JobControl control;
        engine.LoadRecoveredTree(loadSink, index, {source.string(), nullptr}, control);
    }
    fs::path source;
    pst::PstScanIndex index;
    platform::ScanOutcome scanned = platform::ScanOutcome::Ok;
    CRecoveryEngine engine;
    RecordingSink loadSink, sink;
};

TEST(SelectedMailSave, AStopBeforeWritingSavesNothing) {
    ListedSample sample("unicode/pstsdk-sample1.pst");
    ASSERT_EQ(sample.scanned, platform::ScanOutcome::Ok);
    ASSERT_FALSE(sample.loadSink.rows.empty());
    auto& [source, index, scanned, engine, loadSink, sink] = sample;

    velmarq::test::TempDir dir;
    JobControl control;
    control.requestStop();
    SelectedMailJob job;
    job.sourcePath = source.string();
    job.save = saveTo(dir.path(), SAVE_ONE_EML);
    job.control = &control;
    const SelectedMailResult result =
        engine.ProcessSelectedMail(sink, index, loadSink.rows.front().item, job);
    EXPECT_EQ(result.outcome, SelectedMailOutcome::SaveRan);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.saved->outcome, SelectedMailSaveOutcome::Stopped);
    EXPECT_FALSE(result.saved->file);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // A stale handle stays what it is, stop or not.
    EXPECT_EQ(engine.ProcessSelectedMail(sink, index, ItemHandle{}, job).outcome,
              SelectedMailOutcome::StaleHandle);
}

// A source whose reads fail while the mail is read again (a failing disk, a file shortened by
// another program) gives zeros, not the mail: wherever the reads start failing, the job fails
// with the system's cause and leaves nothing, never a file told as saved.
TEST(SelectedMailSave, AFailedReadOfTheSourceSavesNothing) {
    using velmarq::test::SourceFault;
    ListedSample sample("unicode/aspose-source-all-kinds.pst");
    ASSERT_EQ(sample.scanned, platform::ScanOutcome::Ok);
    ASSERT_FALSE(sample.loadSink.rows.empty());
    auto& [source, index, scanned, engine, loadSink, sink] = sample;
    SelectedMailJob job;
    job.sourcePath = source.string();
    // The mail that reads the most blocks, so that reads can fail at many places in it.
    ItemHandle mail;
    std::uint64_t reads = 0;
    for (const ItemRowRecord& row : loadSink.rows) {
        const velmarq::test::SourceFaultScope count(SourceFault::ReadError,
                                                    velmarq::test::kNeverFails);
        engine.ProcessSelectedMail(sink, index, row.item, job);
        if (count.reads() > reads) {
            reads = count.reads();
            mail = row.item;
        }
    }
    ASSERT_GE(reads, 3u);
    std::size_t failedOnRead = 0;
    for (const SourceFault fault : {SourceFault::ReadError, SourceFault::Shrink})
        for (std::uint64_t goodReads = 0; goodReads < reads; ++goodReads) {
            SCOPED_TRACE(std::to_string(goodReads) + " good reads");
            velmarq::test::TempDir dir;
            job.save = saveTo(dir.path(), SAVE_ONE_MSG);
            const velmarq::test::SourceFaultScope faults(fault, goodReads);
            const SelectedMailResult result = engine.ProcessSelectedMail(sink, index, mail, job);
            EXPECT_TRUE(fs::is_empty(dir.path()));
            // A read that failed while the mail was decoded again ends the job before the save.
            if (result.outcome == SelectedMailOutcome::SourceReadFailed) {
                ++failedOnRead;
                EXPECT_EQ(result.readFailure, velmarq::test::SourceFaultText(fault));
                continue;
            }
            ASSERT_EQ(result.outcome, SelectedMailOutcome::SaveRan);
            ASSERT_TRUE(result.saved);
            EXPECT_EQ(result.saved->outcome, SelectedMailSaveOutcome::Failed);
            EXPECT_EQ(result.saved->reason, velmarq::test::SourceFaultText(fault));
            EXPECT_FALSE(result.saved->file);
        }
    EXPECT_GT(failedOnRead, 0u) << "no fault came while the mail was read";
}

}  // namespace
}  // namespace velmarq::engine::test
