// The save job writing mail as PDFs, on hand-built node trees and the recording document: the
// header lines read back from each mail, unique names, the logo from the job, and failures that
// stay the failures of their mails and leave nothing behind.
#include <gtest/gtest.h>

#include "engine/files/mail_pdf_file.h"
#include "tests/engine/files/fake_pdf_document.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/files_run.h"
#include "tests/support/failing_sink.h"

namespace velmarq::engine::test {
namespace {

const std::vector<std::uint8_t> kGoodLogo = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
const std::vector<std::uint8_t> kBrokenLogo = {'n', 'o', 't', 'j', 'p', 'g'};

// Three mails of one subject in "Inbox": with Cc and both kinds of attachment, with only an
// embedded message, and with nothing but a body. Then a mail "Bad", then one more.
Tree inbox() {
    return {{{-1, 0x8042, 0x8022, 1},
             {0, 0x200024, 0x8042, 2},
             {0, 0x200044, 0x8042, 3},
             {0, 0x200064, 0x8042, 4},
             {0, 0x200084, 0x8042, 5},
             {0, 0x2000a4, 0x8042, 6}},
            {{1, [] { return Folder("Inbox"); }},
             {2,
              [] {
                  return MailItemBuilder()
                      .subject("S")
                      .sentRepresentingName("Ann")
                      .displayTo("Bo")
                      .displayCc("Cy")
                      .body("first body")
                      .attachment("a.txt", {'x'})
                      .embeddedMessage("Inner")
                      .attachment("b.csv", {'y'})
                      .build();
              }},
             {3,
              [] {
                  return MailItemBuilder()
                      .subject("S")
                      .sentRepresentingName("Ann")
                      .displayTo("Bo")
                      .body("second body")
                      .embeddedMessage("Only inner")
                      .build();
              }},
             {4, [] { return Mail("S", "third body"); }},
             {5, [] { return Mail("Bad", "refused"); }},
             {6, [] { return Mail("After", "saved"); }}}};
}

std::string inInbox(const std::string& name) {
    return std::string(kDated) + "/Inbox/" + name;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Rows of saved mails; embedded messages have their own, marked.
long savedRows(const FilesRun& run) {
    return std::count_if(run.sink.rows.begin(), run.sink.rows.end(),
                         [](const ItemRowRecord& row) { return !row.save || !row.save->embedded; });
}

TEST(SavePdfFiles, HeaderLinesNamesAndOneRowPerMail) {
    FilesRun run(SAVE_ALL_PDF);
    run.job.makePdfDocument = fakePdfFactory();
    run.job.labels.from = "Von";
    EXPECT_EQ(run.run(inbox()).outcome, SaveOutcome::Completed);
    const std::vector<std::string> expected = {
        std::string(kDated) + "/", std::string(kDated) + "/Inbox/",
        inInbox("After.pdf"),      inInbox("Bad.pdf"),
        inInbox("S.pdf"),          inInbox("S0.pdf"),
        inInbox("S1.pdf")};
    EXPECT_EQ(run.listing(), expected);
    EXPECT_EQ(run.result.counts.filesWritten, 5u);

    const std::string first = run.read(inInbox("S.pdf"));
    EXPECT_TRUE(first.starts_with("%PDF-fake\n"));
    EXPECT_TRUE(has(first, "DrawText 1 30 730 Von: Ann \n")) << first;
    EXPECT_TRUE(has(first, "DrawText 1 30 715 To: Bo \n")) << first;
    EXPECT_TRUE(has(first, "DrawText 1 30 700 Cc: Cy \n")) << first;
    EXPECT_TRUE(has(first, "DrawText 1 30 685 Subject: S \n")) << first;
    // The file names of the attachments by value, each with a blank after it.
    EXPECT_TRUE(has(first, "DrawText 1 30 670 Attachment : a.txt b.csv   \n")) << first;
    EXPECT_TRUE(has(first, "DrawText 1 30 655 first body\n")) << first;

    // No Cc text: no Cc line; only an embedded message: no attachment line.
    const std::string second = run.read(inInbox("S0.pdf"));
    EXPECT_FALSE(has(second, "Cc")) << second;
    EXPECT_FALSE(has(second, "Attachment")) << second;
    EXPECT_TRUE(has(second, "DrawText 1 30 700 Subject: S \n")) << second;
    EXPECT_TRUE(has(second, "DrawText 1 30 685 second body\n")) << second;

    const std::string third = run.read(inInbox("S1.pdf"));
    EXPECT_TRUE(has(third, "DrawText 1 30 730 Von:  \n")) << third;
    EXPECT_TRUE(has(third, "DrawText 1 30 715 To:  \n")) << third;

    // One saved row per mail.
    EXPECT_EQ(savedRows(run), 5);
    EXPECT_EQ(run.result.counts.notWritten, 0u);
}

// The job's logo on every page: none gives neither it nor the company line, a broken one the
// company line alone.
TEST(SavePdfFiles, TheLogoComesFromTheJob) {
    struct Logo {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool line, image;
    };
    for (const Logo& logo : {Logo{"good", kGoodLogo, true, true}, Logo{"none", {}, false, false},
                             Logo{"broken", kBrokenLogo, true, false}}) {
        SCOPED_TRACE(logo.name);
        FilesRun run(SAVE_ALL_PDF);
        run.job.makePdfDocument = fakePdfFactory();
        run.job.logoJpeg = logo.bytes;
        run.run(inbox());
        const std::string file = run.read(inInbox("After.pdf"));
        EXPECT_EQ(has(file, "DrawText 1 80 765 Corvane Information Systems Ltd.\n"), logo.line);
        EXPECT_EQ(has(file, "DrawImage 1 10 790 64 40\n"), logo.image);
    }
}

// A PDF that cannot be drawn or written: its mail is not written, with the reason, and leaves no
// file and no temporary file; the next mail is saved.
TEST(SavePdfFiles, AFailedPdfIsItsMailsFailure) {
    FilesRun run(SAVE_ALL_PDF);
    run.job.makePdfDocument = fakePdfFactory("Subject: Bad");
    EXPECT_EQ(run.run(inbox()).outcome, SaveOutcome::CompletedWithItemsNotWritten);
    EXPECT_EQ(run.result.counts.filesWritten, 4u);
    EXPECT_EQ(run.result.counts.notWritten, 1u);
    ASSERT_EQ(run.result.items.size(), 1u);
    EXPECT_EQ(run.result.items[0].subject, "Bad");
    EXPECT_EQ(run.result.items[0].result.status, ItemSaveStatus::NotWritten);
    EXPECT_TRUE(has(run.result.items[0].result.reason, "the fake refused to save"))
        << run.result.items[0].result.reason;
    const std::vector<std::string> listing = run.listing();
    EXPECT_EQ(listing.size(), 6u);  // the folders and the four others' files
    for (const std::string& entry : listing)
        EXPECT_FALSE(has(entry, "Bad") || has(entry, "Unknown") || has(entry, ".part")) << entry;
    EXPECT_TRUE(has(run.read(inInbox("After.pdf")), "Subject: After"));
    // The failed mail's ItemDone says so; the saved ones have their rows.
    const auto failed =
        std::find_if(run.sink.items.begin(), run.sink.items.end(), [](const ItemDoneRecord& item) {
            return item.save && item.save->status == ItemSaveStatus::NotWritten;
        });
    ASSERT_NE(failed, run.sink.items.end());
    EXPECT_EQ(failed->subject, "Bad");
}

TEST(SavePdfFiles, OutputFailuresLeaveNothing) {
    using velmarq::test::FailingSink;
    for (const FailingSink::At at :
         {FailingSink::At::Write, FailingSink::At::Sync, FailingSink::At::Commit}) {
        SCOPED_TRACE(static_cast<int>(at));
        FilesRun run(SAVE_ALL_PDF);
        run.job.makePdfDocument = fakePdfFactory();
        run.job.sessionOptions.wrapOutput = [at](std::unique_ptr<store::OutputSink> inner) {
            return std::make_unique<FailingSink>(std::move(inner), at, 1);
        };
        EXPECT_EQ(run.run(inbox()).outcome, SaveOutcome::CompletedWithItemsNotWritten);
        EXPECT_EQ(run.result.counts.notWritten, 5u);
        EXPECT_EQ(run.result.counts.filesWritten, 0u);
        EXPECT_EQ(savedRows(run), 0);
        for (const SaveItemReport& report : run.result.items)
            // The file under its own name and the system's words.
            EXPECT_TRUE(report.result.reason.ends_with(".pdf: Input/output error"))
                << report.result.reason;
        EXPECT_TRUE(run.listing().empty()) << run.listing().front();
    }
}

// Without a factory of its own the job draws real PDF documents.
TEST(SavePdfFiles, WithoutADocumentFactoryTheRealDocumentIsDrawn) {
    FilesRun run(SAVE_ALL_PDF);
    EXPECT_EQ(run.run(inbox()).outcome, SaveOutcome::Completed);
    EXPECT_EQ(run.result.counts.notWritten, 0u);
    EXPECT_EQ(run.result.counts.filesWritten, 5u);
    for (const std::string& entry : run.listing()) {
        if (entry.ends_with(".pdf")) {
            EXPECT_TRUE(run.read(entry).starts_with("%PDF-")) << entry;
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
