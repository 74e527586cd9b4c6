// Names of exported mail files and folders: mailbox text filtered and cut at whole code points,
// names never overwriting an entry, folders made only inside the dated folder and never through a
// symbolic link.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/files/export_names.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine {
namespace {

namespace fs = std::filesystem;

std::string repeat(std::string_view unit, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

const std::string kE = "\xC3\xA9";              // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";       // €, three bytes
const std::string kSmile = "\xF0\x9F\x98\x80";  // four bytes

void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

TEST(ExportNames, FolderName) {
    struct Case {
        std::string name, expected;
    };
    const std::vector<Case> cases = {
        {" a:b ", "a_b"},
        {"\\,/:?*\"<>|", "__________"},
        {"\t Sent Items \r\n", "Sent Items"},
        {"   ", "_"},  // never an empty step in the path
        {"Inbox.msg", "Inbox.msg"},
        {"..", "_"},
        {"../../etc", "_.._etc"},
        {"/abs", "_abs"},
        {kE + " " + kSmile + " ", kE + " " + kSmile},
        // The filter's byte limit cuts between characters: 66 whole euro signs are 198 bytes.
        {repeat(kEuro, 150), repeat(kEuro, 66)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFolderName(c.name), c.expected) << c.name;
}

TEST(ExportNames, Stem) {
    struct Case {
        std::string subject;
        std::size_t folderLength;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Re: a/b", 0, "Re ab"},
        {"Report.msg", 0, "Report.msg"},
        {repeat(kE, 50), 0, repeat(kE, 50)},
        {repeat(kE, 51), 0, repeat(kE, 40)},
        {repeat("a", 51), 0, repeat("a", 40)},
        // Removed characters do not count toward the length.
        {repeat("a", 48) + "::::", 0, repeat("a", 48)},
        {repeat(kSmile, 15), 236, repeat(kSmile, 10)},
        {repeat(kSmile, 15), 235, repeat(kSmile, 15)},
        {repeat(kSmile, 14), 300, repeat(kSmile, 14)},
        {repeat(kEuro, 60), 211, repeat(kEuro, 10)},
        {repeat(kEuro, 60), 210, repeat(kEuro, 40)},
        // A blank left at the end of a cut is dropped by the filter.
        {repeat("a", 9) + " " + repeat("b", 10), 300, repeat("a", 9)},
        {"", 0, "Unknown"},
        {"???", 0, "Unknown"},
        {"...", 0, "Unknown"},
        {"\x01\x02", 0, "Unknown"},
        {"_", 0, "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportStem(c.subject, c.folderLength), c.expected)
            << c.subject << " / " << c.folderLength;
}

TEST(ExportNames, UniqueNames) {
    enum class Taken { File, Folder, DanglingLink };
    struct Case {
        std::string name;
        SaveFormat format;  // SAVE_ONE_MSG: MakeUniqueMsgName
        std::vector<std::pair<std::string, Taken>> taken;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"x.msg", SAVE_ONE_MSG, {}, "x.msg"},
        {"x.msg", SAVE_ALL_MSG, {{"x.msg", Taken::File}}, "x0.msg"},
        {"x.msg", SAVE_ONE_MSG, {{"x.msg", Taken::File}, {"x0.msg", Taken::File}}, "x1.msg"},
        {"x.msg", SAVE_ONE_MSG, {{"x.msg", Taken::Folder}}, "x0.msg"},
        {"x.msg", SAVE_ONE_MSG, {{"x.msg", Taken::DanglingLink}}, "x0.msg"},
        {"x.eml", SAVE_ALL_EML, {{"x.eml", Taken::File}}, "x0.eml"},
        {"x.rtf", SAVE_ONE_RTF, {{"x.rtf", Taken::File}, {"x0.rtf", Taken::Folder}}, "x1.rtf"},
        {"x.html", SAVE_ALL_HTML, {{"x.html", Taken::File}}, "x.0.html"},
        {"x.pdf", SAVE_ONE_PDF, {{"x.pdf", Taken::DanglingLink}}, "x0.pdf"},
        // Only the file's extension is chosen: ".msg" in a folder name stays.
        {"a.msg/m.msg",
         SAVE_ONE_MSG,
         {{"a.msg", Taken::Folder}, {"a.msg/m.msg", Taken::File}},
         "a.msg/m0.msg"},
    };
    for (const Case& c : cases) {
        velmarq::test::TempDir dir;
        for (const auto& [name, kind] : c.taken) {
            const fs::path p = dir.path() / name;
            if (kind == Taken::File)
                touch(p);
            else if (kind == Taken::Folder)
                fs::create_directory(p);
            else
                fs::create_symlink(dir.path() / "nowhere", p);
        }
        const fs::path path = dir.path() / c.name;
        const bool msg = c.format == SAVE_ONE_MSG || c.format == SAVE_ALL_MSG;
        const ExportPathResult result =
            msg ? MakeUniqueMsgName(path) : MakeUniqueExportName(path, c.format);
        ASSERT_TRUE(result.path) << c.name << ": " << result.error;
        EXPECT_EQ(*result.path, dir.path() / c.expected) << c.name;
        // The name is only chosen; the finished file claims it.
        EXPECT_FALSE(fs::exists(fs::symlink_status(*result.path))) << c.name;
    }
}

TEST(ExportNames, UniqueNameFailures) {
    velmarq::test::TempDir dir;
    for (SaveFormat format : {SAVE_ALL_PST, SAVE_FORMAT_NONE}) {
        const ExportPathResult result = MakeUniqueExportName(dir.path() / "x.eml", format);
        EXPECT_FALSE(result.path) << format;
        EXPECT_FALSE(result.error.empty()) << format;
    }
    const ExportPathResult tooShort = MakeUniqueMsgName(".msg");
    EXPECT_FALSE(tooShort.path);
    EXPECT_FALSE(tooShort.error.empty());
}

// The numbering a save remembers gives the names a fresh search gives, in every order: equal
// names, names that are another's numbered form, entries there before the save, and a name given
// for a file that could not be written (free again, so given again).
TEST(ExportNames, RememberedNumberingGivesTheSameNames) {
    struct Step {
        const char* wanted;
        SaveFormat format;
        bool written;
    };
    const Step steps[] = {
        {"a.msg", SAVE_ALL_MSG, true},     {"a.msg", SAVE_ALL_MSG, true},
        {"a0.msg", SAVE_ALL_MSG, true},    {"a.msg", SAVE_ALL_MSG, true},
        {"a.msg", SAVE_ALL_MSG, false},    {"a.msg", SAVE_ALL_MSG, true},
        {"a1.msg", SAVE_ALL_MSG, true},    {"a.msg", SAVE_ALL_MSG, true},
        {"x.html", SAVE_ALL_HTML, true},   {"x.html", SAVE_ALL_HTML, true},
        {"x.0.html", SAVE_ALL_HTML, true}, {"x.html", SAVE_ALL_HTML, true},
        {"b.eml", SAVE_ALL_EML, true},     {"b.eml", SAVE_ALL_EML, true},
        {"b.eml", SAVE_ALL_EML, true},
    };
    velmarq::test::TempDir dir;
    // There before the save: a gap in the numbering of "b", and a folder of the name "a3.msg".
    touch(dir.path() / "b1.eml");
    fs::create_directory(dir.path() / "a3.msg");
    UniqueExportNames names;
    std::vector<std::string> given;
    for (const Step& step : steps) {
        const fs::path wanted = dir.path() / step.wanted;
        const ExportPathResult fresh = MakeUniqueExportName(wanted, step.format);
        const ExportPathResult remembered = names.next(wanted, step.format);
        ASSERT_TRUE(fresh.path && remembered.path) << step.wanted;
        EXPECT_EQ(*remembered.path, *fresh.path) << step.wanted;
        given.push_back(remembered.path->filename().string());
        if (step.written)
            touch(*remembered.path);
    }
    const std::vector<std::string> expected = {
        "a.msg",  "a0.msg",   "a00.msg",    "a1.msg",   "a2.msg", "a2.msg", "a10.msg", "a4.msg",
        "x.html", "x.0.html", "x.0.0.html", "x.1.html", "b.eml",  "b0.eml", "b2.eml"};
    EXPECT_EQ(given, expected);
}

// Many mails of one subject: every one gets a name, none over another.
TEST(ExportNames, TwentyThousandEqualNames) {
    velmarq::test::TempDir dir;
    UniqueExportNames names;
    const fs::path wanted = dir.path() / "Unknown.msg";
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        const ExportPathResult result = names.next(wanted, SAVE_ALL_MSG);
        ASSERT_TRUE(result.path) << i << ": " << result.error;
        ASSERT_FALSE(fs::exists(fs::symlink_status(*result.path))) << *result.path;
        touch(*result.path);
    }
    EXPECT_TRUE(fs::exists(dir.path() / ("Unknown" + std::to_string(kCount - 2) + ".msg")));
    EXPECT_EQ(dir.entries().size(), static_cast<std::size_t>(kCount));
}

TEST(ExportNames, FoldersMadeInsideTheDatedFolder) {
    struct Case {
        std::vector<std::string> names;
        std::string expected;  // relative to the dated folder
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{" Inbox ", "a:b"}, "Inbox/a_b"},
        {{"Inbox.msg", "   ", "x"}, "Inbox.msg/_/x"},
        // Names that would climb out of the dated folder become ordinary names inside it.
        {{"..", "../../etc", "/abs"}, "_/_.._etc/_abs"},
    };
    for (const Case& c : cases) {
        velmarq::test::TempDir root;
        const fs::path dated = root.path() / "repaired {1_2_2026_3_4_5}";
        const ExportPathResult result = CreateExportFolders(dated, c.names);
        ASSERT_TRUE(result.path) << c.expected << ": " << result.error;
        const fs::path expected = c.expected.empty() ? dated : dated / c.expected;
        EXPECT_EQ(*result.path, expected);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(expected))) << c.expected;
        // A second item of the same folder uses the folders already there.
        const ExportPathResult again = CreateExportFolders(dated, c.names);
        ASSERT_TRUE(again.path) << again.error;
        EXPECT_EQ(*again.path, expected);
    }
}

