// The addresses every file format shows for a mail of Exchange mailboxes whose SMTP addresses are
// stored beside their X.500 paths: the sender's and a recipient's known by address alone are the
// SMTP ones in EML, RTF, HTML and PDF alike, never the X.500 paths.
#include <gtest/gtest.h>

#include "tests/engine/files/fake_pdf_document.h"
#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/files_run.h"

namespace velmarq::engine::test {
namespace {

constexpr const char* kEdPath = "/O=ORG/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=ED";
constexpr const char* kGusPath = "/O=ORG/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=GUS";

Tree exchangeMail() {
    return {{{-1, 0x8042, 0x8022, 1}, {0, 0x200024, 0x8042, 2}},
            {{1, [] { return Folder("Inbox"); }},
             {2, [] {
                  pst::DecodedItem item = MailItemBuilder()
                                              .subject("S")
                                              .sentRepresentingName("Ed Boss")
                                              .sentRepresentingAddrType("EX")
                                              .sentRepresentingAddress(kEdPath)
                                              .senderName("Ed Boss")
                                              .senderAddrType("EX")
                                              .body("hello")
                                              .recipient("Fay", "/O=ORG/CN=FAY", "EX", 1)
                                              .recipient(std::nullopt, kGusPath, "EX", 2)
                                              .build();
                  item.pMessage->pszSenderEmailAddress = kEdPath;
                  item.pMessage->pszSenderSmtpAddress = "ed@example.org";
                  item.pRecipients.back().pszSmtpAddress = "gus@example.org";
                  return item;
              }}}};
}

struct FormatCase {
    SaveFormat format;
    const char* file;
    // What the file shows of the sender and of the recipient without a name.
    std::vector<std::string> shown;
};

TEST(SaveFilesMailboxes, EveryFormatShowsTheSmtpAddresses) {
    const FormatCase cases[] = {
        {SAVE_ALL_EML, "S.eml", {"From: Ed Boss <ed@example.org>", "Cc: gus@example.org"}},
        {SAVE_ALL_RTF, "S.rtf", {"Ed Boss <ed@example.org>", "gus@example.org"}},
        {SAVE_ALL_HTML, "S.html", {"Ed Boss &lt;ed@example.org&gt;", "gus@example.org"}},
        {SAVE_ALL_PDF,
         "S.pdf",
         {"DrawText 1 30 730 From: Ed Boss <ed@example.org> \n",
          "DrawText 1 30 700 Cc: gus@example.org \n"}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        FilesRun run(c.format);
        run.job.makePdfDocument = fakePdfFactory();
        EXPECT_EQ(run.run(exchangeMail()).outcome, SaveOutcome::Completed);
        const std::string text = run.read(std::string(kDated) + "/Inbox/" + c.file);
        ASSERT_FALSE(text.empty());
        for (const std::string& part : c.shown)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        EXPECT_EQ(text.find("/O=ORG"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace velmarq::engine::test
