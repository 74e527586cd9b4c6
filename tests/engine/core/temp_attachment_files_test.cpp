// Attachment files in the temporary folder: the names and their fallbacks, files made new with
// mode 0600 holding every byte, six attempts, and deletion by the owner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/core/temp_attachment_files.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

// Builds a record with just the fields these tests need. A name passed as nullopt stays absent,
// which the tests keep apart from an empty string.
pst::AttachmentRecord attachment(std::optional<std::string> longName,
                                 std::optional<std::string> shortName,
                                 std::vector<std::uint8_t> content = {}) {
    pst::AttachmentRecord a;
    a.pszLongFilename = std::move(longName);
    a.pszFilename = std::move(shortName);
    // Without content, pbData and cbData both keep the record's defaults. Otherwise the size comes
    // from the same vector as the bytes, so the two agree.
    if (!content.empty()) {
        a.pbData = pst::RawValue(content);
        a.cbData = static_cast<std::uint32_t>(content.size());
    }
    return a;
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty vector, just
// as an empty file does.
std::vector<std::uint8_t> contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TempAttachmentFiles, Names) {
    struct Case {
        const char* label;
        pst::AttachmentRecord record;
        std::string name;
        std::string extension;
    };
    // An empty long name counts as absent, so the short name is used. The last separator of either
    // kind ends the folder part, and the extension is looked for only after it: "v1.2/readme" has
    // none, although its folder has a dot.
    Case cases[] = {
        {"long name first", attachment("Quarterly report.xlsx", "QUARTE~1.XLS"),
         "Quarterly report.xlsx", ".xlsx"},
        {"short name", attachment(std::nullopt, "NOTES.TXT"), "NOTES.TXT", ".TXT"},
        {"empty long name", attachment("", "NOTES.TXT"), "NOTES.TXT", ".TXT"},
        {"no name", attachment(std::nullopt, std::nullopt), "fileno 0", ""},
        {"unix folder part", attachment("/home/a/b.txt", std::nullopt), "b.txt", ".txt"},
        {"windows folder part", attachment("C:\\docs\\b.txt", std::nullopt), "b.txt", ".txt"},
        {"both separators", attachment("x/y\\z.doc", std::nullopt), "z.doc", ".doc"},
        {"dot in the folder part", attachment("v1.2/readme", std::nullopt), "readme", ""},
        {"no extension", attachment("Makefile", std::nullopt), "Makefile", ""},
    };
    for (const Case& c : cases) {
        // Starts at 0 for each case, so the nameless record gives "fileno 0" wherever it stands in
        // the table.
        std::uint32_t unnamed = 0;
        const AttachmentName name = NameOfAttachment(c.record, unnamed);
        EXPECT_EQ(name.name, c.name) << c.label;
        EXPECT_EQ(name.extension, c.extension) << c.label;
    }
    // One counter shared by two calls: the first nameless attachment takes number 0 and moves the
    // counter on, so the second becomes "fileno 1".
    std::uint32_t unnamed = 0;
    NameOfAttachment(attachment(std::nullopt, std::nullopt), unnamed);
    EXPECT_EQ(NameOfAttachment(attachment(std::nullopt, std::nullopt), unnamed).name, "fileno 1");
}

