/*
 * Compares two ways of telling a file's format: by its header, and by counting its leaf pages.
 * Each sample is read once, copied for every variant, damaged in memory, written out and given to
 * both DetectFromLeafPages and DetectPstFormat. The page count serves as the reference: where it
 * finds pages, full detection must agree with it, and where it finds none, an intact header
 * decides. Two more tests cover real 4 KB-page files and files that have lost all their node
 * pages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pst/detect/format_detection.h"
#include "pst/ndb/header.h"
#include "pst/scan/normal_scan.h"
#include "tests/support/fixtures.h"
#include "tests/support/ndb_validator.h"
#include "tests/support/temp_dir.h"

namespace velmarq::pst {
namespace {

using platform::ScanOutcome;

// A damaged copy of a file. Returns the layout its header names when the header stays intact.
using Damage =
    std::function<const Layout*(std::vector<std::uint8_t>&, const Layout&, const HeaderFields&)>;

// Clears at most one page and stops at the end of the file. An offset at or past the end changes
// nothing, which also keeps the subtraction below from wrapping around.
void zeroPage(std::vector<std::uint8_t>& file, const Layout& layout, std::uint64_t ib) {
    if (ib < file.size())
        std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(ib),
                    std::min<std::uint64_t>(layout.page.size, file.size() - ib), 0);
}

// Encodes the whole header anew instead of patching fields in place, so a changed root or width
// still gives a header that detection accepts as intact. The file must be at least as long as the
// header.
void writeHeader(std::vector<std::uint8_t>& file, const Layout& layout,
                 const HeaderContents& contents) {
    const auto header = encodeHeader(layout, contents);
    std::copy(header.begin(), header.end(), file.begin());
}

struct Variant {
    const char* name;
    Damage damage;
};

// The first entry must stay the undamaged one, since the test recognises it by its position. Each
// function gets a fresh copy of the bytes and returns the layout that the header names afterwards,
// or null when the header can no longer be believed.
const Variant kVariants[] = {
    {"as found", [](auto&, const Layout& l, const auto&) { return &l; }},
    {"header CRC broken",
     [](auto& f, const Layout&, const auto&) -> const Layout* {
         // Flipping all bits of a byte changes it whatever its value, so the stored CRC cannot
         // match by chance.
         f[100] ^= 0xFF;
         return nullptr;
     }},
    {"header names the other width",
     [](auto& f, const Layout& l, const HeaderFields& h) {
         // Only the header changes width; the pages keep their own. Header and pages now
         // contradict each other, and the pages must win wherever any are counted.
         const Layout& other = l.isAnsi() ? Layout::unicode() : Layout::ansi();
         writeHeader(f, other, h.contents);
         return &other;
     }},
    {"node-tree root zeroed",
     [](auto& f, const Layout& l, const HeaderFields& h) {
         zeroPage(f, l, h.contents.roots.nbtRootIb);
         return &l;
     }},
    {"block-tree root zeroed",
     [](auto& f, const Layout& l, const HeaderFields& h) {
         zeroPage(f, l, h.contents.roots.bbtRootIb);
         return &l;
     }},
    {"node-tree root past the end",
     [](auto& f, const Layout& l, const HeaderFields& h) {
         HeaderContents moved = h.contents;
         // The root starts inside the file but only half of it fits: with 512-byte pages it begins
         // 256 bytes before the end. A check of the start offset alone would let it through.
         moved.roots.nbtRootIb = f.size() - l.page.size / 2;
         writeHeader(f, l, moved);
         return &l;
     }},
};

struct Read {
    std::vector<std::uint8_t> bytes;
    const Layout* layout = nullptr;
    HeaderFields header;
};

// The layout stays null when the header names none, and callers must check that before using it.
// The header fields keep their defaults if they cannot be parsed.
Read readSample(const std::string& name) {
    Read r;
    r.bytes = test::readFixture(name);
    r.layout = test::layoutOfHeader(r.bytes);
    if (r.layout)
        if (auto fields = parseHeaderFields(*r.layout, r.bytes))
            r.header = *fields;
    return r;
}

// On every sample file, whole or damaged, the header's word gives the page count's verdict;
// where the page count finds nothing, an intact header still names the layout.
TEST(HeaderDetection, GivesThePageCountsVerdictOnEverySampleAndDamagedVariant) {
    for (const auto& name : test::fixturePsts({"ansi", "unicode", "damaged", "flipped"})) {
        const Read sample = readSample(name);
        ASSERT_NE(sample.layout, nullptr) << name;
        for (const auto& v : kVariants) {
            // A new copy for each variant, so that damage does not add up from one to the next.
            auto bytes = sample.bytes;
            const Layout* named = v.damage(bytes, *sample.layout, sample.header);
            test::TempDir dir;
            const std::string path = dir.write("f.pst", bytes).string();
            platform::StopToken stop;
            const DetectResult counted = DetectFromLeafPages(path, stop, nullptr);
            const DetectResult r = DetectPstFormat(path, stop, nullptr);
            const std::string what = name + ", " + v.name;
            // Compares the two name pointers, not their text; v refers into kVariants, so they are
            // equal for the first entry alone. Samples under damaged/ are left out because their
            // roots are not whole even as found.
            const bool rootsWhole = v.name == kVariants[0].name && !name.starts_with("damaged/");
            // The header gives the answer in two cases: its roots check out, or counting finds no
            // page and the header is still intact. With a zeroed root and leaf pages left, the
            // answer comes from the count.
            EXPECT_EQ(r.fromHeader, rootsWhole || (counted.counts.total == 0 && named)) << what;
            if (counted.counts.total > 0) {
                EXPECT_EQ(r.kind, counted.kind) << what;
                EXPECT_EQ(r.unicode4kPages, counted.unicode4kPages) << what;
                EXPECT_EQ(r.outcome, ScanOutcome::Ok) << what;
            } else {
                EXPECT_EQ(r.kind, named ? named->pstKind() : PST_KIND_NONE) << what;
                EXPECT_EQ(r.outcome, named ? ScanOutcome::Ok : ScanOutcome::NotPst) << what;
            }
        }
    }
}

// A real offline file of the 4 KB-page layout is told as such by its header and by its leaf pages.
TEST(HeaderDetection, FindsTheLayoutOfARealOfflineFile) {
    for (const auto& name : test::fixtureFiles({"4k"}, ".ost")) {
        const std::string path = test::fixturePath(name).string();
        platform::StopToken stop;
        const DetectResult counted = DetectFromLeafPages(path, stop, nullptr);
        const DetectResult r = DetectPstFormat(path, stop, nullptr);
        // Both ways must reach the same verdict independently, so a fault in one is not hidden by
        // the other.
        for (const DetectResult& d : {counted, r}) {
            EXPECT_EQ(d.outcome, ScanOutcome::Ok) << name;
            EXPECT_EQ(d.kind, PST_KIND_UNICODE) << name;
            EXPECT_TRUE(d.unicode4kPages) << name;
        }
        EXPECT_TRUE(r.fromHeader) << name;
    }
}

// A file whose header is whole but whose node pages are all gone is a PST in which the scan
// finds nothing, not "not a PST".
TEST(HeaderDetection, AllNodePagesLostLeavesAPstWithNothingFound) {
    for (const char* name : {"ansi/pstsdk-test_ansi.pst", "unicode/pstsdk-sample1.pst"}) {
        Read sample = readSample(name);
        ASSERT_NE(sample.layout, nullptr) << name;
        const Layout& layout = *sample.layout;
        auto& bytes = sample.bytes;
        // Walks whole pages on page-size boundaries, so the type bytes read below lie inside the
        // file. A page counts as a node page when both copies of its type byte say so; branch
        // pages are cleared as well as leaves.
        for (std::uint64_t ib = 0; ib + layout.page.size <= bytes.size(); ib += layout.page.size)
            if (bytes[ib + layout.page.ptype] == kPtypeNbt &&
                bytes[ib + layout.page.ptype + 1] == kPtypeNbt)
                zeroPage(bytes, layout, ib);
        test::TempDir dir;
        const std::string path = dir.write("f.pst", bytes).string();
        platform::StopToken stop;
        // Confirms that no leaf page is left to count, so the Ok below can come from the header
        // alone.
        ASSERT_EQ(DetectFromLeafPages(path, stop, nullptr).outcome, ScanOutcome::NotPst) << name;

        const DetectResult r = DetectPstFormat(path, stop, nullptr);
        EXPECT_EQ(r.outcome, ScanOutcome::Ok) << name;
        EXPECT_EQ(r.kind, layout.pstKind()) << name;
        EXPECT_TRUE(r.fromHeader) << name;
        PstScanIndex index(*Layout::forKind(r.kind, r.unicode4kPages));
        const auto scanned = BuildScanIndex(path, index, stop, nullptr);
        // Only NotPst is ruled out here; the point is that the scan accepts the file and leaves
        // the index empty.
        EXPECT_NE(scanned.outcome, ScanOutcome::NotPst) << name;
        EXPECT_TRUE(index.empty()) << name;
    }
}

}  // namespace
}  // namespace velmarq::pst
