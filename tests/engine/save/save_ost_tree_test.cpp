// An OST-like file built in the test: the message store names no mail root but names its
// deleted-items folder, which has a localised name; node 0x8022 is the calendar, a folder whose
// context holds no content counts; the free/busy folder lies beside the mail root. Through both
// scans the load lists the calendar's appointment in the calendar, and the saved PST keeps every
// folder in its own place under its own name, with no folder added to the top folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "pst/ltp/context_writer.h"
#include "pst/ltp/property_types.h"
#include "tests/engine/load/fixture_load.h"
#include "tests/engine/load/listed_folders.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;
using pst::PropertyToWrite;
using velmarq::test::FiledItems;
using Paths = std::vector<std::string>;

constexpr std::uint32_t kMessageStore = 0x21;
constexpr std::uint32_t kRootFolder = 0x122;
constexpr std::uint32_t kCalendar = 0x8022;
constexpr std::uint32_t kMailRoot = 0x8042;
constexpr std::uint32_t kWastebasket = 0x8062;
constexpr std::uint32_t kFreeBusy = 0x8082;
constexpr std::uint32_t kInbox = 0x80a2;

using velmarq::test::longProperty;
using velmarq::test::textProperty;

// A folder's entry id: flags, the store's provider id, the folder's node id.
PropertyToWrite entryId(std::uint16_t id, std::uint32_t nid) {
    std::vector<std::uint8_t> bytes(20, 0x11);
    std::fill(bytes.begin(), bytes.begin() + 4, 0);
    const auto n = velmarq::test::le32(nid);
    bytes.insert(bytes.end(), n.begin(), n.end());
    return velmarq::test::binaryProperty(id, bytes);
}

std::uint64_t addContext(velmarq::test::PstBuilder& b, std::vector<PropertyToWrite> props) {
    return velmarq::test::addPropertyContext(b, pst::Layout::unicode(), std::move(props));
}

std::uint64_t addFolder(velmarq::test::PstBuilder& b, const char* name, const char* cls,
                        bool counts = true) {
    std::vector<PropertyToWrite> props = {textProperty(0x3001, name)};
    if (*cls)
        props.push_back(textProperty(0x3613, cls));
    if (counts) {
        props.push_back(longProperty(0x3602, 1));
        props.push_back(longProperty(0x3603, 0));
    }
    return addContext(b, props);
}

// A folder of a built file under the folder `parent`; without counts its context holds none.
struct FolderNode {
    std::uint32_t nid;
    std::uint32_t parent;
    const char* name;
    const char* cls;
    bool counts = true;
};

// A message of a built file in the folder `parent`.
struct MessageNode {
    std::uint32_t nid;
    std::uint32_t parent;
    const char* cls;
    const char* subject;
};

// The message store with the given properties, then the folders and the messages in that order.
std::vector<std::uint8_t> buildFile(std::vector<PropertyToWrite> store,
                                    const std::vector<FolderNode>& folders,
                                    const std::vector<MessageNode>& messages) {
    velmarq::test::PstBuilder b(pst::Layout::unicode(), pst::NDB_CRYPT_NONE);
    b.addNode({kMessageStore, addContext(b, std::move(store)), 0, 0});
    for (const FolderNode& f : folders)
        b.addNode({f.nid, addFolder(b, f.name, f.cls, f.counts), 0, f.parent});
    for (const MessageNode& m : messages)
        b.addNode(
            {m.nid,
             velmarq::test::addMessageContext(b, pst::Layout::unicode(), m.cls, m.subject, "Body"),
             0, m.parent});
    return b.build();
}

std::vector<std::uint8_t> ostLikeFile() {
    return buildFile({textProperty(0x3001, "Mailbox"), entryId(0x35E3, kWastebasket)},
                     {{kRootFolder, kRootFolder, "", ""},
                      {kCalendar, kMailRoot, "Calendar", "IPF.Appointment", false},
                      {kMailRoot, kRootFolder, "Top of Information Store", ""},
                      {kWastebasket, kMailRoot, "Elementos eliminados", "IPF.Note"},
                      {kFreeBusy, kRootFolder, "Freebusy Data", ""},
                      {kInbox, kMailRoot, "Inbox", "IPF.Note"}},
                     {{0x200024, kCalendar, "IPM.Appointment", "Meeting"},
                      {0x200044, kInbox, "IPM.Note", "Hello"},
                      {0x200064, kWastebasket, "IPM.Note", "Thrown away"},
                      {0x200084, kFreeBusy, "IPM.Microsoft.ScheduleData.FreeBusy", "Busy"}});
}

