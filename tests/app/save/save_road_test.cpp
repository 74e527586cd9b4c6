// Saving what every sample file's scans recovered through the real window, offscreen: the command,
// the destination dialog with its folder browser, the progress dialog and the result, as a user
// meets them; then what independent readers find in what was saved, held against what the window
// listed.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "app/common/res_text.h"
#include "app/common/size_and_time_texts.h"
#include "app/shell/velmarq_app.h"
#include "pst/item/decoded_item.h"
#include "store/model/html_text.h"
#include "tests/app/jobs/gated_engine_sink.h"
#include "tests/app/save/save_driver.h"
#include "tests/app/shell/lost_folder_pst.h"
#include "tests/app/shell/window_listing.h"
#include "tests/app/shell/window_road.h"
#include "tests/engine/save/saved_file_readers.h"
#include "tests/platform/pdf/poppler.h"
#include "tests/support/fixtures.h"
#include "tests/support/menu_command.h"
#include "tests/support/pffexport.h"
#include "tests/support/reader_details.h"
#include "tests/support/reader_items.h"
#include "tests/support/rtf_text_oracle.h"
#include "tests/support/temp_dir.h"
#include "ui/mail/mail_report_ctrl.h"
#include "ui/mail/mail_view.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;

struct RoadCase {
    std::string fixture;
    bool advance = false;
};

void PrintTo(const RoadCase& c, std::ostream* os) {
    *os << c.fixture << (c.advance ? " (Advance Scan)" : " (normal scan)");
}

std::vector<RoadCase> RoadCases() {
    std::vector<RoadCase> cases;
    for (const std::string& fixture : test::fixturePsts({"ansi", "unicode", "damaged", "flipped"}))
        for (const bool advance : {false, true})
            cases.push_back({fixture, advance});
    return cases;
}

// The samples whose scans list no mail: a store without items, and the damaged file, in which
// the scans find a task only. EveryMailSavedAsFilesInEachFormat holds the list to the window's.
bool ListsNoMail(const RoadCase& c) {
    return c.fixture == "unicode/empty-store.pst" ||
           c.fixture == "damaged/aspose-bbt-root-overwritten.pst";
}

// The sample whose one mail lost bits of its attachment table: the Advance Scan's save writes it in
// part, and says so.
bool WritesInPart(const RoadCase& c) {
    return c.advance && c.fixture == "flipped/ruby-msg-msgInMsg-bits-flipped.pst";
}

std::vector<RoadCase> MailRoadCases() {
    std::vector<RoadCase> cases = RoadCases();
    std::erase_if(cases, ListsNoMail);
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<RoadCase>& info) {
    return test::testNameOf(info.param.fixture) + (info.param.advance ? "_Advance" : "_Normal");
}

class SaveRoadTest : public WindowRoadFixture, public ::testing::WithParamInterface<RoadCase> {
  public:
    void SetUp() override {
        WindowRoadFixture::SetUp();
        chooseSaveFolder = [this](QWidget*, const QString& title) {
            browsed.push_back(title);
            return QString::fromStdString((browseTo.empty() ? out.path() : browseTo).string());
        };
        saveClock = [] {
            return engine::SaveStartTime{
                .day = 13, .month = 12, .year = 2026, .hour = 7, .minute = 8, .second = 9};
        };
        Make();
        ASSERT_TRUE(OpenAndScan(test::fixturePath(GetParam().fixture)));
        if (GetParam().advance) {
            ASSERT_TRUE(AdvanceScan());
        }
        ASSERT_TRUE(Settle());
        listing = WindowListing(state());
    }

    // Command 32793 with every folder checked, the destination chosen through "Browse".
    void SaveAll(SaveDriver& driver, int format) {
        driver.format = format;
        driver.browse = true;
        frame->command(32793)->trigger();
        ASSERT_TRUE(Settle());
    }

    test::TempDir out;
    fs::path browseTo;  // what the folder browser answers; empty: out
    std::vector<QString> browsed;
    Listing listing;
};

std::string Describe(const Listing& items) {
    std::string text;
    for (const auto& [folder, kind, subject] : items)
        text += "  [" + folder + "] " + std::to_string(kind) + " \"" + subject + "\"\n";
    return text;
}

