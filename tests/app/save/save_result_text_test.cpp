// What the window says at a save's end comes from the job's outcome: success only when everything
// was saved, a stop or a failure said as such, and no path named that the job did not write.
#include <gtest/gtest.h>

#include <fstream>

#include "app/common/res_text.h"
#include "app/save/save_result_text.h"
#include "app/shell/saved_folder_open.h"
#include "tests/support/temp_dir.h"

namespace velmarq::app {
namespace {

using engine::SaveFailure;
using engine::SaveOutcome;

// Builds the job result that the PST rows start from, with fixed counts so that the expected
// numbers can be worked out by hand. The wrappers below take a result by value, change one thing
// and return it, so a row can nest them, as in Replaced(Whole(Pst(...)), 1).
engine::SaveJobResult Pst(SaveOutcome outcome, std::uint64_t notWritten = 0,
                          SaveFailure failure = SaveFailure::None, std::string reason = {}) {
    engine::SaveJobResult result;
    result.outcome = outcome;
    result.failure = failure;
    result.reason = std::move(reason);
    // Kept apart from the written counts: with the default 0 the expected text has no "Items not
    // saved" line at all.
    result.counts.notWritten = notWritten;
    // Five mails and two contacts written whole, one mail written in part.
    result.counts.writtenByKind[1] = 5;
    // The written kinds add up to 5 + 2 = 7, the number behind "Items saved: 7". The item written
    // in part is not among them, which is why the stopped row, where both are taken together,
    // expects 7 + 1 = 8.
    result.counts.writtenByKind[9] = 2;
    result.counts.writtenInPart = 1;
    // Only these three outcomes carry a path. For the others pstPath stays empty, so an expected
    // text that names a file must take the name from elsewhere, as the OutputFile row does from
    // failedFile.
    if (outcome == SaveOutcome::Completed || outcome == SaveOutcome::CompletedWithItemsNotWritten ||
        outcome == SaveOutcome::Stopped)
        result.pstPath = "/d/outlook Repaired1.pst";
    return result;
}

// Sets the file that was being written when the save failed. The text is expected to show it on
// its own line, between the sentence for the failure and the system's cause.
engine::SaveJobResult OfFile(engine::SaveJobResult result, std::filesystem::path file) {
    result.failedFile = std::move(file);
    return result;
}

// Takes away the one partly written item that Pst always sets. Without this, a Completed row would
// contradict itself, since a partly written item belongs to CompletedWithItemsNotWritten.
engine::SaveJobResult Whole(engine::SaveJobResult result) {
    result.counts.writtenInPart = 0;
    return result;
}

// The count covers items and folders together and is independent of the other counts: with 3
// changed, "Items saved" stays 7 and "Items written in part" stays 1.
engine::SaveJobResult Replaced(engine::SaveJobResult result, std::uint64_t changed) {
    result.counts.textReplaced = changed;
    return result;
}

// The size is the 1536 bytes given in the rows: 1536 / 1024 = 1.50 KB. The text ends in a space,
// and the count lines are appended after it, each starting with its own line break.
const QString kSavedAt = QStringLiteral(
    "Repaired File Saved at : \n\n/d/outlook Repaired1.pst \n\n Repaired File Size : 1.50(KB) ");

// Each row pairs a job result and the size of the file found on disk with the full text, the icon
// and the saved flag. Only the row with nothing partial, missing or replaced expects saved to be
// true; the incomplete and stopped rows still show the information icon, so the icon alone does
// not tell a whole save from a partial one.
TEST(SaveResultText, PstOutcomes) {
    const struct {
        engine::SaveJobResult result;
        // No value means that no file was found. This changes the answer for the same outcome: a
        // stopped save with a size names the file and its items, and without one gives only
        // ResText(20046).
        std::optional<std::uint64_t> size;
        QString text;
        MessageKind picture;
        bool saved;
    } cases[] = {
        {Whole(Pst(SaveOutcome::Completed)), 1536, kSavedAt + QStringLiteral("\nItems saved: 7"),
         kMessageInformation, true},
        // An item written in part lost something: the save is not a whole one.
        {Pst(SaveOutcome::CompletedWithItemsNotWritten), 1536,
         kSavedAt + QStringLiteral("\nItems saved: 7\nItems written in part: 1"),
         kMessageInformation, false},
        {Pst(SaveOutcome::CompletedWithItemsNotWritten, 2), 1536,
         kSavedAt +
             QStringLiteral("\nItems saved: 7\nItems written in part: 1\nItems not saved: 2"),
         kMessageInformation, false},
        // Text the ANSI layout replaced is never a silent success.
        {Replaced(Pst(SaveOutcome::CompletedWithItemsNotWritten), 3), 1536,
         kSavedAt + QStringLiteral("\nItems saved: 7\nItems written in part: 1\nItems or folders "
                                   "changed: 3 (their text held characters the ANSI file cannot "
                                   "keep, saved as \"?\")"),
         kMessageInformation, false},
        // Replaced text alone, say in a folder's name, with every item written whole.
        {Replaced(Whole(Pst(SaveOutcome::CompletedWithItemsNotWritten)), 1), 1536,
         kSavedAt + QStringLiteral("\nItems saved: 7\nItems or folders changed: 1 (their text held "
                                   "characters the ANSI file cannot keep, saved as \"?\")"),
         kMessageInformation, false},
        // A stop says how many items the file holds.
        {Pst(SaveOutcome::Stopped), 1536,
         ResText(20045) + QStringLiteral("\nItems saved: 8\n\n") + kSavedAt, kMessageInformation,
         false},
        {Pst(SaveOutcome::Stopped), std::nullopt, ResText(20046), kMessageInformation, false},
        {Pst(SaveOutcome::Failed, 0, SaveFailure::AnsiSizeLimit, "too big"), 1536,
         QStringLiteral("The repaired file could not be saved. ") + ResText(20051) +
             QStringLiteral("\nThe system gave this cause: too big."),
         kMessageError, false},
        // The file under its final name and the system's words.
        {OfFile(Pst(SaveOutcome::Failed, 0, SaveFailure::OutputFile, "No space left on device"),
                "/d/big Repaired.pst"),
         std::nullopt,
         QStringLiteral("The repaired file could not be saved. Writing the new file failed.\nThe "
                        "file being saved: /d/big Repaired.pst\nThe system gave this cause: No "
                        "space left on device."),
         kMessageError, false},
        {Pst(SaveOutcome::Failed, 0, SaveFailure::StoreNotCreated), std::nullopt,
         QStringLiteral("The repaired file could not be saved. ") + ResText(20049), kMessageError,
         false},
        // A completed job whose file is not there is not reported as saved.
        {Pst(SaveOutcome::Completed), std::nullopt,
         QStringLiteral("The repaired file could not be saved. ") + ResText(20050), kMessageError,
         false},
        {Pst(SaveOutcome::SourceUnreadable), std::nullopt, QStringLiteral("Error in opening file."),
         kMessageError, false},
        {Pst(SaveOutcome::NothingToSave), std::nullopt, QStringLiteral("No record found."),
         kMessageError, false},
    };
    for (const auto& c : cases) {
        // The outcome and the size go in separately, so the function can weigh what the job claims
        // against what is on disk.
        const SaveResultText text = PstSaveResult(c.result, c.size);
        EXPECT_EQ(text.text, c.text);
        // The rows have no trace of their own, so the actual text is printed to tell which one
        // failed.
        EXPECT_EQ(text.picture, c.picture) << text.text.toStdString();
        EXPECT_EQ(text.saved, c.saved) << text.text.toStdString();
    }
}

// Counterpart of Pst for saves as separate mail files. It sets filesWritten and leaves
// writtenByKind alone, and it names no folder unless In adds one.
engine::SaveJobResult Files(SaveOutcome outcome, std::uint64_t written, std::uint64_t notWritten,
                            SaveFailure failure = SaveFailure::None) {
    engine::SaveJobResult result;
    result.outcome = outcome;
    result.failure = failure;
    // Unlike the PST kinds, this total includes files written in part. The whole ones are found by
    // subtraction: 4 written with 1 in part is expected as "Messages saved: 3".
    result.counts.filesWritten = written;
    result.counts.notWritten = notWritten;
    return result;
}

// Adds the folder the job made for its files. A folder alone is not enough to be named: the
// stopped row with "/d/r" and 0 files expects only ResText(20046).
engine::SaveJobResult In(engine::SaveJobResult result, std::filesystem::path folder) {
    result.repairedFolder = std::move(folder);
    return result;
}

// Marks some of the files already counted in filesWritten as partial; it does not add files, so
// inPart should not exceed the written count.
engine::SaveJobResult InPart(engine::SaveJobResult result, std::uint64_t inPart) {
    result.counts.writtenInPart = inPart;
    return result;
}

// Covers the end of a save to mail files. The rows without a folder expect no "Saved in the
// folder" line, and the failed row with 2 files written still reports its counts after the cause.
TEST(SaveResultText, MailFilesOutcomes) {
    const struct {
        engine::SaveJobResult result;
        // Whether the output folder holds a file, told to the function by the caller and not
        // derived from the counts.
        bool holdsFile;
        QString text;
        bool saved;
        MessageKind picture;
    } cases[] = {
        {Files(SaveOutcome::Completed, 4, 0), true,
         QStringLiteral("Message saved successfully.\nMessages saved: 4"), true,
         kMessageInformation},
        // The folder the files went to is named.
        {In(Files(SaveOutcome::Completed, 4, 0), "/d/repaired {1_2_2026_3_4_5}"), true,
         QStringLiteral("Message saved successfully.\nMessages saved: 4\nSaved in the folder: "
                        "/d/repaired {1_2_2026_3_4_5}"),
         true, kMessageInformation},
        {In(Files(SaveOutcome::Stopped, 4, 0), "/d/r"), true,
         QStringLiteral("The save was stopped. Messages saved before the stop: 4\nSaved in the "
                        "folder: /d/r"),
         false, kMessageInformation},
        {In(Files(SaveOutcome::Stopped, 0, 0), "/d/r"), false, ResText(20046), false,
         kMessageInformation},
        {InPart(Files(SaveOutcome::CompletedWithItemsNotWritten, 4, 0), 1), true,
         QStringLiteral("Messages saved: 3\nItems written in part: 1"), false, kMessageInformation},
        {Files(SaveOutcome::CompletedWithItemsNotWritten, 3, 2), true,
         QStringLiteral("Messages saved: 3\nMessages not saved: 2"), false, kMessageInformation},
        {Files(SaveOutcome::Stopped, 4, 0), true,
         QStringLiteral("The save was stopped. Messages saved before the stop: 4"), false,
         kMessageInformation},
        {Files(SaveOutcome::Stopped, 0, 0), false, ResText(20046), false, kMessageInformation},
        {Files(SaveOutcome::Failed, 0, 0, SaveFailure::DatedFolder), false,
         QStringLiteral("The messages could not be saved. ") + ResText(20053), false,
         kMessageError},
        {Files(SaveOutcome::Failed, 2, 1, SaveFailure::OutputFile), true,
         QStringLiteral("The messages could not be saved. ") + ResText(20050) +
             QStringLiteral("\nMessages saved: 2\nMessages not saved: 1"),
         false, kMessageError},
        {Files(SaveOutcome::SourceUnreadable, 0, 0), false,
         QStringLiteral("Error in opening file."), false, kMessageError},
    };
    for (const auto& c : cases) {
        const SaveResultText text = MailFilesSaveResult(c.result, c.holdsFile);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.saved, c.saved) << text.text.toStdString();
        EXPECT_EQ(text.picture, c.picture) << text.text.toStdString();
        // The link follows the presence of files and not success: a stopped or failed save that
        // left files behind still offers the folder, while saved stays false.
        EXPECT_EQ(text.showLink, c.holdsFile) << text.text.toStdString();
    }
}

// A save that could not read its source fails with the system's cause, and the window accounts
// for every item: written, written in part, not written.
TEST(SaveResultText, ASourceThatCouldNotBeReadIsAFailureWithTheCounts) {
    engine::SaveJobResult pst =
        Pst(SaveOutcome::Failed, 5, SaveFailure::SourceRead, "Input/output error");
    // Replaces the 5 and 2 set by Pst, so that the whole items are 3 + 0 = 3, beside 1 in part and
    // 5 not written.
    pst.counts.writtenByKind[1] = 3;
    pst.counts.writtenByKind[9] = 0;
    pst.counts.writtenInPart = 1;
    // There is no file size here, yet the counts must still appear. The reason also follows the
    // failure sentence directly, without the "The system gave this cause" line that other failures
    // use.
    const SaveResultText pstText = PstSaveResult(pst, std::nullopt);
    EXPECT_EQ(pstText.text,
              QStringLiteral("The repaired file could not be saved. The source file could not be "
                             "read: Input/output error\nItems saved: 3\nItems written in part: "
                             "1\nItems not saved: 5"));
    EXPECT_EQ(pstText.picture, kMessageError);
    EXPECT_FALSE(pstText.saved);

    engine::SaveJobResult files = Files(SaveOutcome::Failed, 4, 6, SaveFailure::SourceRead);
    files.reason = "the file became shorter while it was read";
    // Of the 4 files written 2 are partial, which leaves 4 - 2 = 2 for "Messages saved".
    files.counts.writtenInPart = 2;
    const SaveResultText filesText = MailFilesSaveResult(files, true);
    EXPECT_EQ(filesText.text,
              QStringLiteral("The messages could not be saved. The source file could not be read: "
                             "the file became shorter while it was read\nMessages saved: 2\nItems "
                             "written in part: 2\nMessages not saved: 6"));
    EXPECT_EQ(filesText.picture, kMessageError);
    EXPECT_FALSE(filesText.saved);
}

// Every item listed is in exactly one line: saved whole, written in part, not saved, not read;
// a line with nothing in it is left out.
TEST(SaveResultText, EachItemIsCountedOnce) {
    engine::SaveJobResult pst = Pst(SaveOutcome::CompletedWithItemsNotWritten, 5);
    // notRead is a share of notWritten, not an addition to it: 5 not written less 4 not read
    // leaves "Items not saved: 1". Adding both would count four items twice.
    pst.counts.notRead = 4;  // of the 5 not written
    EXPECT_EQ(PstSaveResult(pst, 1536).text,
              kSavedAt + QStringLiteral("\nItems saved: 7\nItems written in part: 1\nItems not "
                                        "saved: 1\nItems that could not be read: 4"));
    engine::SaveJobResult files = InPart(Files(SaveOutcome::CompletedWithItemsNotWritten, 6, 3), 2);
    // Here the unread items make up the whole of notWritten, 3 - 3 = 0, so the "Messages not
    // saved" line must disappear. The saved line is 6 - 2 = 4.
    files.counts.notRead = 3;
    EXPECT_EQ(MailFilesSaveResult(files, true).text,
              QStringLiteral("Messages saved: 4\nItems written in part: 2\nItems that could not "
                             "be read: 3"));
}

// Builds the result for a single mail. Passing no save outcome leaves the inner save result empty,
// as for a job that ended before any file was attempted.
std::optional<engine::SelectedMailResult> Mail(engine::SelectedMailOutcome outcome,
                                               std::optional<engine::SelectedMailSaveOutcome> save,
                                               bool file = false, std::string reason = {}) {
    engine::SelectedMailResult result;
    result.outcome = outcome;
    if (save) {
        engine::SelectedMailSaveResult& saved = result.saved.emplace();
        saved.outcome = *save;
        saved.reason = std::move(reason);
        if (file)
            saved.file = "/d/repaired {1_1_2026_0_0_0}/Hello.eml";
        // Filled for every save outcome on purpose of comparison: the Saved row expects no mention
        // of these parts and the SavedInPart row lists them, so the outcome decides whether they
        // are shown.
        saved.save.leftOut = {"attachment a.bin", "embedded message"};
    }
    return result;
}

// Needs a mail result that holds a value, because it is dereferenced unchecked; Mail always
// returns one.
std::optional<engine::SelectedMailResult> ReadFailed(std::optional<engine::SelectedMailResult> mail,
                                                     std::string reason) {
    mail->readFailure = std::move(reason);
    return mail;
}

// The expected folder is the parent of the saved file, without "Hello.eml". The last row passes no
// result at all and expects the bare failure sentence with no cause after it.
TEST(SaveResultText, OneMailOutcomes) {
    using O = engine::SelectedMailOutcome;
    using S = engine::SelectedMailSaveOutcome;
    const QString failed = QStringLiteral("The message could not be saved. ");
    const struct {
        std::optional<engine::SelectedMailResult> result;
        QString text;
        bool link;
        MessageKind picture;
    } cases[] = {
        {Mail(O::SaveRan, S::Saved, true),
         QStringLiteral("Message saved successfully.\nSaved in the folder: /d/repaired "
                        "{1_1_2026_0_0_0}"),
         true, kMessageInformation},
        {Mail(O::SaveRan, S::SavedInPart, true),
         QStringLiteral("Message saved successfully.\nSaved in the folder: /d/repaired "
                        "{1_1_2026_0_0_0}\nLeft out of the file: attachment a.bin, "
                        "embedded message"),
         true, kMessageInformation},
        {Mail(O::SaveRan, S::Failed, false, "disk full"), failed + QStringLiteral("disk full"),
         false, kMessageError},
        {Mail(O::SaveRan, S::Stopped), ResText(20046), false, kMessageInformation},
        {Mail(O::SaveRan, S::NotSaved), failed + ResText(20066), false, kMessageError},
        {Mail(O::StaleHandle, std::nullopt), failed + ResText(20064), false, kMessageError},
        {Mail(O::NotDecoded, std::nullopt), failed + ResText(20065), false, kMessageError},
        {Mail(O::SourceUnreadable, std::nullopt), QStringLiteral("Error in opening file."), false,
         kMessageError},
        {ReadFailed(Mail(O::SourceReadFailed, std::nullopt),
                    "the file changed after it was scanned"),
         failed + QStringLiteral("The source file could not be read: the file changed after it "
                                 "was scanned"),
         false, kMessageError},
        {std::nullopt, failed, false, kMessageError},
    };
    for (const auto& c : cases) {
        const SaveResultText text = OneMailSaveResult(c.result);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.showLink, c.link) << text.text.toStdString();
        // For one mail the link and the saved flag go together, so one column checks both. A mail
        // saved in part counts as saved here, unlike in the PST and mail file results.
        EXPECT_EQ(text.saved, c.link) << text.text.toStdString();
        EXPECT_EQ(text.picture, c.picture) << text.text.toStdString();
    }
}

