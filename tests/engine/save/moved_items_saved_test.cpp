// Mails moved from "Inbox" to "Deleted Items" in a file that still holds the node-tree leaf page
// from before the move (same blocks, the old folder), found before the page the file's own tree
// now points to. The normal scan lists them in "Deleted Items", as the file's own tree does, and
// the PST saved from it keeps them there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/engine/preview/mail_item_builder.h"
#include "tests/engine/save/built_items_saved.h"
#include "tests/engine/save/store_items.h"
#include "tests/support/fixtures.h"
#include "tests/support/moved_leaf_page.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInbox = "Inbox";
constexpr const char* kDeleted = "Deleted Items";

std::uint32_t folderId(const StoreReading& reading, const std::string& path) {
    std::uint32_t found = 0;
    for (const SeenFolder& folder : reading.folders)
        if (folder.path == path) {
            EXPECT_EQ(found, 0u) << "two folders " << path;
            found = static_cast<std::uint32_t>(folder.nodeId);
        }
    return found;
}

// Subject -> folder of every item listed.
std::map<std::string, std::string> foldersOf(const StoreReading& reading) {
    std::map<std::string, std::string> out;
    for (const SeenItem& item : reading.items)
        out[item.subject] = item.folder;
    return out;
}

TEST(MovedItems, NormalScanListsAndSavesThemWhereTheFilesOwnTreeHasThem) {
    const std::map<std::string, std::string> expected = {
        {"Moved 1", kDeleted}, {"Moved 2", kDeleted}, {"Moved 3", kDeleted}, {"Stays", kInbox}};
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
        const pst::Layout& layout = unicode ? pst::Layout::unicode() : pst::Layout::ansi();
        velmarq::test::TempDir dir;
        const fs::path source = dir.path() / "moved.pst";
        std::vector<pst::DecodedItem> mails;
        for (const auto& [subject, folder] : expected)
            mails.push_back(MailItemBuilder().subject(subject).body(subject + " body").build());
        std::vector<ItemToSave> toSave;
        std::size_t i = 0;
        for (const auto& [subject, folder] : expected)
            toSave.push_back({&mails[i++], folder, "IPF.Note"});
        SaveBuiltItems(source, unicode, toSave);

        std::uint32_t inbox = 0, deleted = 0;
        {
            ScannedPst written(source, layout, /*advance=*/true);
            const StoreReading reading = ReadStore(written);
            inbox = folderId(reading, kInbox);
            deleted = folderId(reading, kDeleted);
        }
        ASSERT_NE(inbox, 0u);
        ASSERT_NE(deleted, 0u);
        std::vector<std::uint8_t> bytes = velmarq::test::readFile(source);
        const velmarq::test::LeafPageMove move =
            velmarq::test::LeaveLeafPageFromBeforeMove(bytes, layout, deleted, inbox);
        ASSERT_EQ(move.moved, 3u);
        velmarq::test::writeFile(source, bytes);

        for (const bool advance : {false, true}) {
            SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
            ScannedPst scanned(source, layout, advance);
            ASSERT_EQ(scanned.scan(), platform::ScanOutcome::Ok);
            EXPECT_EQ(foldersOf(ReadStore(scanned)), expected);

            const fs::path saved = dir.path() / (advance ? "advance.pst" : "normal.pst");
            const SaveJobResult result = scanned.saveWhole(saved);
            EXPECT_EQ(result.counts.notWritten, 0u);
            ScannedPst reread(saved, pst::Layout::unicode(), /*advance=*/true);
            EXPECT_EQ(foldersOf(ReadStore(reread)), expected);
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