// A folder path without its first name: the window's tree shows the source's top folder under the
// source's name, the saved file names it "Top of Personal Folders", and readpst names it by the
// store's display name.
std::string BelowTop(const std::string& path) {
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// Contacts and lists are named by the window with their display name, by pffexport with their
// subject and by readpst with their file-as name; notes by the window with their text: those are
// compared by kind and folder only.
bool ComparedBySubject(std::uint32_t kind) {
    return kind != pst::ITEM_KIND_CONTACT && kind != pst::ITEM_KIND_DIST_LIST &&
           kind != pst::ITEM_KIND_STICKY_NOTE;
}

ListedItem Compared(const std::string& path, std::uint32_t kind, const std::string& subject) {
    return {BelowTop(path), kind, ComparedBySubject(kind) ? subject : std::string()};
}

Listing ReaderListing(const test::ReaderItems& items, const std::set<std::uint32_t>& kinds) {
    Listing listing;
    for (const test::ReaderItem& item : items.items) {
        std::string path;
        for (const std::string& name : item.folder)
            path += (path.empty() ? "" : "/") + name;
        if (kinds.contains(item.kind))
            listing.insert(Compared(path, item.kind, item.subject));
    }
    return listing;
}

Listing WindowCompared(const Listing& window, const std::set<std::uint32_t>& kinds) {
    Listing listing;
    for (const auto& [path, kind, subject] : window)
        if (kinds.contains(kind))
            // The window's folders hang below the source's root folder, which has no name.
            listing.insert(Compared(path.substr(path.starts_with("/") ? 1 : 0), kind, subject));
    return listing;
}

std::string Difference(const Listing& window, const Listing& reader) {
    Listing missing, extra;
    std::set_difference(window.begin(), window.end(), reader.begin(), reader.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(reader.begin(), reader.end(), window.begin(), window.end(),
                        std::inserter(extra, extra.end()));
    std::string text;
    if (!missing.empty())
        text += "listed by the window, not by the reader:\n" + Describe(missing);
    if (!extra.empty())
        text += "listed by the reader, not by the window:\n" + Describe(extra);
    return text;
}

const std::set<std::uint32_t> kEveryKind = {pst::ITEM_KIND_MAIL,        pst::ITEM_KIND_APPOINTMENT,
                                            pst::ITEM_KIND_CONTACT,     pst::ITEM_KIND_JOURNAL,
                                            pst::ITEM_KIND_STICKY_NOTE, pst::ITEM_KIND_TASK,
                                            pst::ITEM_KIND_DIST_LIST};
// readpst writes tasks, journal entries, notes and distribution lists of these files not at all
// (it skips an item that lacks its kind's properties): it is held to the other kinds.
const std::set<std::uint32_t> kReadpstKinds = {pst::ITEM_KIND_MAIL, pst::ITEM_KIND_APPOINTMENT,
                                               pst::ITEM_KIND_CONTACT};

// Items the window lists that neither reader shows, in the saved file as in the source.
struct NotShown {
    const char* fixture;  // null: every file
    const char* folder;   // below the top folder; "" for a folder beside it
    const char* subject;
    const char* reason;
};
const NotShown kNotShown[] = {
    {nullptr, "", "LocalFreebusy",
     "the free/busy message of the folder \"Freebusy Data\" beside the top folder"},
    {"ansi/pstsdk-test_ansi.pst", "Folder", "Post", "a post: readpst skips it in the source too"},
    {"unicode/pstsdk-test_unicode.pst", "Folder", "Post",
     "a post: readpst skips it in the source too"},
    {"unicode/pstsdk-test_unicode.pst", "", "Test",
     "a message of the top folder that readpst skips and pffexport leaves out in the source too"},
};

bool ShownByReaders(const std::string& fixture, const ListedItem& item) {
    const auto& [folder, kind, subject] = item;
    return std::none_of(std::begin(kNotShown), std::end(kNotShown), [&](const NotShown& n) {
        return (!n.fixture || fixture == n.fixture) && folder == n.folder && subject == n.subject;
    });
}

// The window's listing as a reader of the saved file must show it.
Listing ExpectedOfReader(const std::string& fixture, const Listing& window,
                         const std::set<std::uint32_t>& kinds) {
    Listing expected;
    for (const ListedItem& item : WindowCompared(window, kinds))
        if (ShownByReaders(fixture, item))
            expected.insert(item);
    return expected;
}

// The folders pffexport exported, below the top folder.
std::set<std::string> PffexportFolders(const fs::path& pst, const fs::path& work) {
    const test::PffExport exported = test::runPffexport(pst, work / "folders");
    EXPECT_TRUE(exported.succeeded);
    std::set<std::string> folders;
    test::WalkPffexport(
        exported.root, [](const fs::path&, std::uint32_t, const std::string&) {},
        [&](const fs::path& dir) {
            folders.insert(BelowTop(fs::relative(dir, exported.root).generic_string()));
        });
    return folders;
}

// The window's folders below the top folder.
std::set<std::string> WindowFoldersBelowTop(const app::RecoveryState& state) {
    std::set<std::string> folders;
    for (const std::string& path : WindowFolders(state)) {
        const std::string below = BelowTop(path.substr(path.starts_with("/") ? 1 : 0));
        if (!below.empty())
            folders.insert(below);
    }
    return folders;
}

// The PST header's version: 14 or 15 for the ANSI layout, 23 or more for Unicode.
std::uint16_t PstVersion(const fs::path& pst) {
    const std::vector<std::uint8_t> bytes = test::readFile(pst);
    if (bytes.size() < 12 || bytes[0] != '!' || bytes[1] != 'B' || bytes[2] != 'D' ||
        bytes[3] != 'N')
        return 0;
    return static_cast<std::uint16_t>(bytes[10] | bytes[11] << 8);
}

// Saves as PST through the window and holds what both readers list against the window's listing;
// the path written, for the caller's own checks.
fs::path SaveAsPstAndRead(SaveRoadTest& road) {
    SaveDriver driver;
    road.SaveAll(driver, engine::SAVE_ALL_PST);
    const std::string& fixture = road.GetParam().fixture;
    const fs::path expectedPath =
        road.out.path() / (fs::path(fixture).stem().string() + " Repaired.pst");
    if (road.state().folders().empty()) {
        // Nothing was loaded: the command is not even offered.
        EXPECT_FALSE(road.frame->command(32793)->isEnabled());
        EXPECT_TRUE(road.browsed.empty());
        EXPECT_TRUE(driver.pstResults.empty());
        EXPECT_TRUE(road.out.entries().empty());
        return {};
    }
    EXPECT_EQ(road.browsed, std::vector<QString>{app::ResText(485)});
    EXPECT_EQ(road.state().m_strOutputPath, expectedPath);
    EXPECT_TRUE(fs::is_regular_file(expectedPath));
    if (driver.pstResults.size() != 1u || !fs::is_regular_file(expectedPath)) {
        ADD_FAILURE() << "no result of the save";
        return {};
    }
    const QString size = QString::fromStdString(
        app::CutSizeText(fs::file_size(expectedPath), app::kSearchSizeForms));
    // Then the count of the items written.
    EXPECT_TRUE(driver.pstResults[0].startsWith(QStringLiteral("Repaired File Saved at : \n\n") +
                                                QString::fromStdString(expectedPath.string()) +
                                                QStringLiteral(" \n\n Repaired File Size : ") +
                                                size + QStringLiteral(" \nItems saved: ")))
        << driver.pstResults[0].toStdString();

    const fs::path work = road.out.path() / "readers";
    const auto pff = test::PffexportItems(expectedPath, work);
    EXPECT_TRUE(pff.succeeded) << "pffexport fails on " << expectedPath;
    EXPECT_EQ(Difference(ExpectedOfReader(fixture, road.listing, kEveryKind),
                         ReaderListing(pff, kEveryKind)),
              "")
        << "pffexport";
    const auto readpst = test::ReadpstItems(expectedPath, work);
    EXPECT_TRUE(readpst.succeeded) << "readpst fails on " << expectedPath;
    EXPECT_EQ(Difference(ExpectedOfReader(fixture, road.listing, kReadpstKinds),
                         ReaderListing(readpst, kReadpstKinds)),
              "")
        << "readpst";
    const std::set<std::string> exported = PffexportFolders(expectedPath, work);
    for (const std::string& folder : WindowFoldersBelowTop(road.state()))
        EXPECT_TRUE(exported.contains(folder)) << "folder not saved: " << folder;
    return expectedPath;
}

TEST_P(SaveRoadTest, SavedAsPstTheReadersListWhatTheWindowListed) {
    const fs::path written = SaveAsPstAndRead(*this);
    if (!written.empty()) {
        EXPECT_GE(PstVersion(written), 23u);
    }
}

// The settings value "PstLayout" = "ANSI" asks for the older layout.
class SaveRoadAnsiTest : public SaveRoadTest {
  public:
    void SetUp() override {
        QSettings settings(app::CVelmarqApp::instance()->SettingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("PstLayout"), QStringLiteral("ANSI"));
        settings.sync();
        SaveRoadTest::SetUp();
    }
    void TearDown() override {
        SaveRoadTest::TearDown();
        QSettings settings(app::CVelmarqApp::instance()->SettingsFilePath(), QSettings::IniFormat);
        settings.remove(QStringLiteral("PstLayout"));
        settings.sync();
    }
};

TEST_P(SaveRoadAnsiTest, SavedInTheAnsiLayoutTheReadersListWhatTheWindowListed) {
    const fs::path written = SaveAsPstAndRead(*this);
    ASSERT_FALSE(written.empty());
    const std::uint16_t version = PstVersion(written);
    EXPECT_TRUE(version == 14 || version == 15) << version;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveRoadAnsiTest,
                         ::testing::Values(RoadCase{"ansi/pstsdk-sample2.pst", false},
                                           RoadCase{"unicode/aspose-source-all-kinds.pst", true}),
                         CaseName);

// ---- every mail as a file ----

std::string Collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
        if (space) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = test::readFile(path);
    return {bytes.begin(), bytes.end()};
}

// The labels of the header block, from the string table.
std::vector<std::string> HeaderLabels() {
    std::vector<std::string> labels;
    for (const int id : {243, 255, 213, 104, 250, 312})
        labels.push_back(app::ResText(id).toStdString());
    return labels;
}

// What a reader made of one saved file: the subject it read (nothing when it reads none), or the
// visible text of a document, in which the header lines are looked for.
struct FileReading {
    std::optional<std::string> subject;
    std::optional<std::string> text;
    std::string error;
};

using FormatReader = std::vector<FileReading> (*)(const std::vector<fs::path>&, const fs::path&);

std::vector<FileReading> ReadMsg(const std::vector<fs::path>& files, const fs::path& work) {
    std::vector<FileReading> out;
    for (const engine::test::MsgListing& listing : engine::test::ListMsgFiles(files, work)) {
        FileReading reading;
        reading.error = listing.error;
        const auto subject = listing.texts.find("__substg1.0_0037001F");
        reading.subject = subject == listing.texts.end() ? std::string() : subject->second;
        out.push_back(reading);
    }
    // msgconvert turns every file into a MIME message.
    const engine::test::MsgconvertRun converted = engine::test::ConvertWithMsgconvert(files, work);
    for (const std::string& failure : converted.failures)
        ADD_FAILURE() << "msgconvert fails on " << failure;
    return out;
}

std::vector<FileReading> ReadEml(const std::vector<fs::path>& files, const fs::path& work) {
    std::vector<FileReading> out;
    for (const engine::test::EmlFacts& facts : engine::test::ReadEmlFiles(files, work)) {
        FileReading reading;
        reading.error = facts.error;
        const std::vector<std::string> subjects = facts.values("m", "Subject");
        reading.subject = subjects.empty() ? std::string() : subjects.front();
        out.push_back(reading);
    }
    return out;
}

std::vector<FileReading> ReadRtf(const std::vector<fs::path>& files, const fs::path&) {
    std::vector<FileReading> out;
    for (const fs::path& file : files) {
        FileReading reading;
        reading.text = test::unrtfText(file);
        if (!reading.text)
            reading.error = "unrtf fails";
        out.push_back(reading);
    }
    return out;
}

std::vector<FileReading> ReadHtml(const std::vector<fs::path>& files, const fs::path&) {
    std::vector<FileReading> out;
    for (const fs::path& file : files) {
        const std::string content = ReadText(file);
        FileReading reading;
        const QString decoded = QString::fromUtf8(content.data(), std::ssize(content));
        if (decoded.toUtf8().toStdString() != content)
            reading.error = "not UTF-8";
        reading.text = store::htmlToText(content);
        out.push_back(reading);
    }
    return out;
}

std::vector<FileReading> ReadPdf(const std::vector<fs::path>& files, const fs::path& work) {
    std::vector<FileReading> out;
    for (const test::ToolRun& run :
         test::runPopplerOnEach("pdftotext", "-enc UTF-8", files, work)) {
        FileReading reading;
        if (run.status != 0)
            reading.error = "pdftotext fails: " + run.err;
        reading.text = test::withoutBidiControls(run.out);
        out.push_back(reading);
    }
    return out;
}

struct FileFormat {
    int format;
    const char* name;
    const char* extension;
    FormatReader read;
    bool readsSubject;  // the reader gives each file's subject
    bool latin1Text;    // the reader gives Latin-1: non-ASCII subjects are not looked for
    bool trimsSubject;  // the blanks at the ends of a MIME header's text are not kept
    // The string table's labels (by number) the header blocks must show: the PDF page has no date
    // line.
    std::vector<int> labels;
};

const FileFormat kFileFormats[] = {
    {engine::SAVE_ALL_MSG, "MSG", ".msg", ReadMsg, true, false, false, {}},
    {engine::SAVE_ALL_EML, "EML", ".eml", ReadEml, true, false, false, {}},
    {engine::SAVE_ALL_RTF, "RTF", ".rtf", ReadRtf, false, true, false, {243, 255, 213, 250}},
    {engine::SAVE_ALL_HTML, "HTML", ".html", ReadHtml, false, false, false, {243, 255, 213, 250}},
    {engine::SAVE_ALL_PDF, "PDF", ".pdf", ReadPdf, false, false, false, {243, 213, 250}},
};

// The one sample whose mails carry no date: their header blocks have no date line.
constexpr const char* kUndatedMail = "unicode/java-libpst-dist-list.pst";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::multiset<std::string> WindowMailSubjects(const Listing& listing, bool trimmed = false) {
    std::multiset<std::string> subjects;
    for (const auto& [folder, kind, subject] : listing)
        if (kind == pst::ITEM_KIND_MAIL)
            subjects.insert(trimmed ? Trimmed(subject) : subject);
    return subjects;
}

std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The document's text shows the header line of the subject, and every label of the header block
// it shows is one of the string table's.
void ExpectHeaderLines(const FileFormat& format, const fs::path& file, const std::string& text,
                       const std::multiset<std::string>& subjects,
                       std::set<std::string>& labelsSeen) {
    const std::string shown = Collapsed(text);
    for (const std::string& label : HeaderLabels())
        if (shown.find(label + ":") != std::string::npos ||
            shown.find(label + " :") != std::string::npos)
            labelsSeen.insert(label);
    bool found = false;
    for (const std::string& subject : subjects) {
        if (subject.empty() || (format.latin1Text && !IsAscii(subject)))
            found = true;
        else
            found = shown.find(app::ResText(250).toStdString() + ": " + Collapsed(subject)) !=
                    std::string::npos;
        if (found)
            break;
    }
    EXPECT_TRUE(found) << format.name << " " << file
                       << " shows no subject line of the window's mail:\n"
                       << shown.substr(0, 600);
}

TEST_P(SaveRoadTest, EveryMailSavedAsFilesInEachFormat) {
    // The cases the one-mail save leaves out are those, and only those, that list no mail.
    EXPECT_EQ(WindowMailSubjects(listing).empty(), ListsNoMail(GetParam()));
    if (state().folders().empty()) {
        EXPECT_FALSE(frame->command(32793)->isEnabled());
        return;
    }
    const std::multiset<std::string> subjects = WindowMailSubjects(listing);
    for (const FileFormat& format : kFileFormats) {
        SCOPED_TRACE(format.name);
        const fs::path destination = out.path() / format.name;
        fs::create_directory(destination);
        browseTo = destination;
        // The save before left the tree unchecked: the user checks it again.
        auto* tree = const_cast<app::IFolderTree*>(frame->folderTree());
        if (tree->CheckStates()[state().m_hTreeRoot] != engine::kCheckChecked)
            tree->ToggleCheck(state().m_hTreeRoot);
        SaveDriver driver;
        SaveAll(driver, format.format);
        ASSERT_EQ(driver.mailResults.size(), 1u);
        const fs::path dated = destination / "repaired {13_12_2026_7_8_9}";
        const std::vector<fs::path> files = FilesBelow(dated);
        EXPECT_EQ(files.size(), subjects.size());
        if (subjects.empty()) {
            // Nothing written, no empty dated folder left.
            EXPECT_FALSE(fs::exists(dated));
            EXPECT_EQ(driver.linkShown, std::vector<bool>{false});
            continue;
        }
        const QString savedIn =
            QStringLiteral("\nSaved in the folder: ") + QString::fromStdString(dated.string());
        EXPECT_EQ(driver.mailResults[0],
                  WritesInPart(GetParam())
                      ? QStringLiteral("Messages saved: 0\nItems written in part: ") +
                            QString::number(files.size()) + savedIn
                      : QStringLiteral("Message saved successfully.\nMessages saved: ") +
                            QString::number(files.size()) + savedIn);
        EXPECT_EQ(driver.linkShown, std::vector<bool>{true});
        EXPECT_EQ(state().m_strRepairedFolder, dated);
        for (const fs::path& file : files)
            EXPECT_EQ(file.extension(), format.extension) << file;

        const std::vector<FileReading> readings =
            format.read(files, out.path() / "work" / format.name);
        ASSERT_EQ(readings.size(), files.size());
        std::multiset<std::string> read;
        std::set<std::string> labelsSeen;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(readings[i].error, "") << files[i];
            if (readings[i].subject)
                read.insert(*readings[i].subject);
            if (readings[i].text)
                ExpectHeaderLines(format, files[i], *readings[i].text, subjects, labelsSeen);
        }
        if (format.readsSubject) {
            EXPECT_EQ(read, WindowMailSubjects(listing, format.trimsSubject));
        } else {
            EXPECT_TRUE(read.empty());
        }
        for (const int label : format.labels)
            if (label != 255 || GetParam().fixture != kUndatedMail) {
                EXPECT_TRUE(labelsSeen.contains(app::ResText(label).toStdString())) << label;
            }
    }
}