// An offline file as Outlook writes one today: the mail folders two levels below the root folder
// (root, "Root - Mailbox", "IPM_SUBTREE"), system folders beside them, and a store that names
// none of its folders.
std::vector<std::uint8_t> deepOstLikeFile() {
    constexpr std::uint32_t kMailbox = 0x8042, kSubtree = 0x8062, kFinder = 0x8082,
                            kPublic = 0x80a2, kDeepInbox = 0x80c2, kDeepCalendar = 0x80e2;
    return buildFile({textProperty(0x3001, "Mailbox")},
                     {{kRootFolder, kRootFolder, "", ""},
                      {kMailbox, kRootFolder, "Root - Mailbox", ""},
                      {kSubtree, kMailbox, "IPM_SUBTREE", ""},
                      {kFinder, kMailbox, "Finder", ""},
                      {kPublic, kRootFolder, "Root - Public", ""},
                      {kDeepInbox, kSubtree, "Inbox", "IPF.Note"},
                      {kDeepCalendar, kSubtree, "Calendar", "IPF.Appointment"}},
                     {{0x200024, kDeepInbox, "IPM.Note", "Hello"},
                      {0x200044, kDeepCalendar, "IPM.Appointment", "Meeting"},
                      {0x200064, kFinder, "IPM.Note", "Found"},
                      {0x200084, kPublic, "IPM.Note", "Public"}});
}

// The file at `path` scanned, saved whole into a new PST in `dir` and that PST loaded back.
void saveAndLoadBack(const fs::path& path, bool advance, const fs::path& dir, Loaded& back) {
    ScannedPst source(path, pst::Layout::unicode(), advance);
    ASSERT_EQ(source.scan(), platform::ScanOutcome::Ok);
    const SaveJobResult result =
        source.saveWhole(dir / (path.stem().string() + (advance ? "-advance.pst" : "-normal.pst")));
    ASSERT_EQ(result.outcome, SaveOutcome::Completed) << result.reason;
    EXPECT_EQ(result.counts.notWritten + result.counts.writtenInPart, 0u);
    loadFile(result.pstPath.string(), pst::Layout::unicode(), false, back);
    ASSERT_EQ(back.scan, platform::ScanOutcome::Ok);
}

// The file written into a fresh folder and, through each scan, loaded as that scan lists it or
// (`saved`) saved whole by it and the new PST loaded back; `check` looks at each load.
void forEachScan(const std::vector<std::uint8_t>& file, bool saved,
                 const std::function<void(const Loaded&)>& check) {
    velmarq::test::TempDir dir;
    const auto path = dir.write("ost-like.pst", file);
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
        Loaded loaded;
        if (saved)
            saveAndLoadBack(path, advance, dir.path(), loaded);
        else
            loadFile(path.string(), pst::Layout::unicode(), advance, loaded);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(loaded.scan, platform::ScanOutcome::Ok);
        check(loaded);
    }
}

TEST(SaveOstTree, TheCalendarWithoutCountsIsAFolder) {
    forEachScan(ostLikeFile(), false, [](const Loaded& loaded) {
        EXPECT_EQ(
            FolderPathsOf(loaded.sink),
            (Paths{"Freebusy Data", "Top of Information Store", "Top of Information Store/Calendar",
                   "Top of Information Store/Elementos eliminados",
                   "Top of Information Store/Inbox"}));
        const FiledItems filed = FiledBy(loaded.sink);
        EXPECT_EQ(filed.count({"Top of Information Store/Calendar",
                               {pst::ITEM_KIND_APPOINTMENT, "Meeting"}}),
                  1u);
    });
}

// The file saved whole through both scans and loaded back has these folders and items.
void expectSavedPlaces(const std::vector<std::uint8_t>& file, const Paths& folders,
                       const FiledItems& items) {
    forEachScan(file, true, [&](const Loaded& back) {
        EXPECT_EQ(FolderPathsOf(back.sink), folders);
        EXPECT_EQ(FiledBy(back.sink), items);
    });
}

TEST(SaveOstTree, EveryFolderKeepsItsPlaceAndName) {
    expectSavedPlaces(
        ostLikeFile(),
        {"Freebusy Data", "Search Root", "Top of Personal Folders",
         "Top of Personal Folders/Calendar", "Top of Personal Folders/Elementos eliminados",
         "Top of Personal Folders/Inbox"},
        {
            {"Freebusy Data", {pst::ITEM_KIND_MAIL, "Busy"}},
            {"Top of Personal Folders/Calendar", {pst::ITEM_KIND_APPOINTMENT, "Meeting"}},
            {"Top of Personal Folders/Elementos eliminados", {pst::ITEM_KIND_MAIL, "Thrown away"}},
            {"Top of Personal Folders/Inbox", {pst::ITEM_KIND_MAIL, "Hello"}},
        });
}

// The mail root two levels down becomes the top folder; the folders above and beside it keep
// their place outside it, and nothing is added but the new store's own folders.
TEST(SaveOstTree, TheMailRootIsFoundBelowTheRootsChildren) {
    expectSavedPlaces(
        deepOstLikeFile(),
        {"Root - Mailbox", "Root - Mailbox/Finder", "Root - Public", "Search Root",
         "Top of Personal Folders", "Top of Personal Folders/Calendar",
         "Top of Personal Folders/Deleted Items", "Top of Personal Folders/Inbox"},
        {
            {"Root - Mailbox/Finder", {pst::ITEM_KIND_MAIL, "Found"}},
            {"Root - Public", {pst::ITEM_KIND_MAIL, "Public"}},
            {"Top of Personal Folders/Calendar", {pst::ITEM_KIND_APPOINTMENT, "Meeting"}},
            {"Top of Personal Folders/Inbox", {pst::ITEM_KIND_MAIL, "Hello"}},
        });
}

}  // namespace
}  // namespace velmarq::engine::test
