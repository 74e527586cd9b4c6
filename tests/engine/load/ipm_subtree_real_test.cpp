// The mail root named by each sample file's message store, through both scans: every file names a
// folder that the scan found, whatever the folder is called in the file's language.
#include <gtest/gtest.h>

#include "engine/load/ipm_subtree.h"
#include "platform/source_file.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/fixtures.h"

namespace velmarq::engine::test {
namespace {

// Scans the file, then reads the mail root's id from its message store. An empty result means that
// the scan failed or no id was read; found is written only once the scan has succeeded.
std::optional<std::uint64_t> mailRootOf(const std::string& name, bool advance, bool& found) {
    const pst::Layout& layout =
        name.starts_with("ansi/") ? pst::Layout::ansi() : pst::Layout::unicode();
    const std::string path = velmarq::test::fixturePath(name).string();
    platform::StopToken stop;
    // Held by base pointer so that both scans share the lookup below. Each branch scans through
    // its concrete type first and moves the index here only on success.
    std::unique_ptr<pst::PstIndex> index;
    if (advance) {
        auto tree = std::make_unique<pst::PstTreeIndex>(layout);
        if (pst::BuildTreeIndex(path, *tree, stop, nullptr).outcome != platform::ScanOutcome::Ok)
            return std::nullopt;
        index = std::move(tree);
    } else {
        auto scan = std::make_unique<pst::PstScanIndex>(layout);
        if (pst::BuildScanIndex(path, *scan, stop, nullptr).outcome != platform::ScanOutcome::Ok)
            return std::nullopt;
        index = std::move(scan);
    }
    platform::SourceFile file;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(file.open(path));
    pst::BlockReader reader(file, *index);
    // The procedure passed has to match the scan that filled the index.
    const auto id = ReadIpmSubtreeId(
        reader, *index, advance ? pst::ScanProcedure::Advance : pst::ScanProcedure::Normal);
    // The id is tested first, so an empty one is never dereferenced and counts as not found.
    found = id && index->nodes().findFirst(*id) != pst::kNoNode;
    return id;
}

TEST(IpmSubtreeReal, EverySampleNamesAFolderItHolds) {
    for (const char* name :
         {"ansi/pstsdk-sample2.pst", "ansi/pstsdk-test_ansi.pst",
          "unicode/aspose-source-all-kinds.pst", "unicode/empty-store.pst",
          "unicode/iped-test_sample.pst", "unicode/java-libpst-dist-list.pst",
          "unicode/pstsdk-sample1.pst", "unicode/pstsdk-submessage.pst",
          "unicode/pstsdk-test_unicode.pst", "unicode/ruby-msg-attachAndInline.pst",
          "unicode/ruby-msg-msgInMsg.pst"}) {
        for (bool advance : {false, true}) {
            // Reset for each scan, so a result from the previous round cannot carry over.
            bool found = false;
            const auto id = mailRootOf(name, advance, found);
            // A missing id ends the whole test here, before the message below dereferences it; an
            // id without a node is only recorded, and the remaining samples still run.
            ASSERT_TRUE(id) << name << " advance " << advance;
            EXPECT_TRUE(found) << name << " advance " << advance << " id " << std::hex << *id;
        }
    }
}

}  // namespace
}  // namespace velmarq::engine::test