TEST(TempAttachmentFiles, FileNames) {
    const AttachmentName plain{"a.txt", ".txt"};
    const AttachmentName longExtension{"a.longext", ".longext"};
    // 20-byte folder and a 240-byte name: past the limit.
    const AttachmentName longName{std::string(236, 'x') + ".pdf", ".pdf"};
    // 205 bytes ending in "é" (C3 A9) across byte 200: cut before the character.
    const AttachmentName cutName{std::string(199, 'y') + "\xC3\xA9" + "zzzz", ""};
    struct Case {
        const char* label;
        AttachmentName name;
        // The file number is separate from the attempt: number 3 at attempt 2 gives "3a.txt", so
        // the digit in the name comes from here.
        std::uint32_t n;
        std::size_t folderBytes;
        // Counted from 0. Attempts up to 2 put the number before the attachment's own name; the
        // cases for 3 and 5 expect "unknown" and the number instead.
        int attempt;
        std::string expected;
    };
    // A name that is too long becomes the number, "Unknownfile" and the number plus one: 4 gives
    // "4Unknownfile5". Both fallback forms keep a short extension such as ".pdf" and drop
    // ".abcdef" or ".longext". The filtered case loses its outer dots, the control byte and the
    // slash. In the last case, 199 bytes fit and the two-byte character would end at byte 201, so
    // it goes whole.
    const Case cases[] = {
        {"number and name", plain, 0, 20, 0, "0a.txt"},
        {"later attempt, next number", plain, 3, 20, 2, "3a.txt"},
        {"too long", longName, 0, 20, 0, "0Unknownfile1.pdf"},
        {"too long, long extension", AttachmentName{std::string(240, 'x'), ".abcdef"}, 4, 20, 0,
         "4Unknownfile5"},
        {"fallback", plain, 3, 20, 3, "unknown3.txt"},
        {"fallback, long extension", longExtension, 5, 20, 5, "unknown5"},
        {"filtered",
         AttachmentName{
             "..\x01se/cret.",
             ".",
         },
         0, 20, 0, "0secret"},
        {"cut at a character", cutName, 0, 20, 0, "0" + std::string(199, 'y')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempFileName(c.name, c.n, c.folderBytes, c.attempt), c.expected) << c.label;
}

TEST(TempAttachmentFiles, WritesPrivateFilesAndDeletesThem) {
    velmarq::test::TempDir folder;
    fs::path first, second, tiny;
    {
        // Lives in an inner block so that its destructor deletes the files before the folder is
        // checked below, while the folder itself still exists.
        TempAttachmentFiles files(folder.path());
        // This attachment and the next have the same name; only the number in front, 0 and then 1,
        // keeps their files apart.
        const auto a = files.Write(attachment("same.txt", std::nullopt, {'a', 'b', 'c'}));
        const auto b = files.Write(attachment("same.txt", std::nullopt, {'d'}));
        const auto c = files.Write(attachment("empty.bin", std::nullopt));
        // Must come before the results are dereferenced. The attachment without content has to
        // give a file as well.
        ASSERT_TRUE(a && b && c);
        first = a->path;
        second = b->path;
        tiny = c->path;
        EXPECT_EQ(first, folder.path() / "0same.txt");
        EXPECT_EQ(second, folder.path() / "1same.txt");
        EXPECT_EQ(a->displayName, "same.txt");
        EXPECT_EQ(contentOf(first), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
        EXPECT_EQ(contentOf(second), (std::vector<std::uint8_t>{'d'}));
        EXPECT_TRUE(contentOf(tiny).empty());
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        // The mask removes the file type bits from st_mode, leaving the permissions: read and
        // write for the owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(files.files().nodes().size(), 3u);
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(TempAttachmentFiles, AFileKeptForAnotherProgramOutlivesTheOthers) {
    velmarq::test::TempDir folder;
    fs::path kept;
    {
        TempAttachmentFiles files(folder.path());
        const auto a = files.Write(attachment("open me.pdf", std::nullopt, {'%'}));
        const auto b = files.Write(attachment("other.txt", std::nullopt, {'x'}));
        ASSERT_TRUE(a && b);
        kept = a->path;
        // Keeping a file takes it out of the set to be deleted. That works once per file, so the
        // same path is refused the second time, as is a path that was never written.
        EXPECT_TRUE(files.Keep(kept));
        EXPECT_FALSE(files.Keep(kept));
        EXPECT_FALSE(files.Keep(folder.path() / "never made"));
    }
    // After the destructor has run, the kept file is the only entry left; "1other.txt" is gone.
    EXPECT_EQ(folder.entries(), std::vector<fs::path>{kept});
}

TEST(TempAttachmentFiles, SixAttemptsThenSkipped) {
    velmarq::test::TempDir folder;
    // Exactly the names that six attempts build from number 0: number and attempt rise together,
    // so the form changes at 3. Leaving one out would let the write succeed.
    for (const char* taken :
         {"0a.txt", "1a.txt", "2a.txt", "unknown3.txt", "unknown4.txt", "unknown5.txt"})
        std::ofstream(folder.path() / taken) << "old";
    TempAttachmentFiles files(folder.path());
    // With all six names taken, the result is empty and no file is listed for deletion, so the
    // destructor leaves the old ones alone.
    EXPECT_FALSE(files.Write(attachment("a.txt", std::nullopt, {'n', 'e', 'w'})));
    EXPECT_TRUE(files.files().empty());
    // The next attachment goes on from number 6; what was there is untouched.
    const auto next = files.Write(attachment("a.txt", std::nullopt, {'n'}));
    ASSERT_TRUE(next);
    // The failed attempts used up numbers 0 to 5. The attempt count starts again for each
    // attachment, so the name has its ordinary form and not "unknown6.txt".
    EXPECT_EQ(next->path, folder.path() / "6a.txt");
    EXPECT_EQ(contentOf(folder.path() / "0a.txt"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(TempAttachmentFiles, FourthAttemptUsesUnknownName) {
    velmarq::test::TempDir folder;
    // Takes the names of attempts 0 to 2 only, so the fourth attempt, with number 3, finds its
    // fallback name free.
    for (const char* taken : {"0a.txt", "1a.txt", "2a.txt"})
        std::ofstream(folder.path() / taken) << "old";
    TempAttachmentFiles files(folder.path());
    const auto written = files.Write(attachment("a.txt", std::nullopt, {'x'}));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->path, folder.path() / "unknown3.txt");
}

}  // namespace
}  // namespace velmarq::engine