TEST(ExportNames, FoldersRefused) {
    enum class Planted { LinkForDated, LinkForInbox, FileForInbox, NoParent };
    for (Planted planted :
         {Planted::LinkForDated, Planted::LinkForInbox, Planted::FileForInbox, Planted::NoParent}) {
        velmarq::test::TempDir root;
        const fs::path elsewhere = root.path() / "elsewhere";
        fs::create_directory(elsewhere);
        fs::path dated = root.path() / "dated";
        switch (planted) {
            case Planted::LinkForDated:
                fs::create_directory_symlink(elsewhere, dated);
                break;
            case Planted::LinkForInbox:
                fs::create_directory(dated);
                fs::create_directory_symlink(elsewhere, dated / "Inbox");
                break;
            case Planted::FileForInbox:
                fs::create_directory(dated);
                touch(dated / "Inbox");
                break;
            case Planted::NoParent:
                dated = root.path() / "missing" / "dated";
                break;
        }
        const ExportPathResult result = CreateExportFolders(dated, {"Inbox", "Sub"});
        EXPECT_FALSE(result.path) << static_cast<int>(planted);
        EXPECT_FALSE(result.error.empty()) << static_cast<int>(planted);
        // Nothing is made through a link.
        EXPECT_TRUE(fs::is_empty(elsewhere)) << static_cast<int>(planted);
    }
}

}  // namespace
}  // namespace velmarq::engine
