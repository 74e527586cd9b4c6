/*
 * Checks that a file's format is told from the node-tree leaf pages it holds, and that each way
 * detection can end has its own outcome. The helpers build a mostly zero file in memory, place
 * leaf pages at chosen offsets, write the bytes to a temporary folder and run detection on that
 * path. Detection counts up to six pages in file order, and the kind follows from those votes. An
 * observer counts one progress step per counted page and can request a stop from inside a step,
 * which makes the stop tests repeatable. Further tests cover read failures, pages spread over a
 * large file and real sample files.
 */
#include "pst/detect/format_detection.h"

#include <gtest/gtest.h>

#include <vector>

#include "pst/ndb/bt_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/source_faults.h"
#include "tests/support/temp_dir.h"

namespace velmarq::pst {
namespace {

using platform::ScanOutcome;

// An NBT leaf page of the layout, as detection expects to find it.
std::vector<std::uint8_t> nbtLeafPage(const Layout& layout, std::uint8_t cEnt = 3) {
    std::vector<std::uint8_t> page(layout.page.size);
    // The entries stay zero: detection goes by the entry count, the maximum, the entry size and
    // the repeated type byte, so a page without real entries is enough. Level 0 makes it a leaf.
    finishBtPage(
        layout, page, 0,
        {cEnt, static_cast<std::uint16_t>(layout.nbtLeafMax),
         static_cast<std::uint8_t>(layout.nbtEntrySize), 0, kPtypeNbt, kPtypeNbt, 0, 0, 1});
    return page;
}

struct Placed {
    const Layout* layout;
    std::uint64_t offset;
    std::uint8_t cEnt = 3;
};

// A file of zeros with leaf pages at the given offsets.
std::vector<std::uint8_t> fileWith(const std::vector<Placed>& pages, std::uint64_t size = 0x40000) {
    std::vector<std::uint8_t> file(size);
    for (const auto& p : pages) {
        const auto page = nbtLeafPage(*p.layout, p.cEnt);
        // Nothing checks the range here, so offset plus page size must not pass the file's size.
        // With the default 0x40000, the highest page used is the 4 KB one at 0x20000.
        std::copy(page.begin(), page.end(), file.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
    return file;
}

// Pages of one layout at consecutive page slots from 0x8000.
std::vector<Placed> run(const Layout& layout, int count, std::uint64_t from = 0x8000) {
    std::vector<Placed> out;
    for (int i = 0; i < count; ++i)
        out.push_back({&layout, from + i * layout.page.size});
    return out;
}

// Order in the list does not decide which pages are counted first; their offsets in the file do.
std::vector<Placed> operator+(std::vector<Placed> a, const std::vector<Placed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CountingObserver : public platform::ScanObserver {
  public:
    void step(platform::ProgressBar) override {
        ++steps;
        // A stopAfter of 0 means no stop. Any other value needs stop to be set first, since it is
        // dereferenced here.
        if (stopAfter && steps == stopAfter)
            stop->requestStop();
    }
    int steps = 0;
    int stopAfter = 0;
    platform::StopToken* stop = nullptr;
};

DetectResult detect(const std::vector<std::uint8_t>& bytes, CountingObserver* observer = nullptr,
                    platform::StopToken* stop = nullptr) {
    test::TempDir dir;
    platform::StopToken local;
    // The result is built before dir is destroyed, so the file still exists while detection reads
    // it. Without a token from the caller, the local one is never asked to stop.
    return DetectPstFormat(dir.write("f.pst", bytes).string(), stop ? *stop : local, observer);
}

const Layout& A = Layout::ansi();
const Layout& U = Layout::unicode();
const Layout& K = Layout::unicode4k();

// Four rules meet in the table: the majority of ANSI and Unicode votes wins, a tie is Unicode, a
// single 4 KB page among the first six overrides the rest, and later pages are ignored. For the
// count byte, 0x90 read as signed is -112 and so below the maximum of 15, while 0x10 is 16 and
// above it.
TEST(FormatDetection, VotesOfTheFirstSixPages) {
    struct Case {
        const char* name;
        std::vector<Placed> pages;
        PstKind kind;
        bool unicode4k;
        int total;
    };
    const Case cases[] = {
        {"six Unicode", run(U, 6), PST_KIND_UNICODE, false, 6},
        {"three and three: a tie goes to Unicode", run(A, 3) + run(U, 3, 0x9000), PST_KIND_UNICODE,
         false, 6},
        {"four ANSI, two Unicode", run(A, 4) + run(U, 2, 0x9000), PST_KIND_ANSI, false, 6},
        {"one 4 KB page among six", run(A, 5) + run(K, 1, 0x10000), PST_KIND_UNICODE, true, 6},
        {"cEnt 0x90 is compared signed", {{&U, 0x8000, 0x90}}, PST_KIND_UNICODE, false, 1},
        {"cEnt 0x10 is too many", {{&U, 0x8000, 0x10}}, PST_KIND_NONE, false, 0},
        {"seventh page never counts", run(U, 6) + run(K, 1, 0x10000), PST_KIND_UNICODE, false, 6},
        {"only a page below the start", {{&U, 0x4400}}, PST_KIND_NONE, false, 0},
        {"a window exactly at the start counts", {{&A, 0x4600}}, PST_KIND_ANSI, false, 1},
        {"a lone 4 KB page", {{&K, 0x20000}}, PST_KIND_UNICODE, true, 1},
    };
    for (const auto& c : cases) {
        CountingObserver observer;
        const auto r = detect(fileWith(c.pages), &observer);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.unicode4kPages, c.unicode4k) << c.name;
        EXPECT_EQ(r.counts.total, c.total) << c.name;
        // The observer is called for counted pages only, so a file without any gives zero steps,
        // and a seventh page adds none.
        EXPECT_EQ(observer.steps, c.total) << c.name << ": one progress step per page";
        EXPECT_EQ(r.outcome, c.total ? ScanOutcome::Ok : ScanOutcome::NotPst) << c.name;
    }
}

// A window that matches the Unicode and the ANSI pattern at once counts once, as Unicode.
TEST(FormatDetection, OnePatternPerWindow) {
    std::array<std::uint8_t, kDetectionWindow> w{};
    // The ANSI fields lie in bytes 0 to 5 and the Unicode fields in bytes 8 to 17. As they do not
    // overlap, one window can hold both patterns, and the order of the checks has to settle which
    // one is reported.
    w[0] = 1, w[1] = 0x1F, w[2] = 0x10, w[4] = 0x81, w[5] = 0x81;  // ANSI
    EXPECT_EQ(classifyNbtLeafWindow(w), LeafPattern::Ansi);
    w[8] = 1, w[9] = 0x0F, w[10] = 0x20, w[16] = 0x81, w[17] = 0x81;  // and Unicode
    EXPECT_EQ(classifyNbtLeafWindow(w), LeafPattern::Unicode);

    std::vector<std::uint8_t> file(0x10000);
    std::copy(w.begin(), w.end(), file.begin() + 0x8000);
    const auto r = detect(file);
    EXPECT_EQ(r.counts.total, 1);
    EXPECT_EQ(r.counts.unicode, 1);
    EXPECT_EQ(r.counts.ansi, 0);
}

TEST(FormatDetection, ShortEmptyAndMissingFiles) {
    EXPECT_EQ(detect(std::vector<std::uint8_t>(kDetectionStart + 31)).kind, PST_KIND_NONE);
    // An empty file can be opened and read, so it is told as not a PST, unlike the missing file
    // and the folder below.
    EXPECT_EQ(detect({}).outcome, ScanOutcome::NotPst);

    platform::StopToken stop;
    const auto r = DetectPstFormat("/nonexistent/velmarq/none.pst", stop, nullptr);
    EXPECT_EQ(r.kind, PST_KIND_NONE);
    EXPECT_EQ(r.outcome, ScanOutcome::OpenFailed);

    test::TempDir dir;  // a folder is not a file
    EXPECT_EQ(DetectPstFormat(dir.path().string(), stop, nullptr).outcome, ScanOutcome::OpenFailed);
}

TEST(FormatDetection, StopEndsTheSamplingEarly) {
    const auto file = fileWith(run(U, 6));
    CountingObserver observer;
    platform::StopToken stop;
    observer.stop = &stop;
    // The stop is requested inside the second step, so the second page is still counted and the
    // third of the six is not.
    observer.stopAfter = 2;
    const auto r = detect(file, &observer, &stop);
    EXPECT_EQ(r.outcome, ScanOutcome::Stopped);
    EXPECT_EQ(r.counts.total, 2);

    platform::StopToken already;
    // A token stopped beforehand must prevent even the first page from being counted.
    already.requestStop();
    EXPECT_EQ(detect(file, nullptr, &already).counts.total, 0);
}

// A read the system refuses, or a file that ends early, is no verdict on the file: the zeros
// left in its place say nothing, and the cause is told, both for an intact header and for pages
// counted one by one.
TEST(FormatDetection, AReadFailureIsToldAsSuchNotAsNotPst) {
    struct Case {
        const char* what;
        test::SourceFault fault;
        // The number of reads that succeed before the fault sets in. With 1, the header is read
        // and the failure falls on the roots it points to; with 0, the first read already fails.
        std::uint64_t goodReads;
        std::uint64_t keptBytes;
        bool headerIntact;
    };
    const Case cases[] = {
        {"the first read fails", test::SourceFault::ReadError, 0, 0, true},
        {"the roots cannot be read", test::SourceFault::ReadError, 1, 0, true},
        {"the pages cannot be read", test::SourceFault::ReadError, 0, 0, false},
        {"the file ends early", test::SourceFault::Shrink, 0, 0x1000, false},
    };
    test::TempDir dir;
    const std::string intact = test::fixturePath("unicode/pstsdk-test_unicode.pst").string();
    const std::string pages = dir.write("pages.pst", fileWith(run(U, 6))).string();
    platform::StopToken stop;
    // Both files must be detected without a fault first; otherwise the failures expected below
    // could have another cause.
    ASSERT_EQ(DetectPstFormat(intact, stop, nullptr).outcome, ScanOutcome::Ok);
    ASSERT_EQ(DetectPstFormat(pages, stop, nullptr).outcome, ScanOutcome::Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::SourceFaultScope faults(c.fault, c.goodReads, c.keptBytes);
        const auto r = DetectPstFormat(c.headerIntact ? intact : pages, stop, nullptr);
        EXPECT_EQ(r.outcome, ScanOutcome::ReadFailed);
        EXPECT_EQ(r.kind, PST_KIND_NONE);
        EXPECT_EQ(r.readFailure, test::SourceFaultText(c.fault));
        // Shows that detection's reads did pass through the fault scope.
        EXPECT_GT(faults.reads(), 0u);
    }
}

// Pages far apart are found across the reader's chunks, including one straddling a chunk end.
TEST(FormatDetection, FindsPagesAcrossReadChunks) {
    // The last page starts 512 bytes before the end of the 0x300000-byte file and so ends on its
    // last byte; the final stretch of a file must be searched in full.
    const auto r =
        detect(fileWith({{&U, 0x100000 - 512}, {&U, 0x180000}, {&A, 0x2FFE00}}, 0x300000));
    EXPECT_EQ(r.counts.total, 3);
    EXPECT_EQ(r.counts.unicode, 2);
    EXPECT_EQ(r.counts.ansi, 1);
}

TEST(FormatDetection, RealFiles) {
    for (const auto& name : test::fixturePsts({"ansi", "unicode", "damaged", "flipped"})) {
        platform::StopToken stop;
        const auto r = DetectPstFormat(test::fixturePath(name).string(), stop, nullptr);
        EXPECT_EQ(r.outcome, ScanOutcome::Ok) << name;
        // The sample's folder gives the expected kind: only those under ansi/ are ANSI, and the
        // damaged and flipped ones are all Unicode.
        EXPECT_EQ(r.kind, name.starts_with("ansi/") ? PST_KIND_ANSI : PST_KIND_UNICODE) << name;
        EXPECT_FALSE(r.unicode4kPages) << name;
        EXPECT_GT(r.counts.total, 0) << name;
    }
}

}  // namespace
}  // namespace velmarq::pst