// ---- one mail from the mail view's Save As ----

std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct SaveAsCommand {
    int command;                // of the mail view's Save As menu
    const FileFormat* allMail;  // the format of the same file type, for its reader
};

const SaveAsCommand kSaveAsCommands[] = {
    {32817, &kFileFormats[0]}, {32818, &kFileFormats[1]}, {32840, &kFileFormats[2]},
    {32842, &kFileFormats[3]}, {32844, &kFileFormats[4]},
};

// Picks the first mail of the first folder that holds one, in the real mail view; false when no
// folder holds a mail.
bool SelectFirstMail(SaveRoadTest& road, ui::CMailView& view) {
    for (const app::itemsintreeview& folder : road.state().folders()) {
        const auto* rows = std::get_if<app::MailChain>(&folder.pItems);
        if (!rows || folder.nItemCount == 0)
            continue;
        road.frame->ShowFolderItems(folder.hItem);
        EXPECT_TRUE(road.Settle());
        QAbstractItemModel* model = view.grid().model();
        for (int i = 0; i < model->rowCount(); ++i) {
            view.grid().setCurrentIndex(model->index(i, 0));
            EXPECT_TRUE(road.Settle());
            if (view.CurrentRow() && view.CurrentRow()->nKind == pst::ITEM_KIND_MAIL)
                return true;
        }
    }
    return false;
}