// A value that itself contains "%s" must not be taken for a placeholder. Replacing the first "%s"
// found, again and again, would put "2" into the inserted value and give "a 2 b %s c".
TEST(SaveResultText, PlaceholdersTakeValuesAsTheyAre) {
    EXPECT_EQ(FillPlaceholders(QStringLiteral("a %s b %s c"),
                               {QStringLiteral("%s"), QStringLiteral("2")}),
              QStringLiteral("a %s b 2 c"));
}

TEST(SavedFolderOpen, OnlyARealFolderInsideTheDestination) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path dated = dir.path() / "repaired {1_2_2026_3_4_5}";
    fs::create_directory(dated);
    const fs::path outside = dir.path().parent_path();
    // The link lies inside the destination but leads back to the destination itself, so it must be
    // refused even though its target is a real folder.
    fs::create_directory_symlink(dir.path(), dir.path() / "link");
    std::ofstream(dir.path() / "file.txt") << "x";
    EXPECT_TRUE(IsSavedFolderToOpen(dated, dir.path()));
    EXPECT_FALSE(IsSavedFolderToOpen(dir.path() / "link", dir.path()));
    EXPECT_FALSE(IsSavedFolderToOpen(dir.path() / "file.txt", dir.path()));
    EXPECT_FALSE(IsSavedFolderToOpen(dir.path() / "missing", dir.path()));
    // The destination itself does not count as inside the destination.
    EXPECT_FALSE(IsSavedFolderToOpen(dir.path(), dir.path()));
    EXPECT_FALSE(IsSavedFolderToOpen(outside, dir.path()));
    // This path begins with the destination's text but climbs out of it: the first ".." leads to
    // the destination, the second to its parent. A plain comparison of prefixes would accept it.
    EXPECT_FALSE(IsSavedFolderToOpen(dated / ".." / "..", dir.path()));
    // Has to come before the file is written below, as the same folder is checked first empty and
    // then with one entry.
    EXPECT_FALSE(FolderHoldsEntry(dated));
    std::ofstream(dated / "a.eml") << "x";
    EXPECT_TRUE(FolderHoldsEntry(dated));
}

}  // namespace
}  // namespace velmarq::app
