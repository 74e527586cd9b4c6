// A file whose node tree names a parent cycle: a folder's entry names a message as its parent,
// and that message's entry names the folder. Through both scans the load lists the message once.
#include <gtest/gtest.h>

#include <algorithm>

#include "pst/ltp/context_writer.h"
#include "pst/ltp/property_types.h"
#include "tests/engine/load/fixture_load.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using pst::PropertyToWrite;

constexpr std::uint32_t kMessageStore = 0x21;  // where the node tree's walk begins
// The low five bits of a node id give the node's type: 0x02 marks a folder (0x122, 0x8022, 0x8042)
// and 0x04 a message (0x200024, 0x200044), so an id added here must keep the bits of its kind.
constexpr std::uint32_t kRootFolder = 0x122;
constexpr std::uint32_t kTopFolder = 0x8022;
constexpr std::uint32_t kCycleFolder = 0x8042;
constexpr std::uint32_t kCycleMessage = 0x200024;
constexpr std::uint32_t kPlainMessage = 0x200044;

using velmarq::test::textProperty;

std::uint64_t addContext(velmarq::test::PstBuilder& b, std::vector<PropertyToWrite> props) {
    return velmarq::test::addPropertyContext(b, pst::Layout::unicode(), std::move(props));
}

std::uint64_t addFolder(velmarq::test::PstBuilder& b, const char* name) {
    return velmarq::test::addFolderContext(b, pst::Layout::unicode(), name);
}
std::uint64_t addMessage(velmarq::test::PstBuilder& b, const char* subject) {
    return velmarq::test::addMessageContext(b, pst::Layout::unicode(), "IPM.Note", subject);
}

std::vector<std::uint8_t> cycleFile() {
    velmarq::test::PstBuilder b(pst::Layout::unicode(), pst::NDB_CRYPT_NONE);
    b.addNode({kMessageStore, addContext(b, {textProperty(0x3001, "Store")}), 0, 0});
    b.addNode({kRootFolder, addFolder(b, ""), 0, kRootFolder});
    b.addNode({kTopFolder, addFolder(b, "Top of Personal Folders"), 0, kRootFolder});
    // This entry and the next close the loop: going up from 0x8042 gives 0x200024, whose parent is
    // 0x8042 again, so neither chain reaches the root folder at 0x122.
    b.addNode({kCycleFolder, addFolder(b, "Cycle"), 0, kCycleMessage});
    b.addNode({kCycleMessage, addMessage(b, "Looped"), 0, kCycleFolder});
    // A message outside the loop, under a folder that does lead up to the root; it shows that the
    // loop does not cost the rest of the file its items.
    b.addNode({kPlainMessage, addMessage(b, "Plain"), 0, kTopFolder});
    return b.build();
}

TEST(TreeLoadCycle, AMessageInAParentCycleIsListedOnce) {
    velmarq::test::TempDir dir;
    const auto path = dir.write("cycle.pst", cycleFile());
    for (const bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "Advance Scan" : "normal scan");
        Loaded loaded;
        loadFile(path.string(), pst::Layout::unicode(), advance, loaded);
        // A refused scan leaves no load to judge, so the test ends here, without trying the other
        // scan.
        ASSERT_EQ(loaded.scan, platform::ScanOutcome::Ok);
        EXPECT_EQ(loaded.outcome, TreeLoadOutcome::Completed);
        std::size_t looped = 0, plain = 0;
        for (const ItemDoneRecord& item : loaded.sink.items) {
            // Counted rather than searched for, since a lost message (0) and one reached twice (2)
            // must both fail; an item without a subject adds to neither count.
            looped += item.subject == "Looped";
            plain += item.subject == "Plain";
        }
        EXPECT_EQ(looped, 1u);
        EXPECT_EQ(plain, 1u);
    }
}

}  // namespace
}  // namespace velmarq::engine::test