// The cases of samples that list mail: the one-mail save needs one.
class SaveRoadMailTest : public SaveRoadTest {};

TEST_P(SaveRoadMailTest, OneMailFromTheMailViewsSaveAsInEachFormat) {
    frame->resize(1100, 760);
    frame->show();
    auto* view = dynamic_cast<ui::CMailView*>(frame->frameWindow(app::kMailWindow));
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(WindowMailSubjects(listing).empty());
    ASSERT_TRUE(SelectFirstMail(*this, *view));
    const std::string subject = view->CurrentRow()->strSubject;
    int chosen = 0;
    view->SetPopupTracker([&](QMenu& menu, const QPoint&) { return FindCommand(menu, chosen); });
    const QRect rowArea = view->grid().visualRect(view->grid().currentIndex());
    const QPoint onRow = view->grid().viewport()->mapToGlobal(rowArea.center());

    for (const SaveAsCommand& command : kSaveAsCommands) {
        const FileFormat& format = *command.allMail;
        SCOPED_TRACE(format.name);
        const fs::path destination = out.path() / format.name;
        fs::create_directory(destination);
        browseTo = destination;
        opened.clear();
        SaveDriver driver;
        driver.browse = true;
        driver.clickLink = true;
        chosen = command.command;
        view->OnContextMenu(onRow);
        ASSERT_TRUE(Settle());
        // One new dated folder holding one file, which the link opened.
        const fs::path dated = destination / "repaired {13_12_2026_7_8_9}";
        const QString saved = QStringLiteral("Message saved successfully.\nSaved in the folder: ") +
                              QString::fromStdString(dated.string());
        ASSERT_EQ(driver.mailResults.size(), 1u);
        if (WritesInPart(GetParam())) {
            // What the file lacks is named below.
            EXPECT_TRUE(driver.mailResults[0].startsWith(
                saved + QStringLiteral("\nLeft out of the file: ")))
                << driver.mailResults[0].toStdString();
        } else {
            EXPECT_EQ(driver.mailResults[0], saved);
        }
        EXPECT_EQ(driver.linkShown, std::vector<bool>{true});
        EXPECT_EQ(Entries(destination), std::vector<fs::path>{dated});
        const std::vector<fs::path> first = FilesBelow(dated);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].parent_path(), dated);
        EXPECT_EQ(first[0].extension(), format.extension);
        EXPECT_EQ(opened, std::vector<std::string>{
                              QUrl::fromLocalFile(QString::fromStdString(dated.string()))
                                  .toString()
                                  .toStdString()});
        const std::vector<FileReading> readings =
            format.read(first, out.path() / "work" / format.name);
        ASSERT_EQ(readings.size(), 1u);
        EXPECT_EQ(readings[0].error, "");
        EXPECT_EQ(readings[0].subject.has_value(), format.readsSubject);
        if (readings[0].subject) {
            EXPECT_EQ(*readings[0].subject, format.trimsSubject ? Trimmed(subject) : subject);
        }
        std::set<std::string> labelsSeen;
        if (readings[0].text)
            ExpectHeaderLines(format, first[0], *readings[0].text, {subject}, labelsSeen);

        // The same mail again, at the same save time: a second file, the first untouched.
        const std::vector<std::uint8_t> firstBytes = test::readFile(first[0]);
        view->OnContextMenu(onRow);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(driver.mailResults.size(), 2u);
        const std::vector<fs::path> both = FilesBelow(dated);
        EXPECT_EQ(both.size(), 2u);
        EXPECT_EQ(test::readFile(first[0]), firstBytes);
        EXPECT_EQ(Entries(destination), std::vector<fs::path>{dated});
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveRoadTest, ::testing::ValuesIn(RoadCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Fixtures, SaveRoadMailTest, ::testing::ValuesIn(MailRoadCases()),
                         CaseName);

// ---- only a subfolder checked ----

// A file, and the one folder checked in its tree: its parent holds items of its own, and becomes
// partly checked with every folder above it.
struct PartialRoadCase {
    const char* name;
    const char* fixture;  // null: the made file with nested folders
    const char* checked;
    bool mail;  // the checked folder holds mail: it is saved as files too
};

void PrintTo(const PartialRoadCase& c, std::ostream* os) {
    *os << c.name;
}

std::string PartialCaseName(const ::testing::TestParamInfo<PartialRoadCase>& info) {
    return info.param.name;
}

const PartialRoadCase kPartialRoadCases[] = {
    {"NestedMade", nullptr, "Alpha", true},
    {"OfflineHolidays", "4k/pst-extractor-outlook-com.ost", "United States holidays", false},
};

class PartialSaveRoadTest : public WindowRoadFixture,
                            public ::testing::WithParamInterface<PartialRoadCase> {
  public:
    void SetUp() override {
        WindowRoadFixture::SetUp();
        chooseSaveFolder = [this](QWidget*, const QString&) {
            return QString::fromStdString(destination.string());
        };
        saveClock = [] {
            return engine::SaveStartTime{
                .day = 13, .month = 12, .year = 2026, .hour = 7, .minute = 8, .second = 9};
        };
        // The save's reports pass the gate once it is armed; the scan's never do.
        wrapEngineSink = [this](std::shared_ptr<engine::EngineSink> inner) {
            if (!gate)
                return inner;
            return std::shared_ptr<engine::EngineSink>(
                std::make_shared<GatedEngineSink>(gate, std::move(inner)));
        };
        Make();
        source = GetParam().fixture ? test::fixturePath(GetParam().fixture)
                                    : out.write("nested.pst", NestedFoldersWithOrphansPst());
        ASSERT_TRUE(OpenAndScan(source));
        ASSERT_TRUE(Settle());
        listing = WindowListing(state());
    }

    // Leaves only the case's folder checked, with everything below it: the folders above it
    // become partly checked. Returns how many folders are partly checked.
    int CheckOnlyTheFolder() {
        app::IFolderTree& tree = *const_cast<app::IFolderTree*>(frame->folderTree());
        if (tree.CheckStates()[state().m_hTreeRoot] != app::kUnchecked)
            tree.ToggleCheck(state().m_hTreeRoot);
        const auto folder = std::find_if(
            state().folders().begin(), state().folders().end(),
            [](const app::itemsintreeview& f) { return f.name == GetParam().checked; });
        EXPECT_NE(folder, state().folders().end()) << "no folder " << GetParam().checked;
        if (folder == state().folders().end())
            return 0;
        tree.ToggleCheck(folder->hItem);
        const app::FolderCheckStates states = tree.CheckStates();
        EXPECT_EQ(states.at(state().m_hTreeRoot), app::kPartlyChecked);
        return static_cast<int>(std::count_if(
            state().folders().begin(), state().folders().end(), [&](const app::itemsintreeview& f) {
                const auto found = states.find(f.hItem);
                return found != states.end() && found->second == app::kPartlyChecked;
            }));
    }

    // Saves in the format through the window, the save held at its first report while the
    // progress bar's range is read; the bar's steps are read as the dialog closes.
    void Save(SaveDriver& driver, int format) {
        gate = std::make_shared<JobGate>(1);
        driver.format = format;
        driver.browse = true;
        driver.onProgress = [this](app::CSavePstFileDlg& dialog) {
            ASSERT_TRUE(ProcessEventsUntil([&] { return gate->IsHeld(); }));
            progressTotal = dialog.progressBar()->maximum();
            QObject::connect(&dialog, &QDialog::finished,
                             [this, &dialog] { progressSteps = dialog.steps(); });
            gate->Release();
        };
        progressTotal = progressSteps = -1;
        frame->command(32793)->trigger();
        ASSERT_TRUE(Settle());
        gate.reset();
    }

    test::TempDir out;
    fs::path source;
    fs::path destination;
    Listing listing;
    std::shared_ptr<JobGate> gate;
    int progressTotal = -1;
    int progressSteps = -1;
};

// The window's folder path of a folder of that name.
std::string WindowPathOf(const app::RecoveryState& state, const std::string& name) {
    for (const std::string& path : WindowFolders(state))
        if (path == name || path.ends_with("/" + name))
            return path;
    return {};
}

// The items with their folder's own name for its path: the window and the readers name the
// folders above it each in their own way (an offline store's mail root among them).
Listing ByFolderName(const Listing& listing) {
    Listing named;
    for (const auto& [path, kind, subject] : listing)
        named.insert({path.substr(path.rfind('/') + 1), kind, subject});
    return named;
}

Listing ListedIn(const Listing& listing, const std::string& folder) {
    Listing in;
    for (const ListedItem& item : listing)
        if (std::get<0>(item) == folder)
            in.insert(item);
    return in;
}

// With only a subfolder checked, the new PST and the files hold its items and none of its
// partly checked parent's; the progress bar counts those items and one for each partly checked
// folder made to hold it, steps once for each item saved, and the result names as many.
TEST_P(PartialSaveRoadTest, OnlyTheCheckedSubfoldersItemsAreSaved) {
    const std::string checked = WindowPathOf(state(), GetParam().checked);
    ASSERT_FALSE(checked.empty()) << "no folder " << GetParam().checked;
    const Listing wanted = ListedIn(listing, checked);
    ASSERT_FALSE(wanted.empty());
    // The parent's own items are what the save must leave out.
    ASSERT_FALSE(ListedIn(listing, checked.substr(0, checked.rfind('/'))).empty());
    const int items = static_cast<int>(wanted.size());
    const std::string fixture = GetParam().fixture ? GetParam().fixture : "";

    destination = out.path() / "PST";
    fs::create_directory(destination);
    const int partly = CheckOnlyTheFolder();
    ASSERT_GT(partly, 0);
    std::vector<QString> pstResults;
    {
        // One driver at a time acts on the dialogs.
        SaveDriver driver;
        Save(driver, engine::SAVE_ALL_PST);
        pstResults = driver.pstResults;
    }
    ASSERT_EQ(pstResults.size(), 1u);
    EXPECT_TRUE(pstResults[0].contains(app::ResTextWith(20410, QString::number(items))))
        << pstResults[0].toStdString();
    EXPECT_EQ(progressTotal, items + partly);
    EXPECT_EQ(state().m_nPartialSaveTotal, items + partly);
    EXPECT_EQ(progressSteps, items);
    const fs::path saved = destination / (source.stem().string() + " Repaired.pst");
    ASSERT_TRUE(fs::is_regular_file(saved));
    const fs::path work = out.path() / "readers";
    const struct {
        const char* name;
        test::ReaderItems (*read)(const fs::path&, const fs::path&);
        const std::set<std::uint32_t>& kinds;
    } readers[] = {{"pffexport", test::PffexportItems, kEveryKind},
                   {"readpst", test::ReadpstItems, kReadpstKinds}};
    for (const auto& reader : readers) {
        const test::ReaderItems read = reader.read(saved, work / reader.name);
        EXPECT_TRUE(read.succeeded) << reader.name;
        EXPECT_EQ(Difference(ByFolderName(ExpectedOfReader(fixture, wanted, reader.kinds)),
                             ByFolderName(ReaderListing(read, reader.kinds))),
                  "")
            << reader.name;
    }
    if (!GetParam().mail)
        return;

    const std::multiset<std::string> subjects = WindowMailSubjects(wanted);
    ASSERT_EQ(subjects.size(), wanted.size());
    for (const FileFormat& format : kFileFormats) {
        SCOPED_TRACE(format.name);
        destination = out.path() / format.name;
        fs::create_directory(destination);
        EXPECT_EQ(CheckOnlyTheFolder(), partly);
        SaveDriver driver;
        Save(driver, format.format);
        ASSERT_EQ(driver.mailResults.size(), 1u);
        EXPECT_TRUE(driver.mailResults[0].contains(app::ResTextWith(20054, QString::number(items))))
            << driver.mailResults[0].toStdString();
        EXPECT_EQ(progressTotal, items + partly);
        EXPECT_EQ(progressSteps, items);
        const std::vector<fs::path> files = FilesBelow(destination / "repaired {13_12_2026_7_8_9}");
        ASSERT_EQ(files.size(), subjects.size());
        for (const fs::path& file : files)
            EXPECT_EQ(file.parent_path().filename(), GetParam().checked) << file;
        std::multiset<std::string> read;
        for (const FileReading& reading : format.read(files, out.path() / "work" / format.name)) {
            EXPECT_EQ(reading.error, "");
            if (reading.subject)
                read.insert(*reading.subject);
        }
        if (format.format == engine::SAVE_ALL_MSG || format.format == engine::SAVE_ALL_EML) {
            EXPECT_EQ(read, subjects);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PartialSaveRoadTest, ::testing::ValuesIn(kPartialRoadCases),
                         PartialCaseName);

}  // namespace
}  // namespace velmarq::testing
