// A source whose reads fail, or that another program shortens, is not a damaged file: both scans
// end as ReadFailed with the system's cause and keep nothing, whether the reads fail from the
// start or partway through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/scan_services.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"
#include "pst/ndb/layout.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/fixtures.h"
#include "tests/support/source_faults.h"

namespace velmarq::pst {
namespace {

using test::SourceFault;

struct Scanned {
    platform::ScanOutcome outcome = platform::ScanOutcome::Empty;
    std::string readFailure;
    bool indexEmpty = false;
};

Scanned Scan(const std::string& path, bool advance) {
    const platform::StopToken stop;
    Scanned out;
    if (advance) {
        PstTreeIndex index(Layout::unicode());
        const TreeWalkReport report = BuildTreeIndex(path, index, stop, nullptr);
        out = {report.outcome, report.readFailure, index.empty() && index.blocks().size() == 0};
    } else {
        PstScanIndex index(Layout::unicode());
        const NormalScanReport report = BuildScanIndex(path, index, stop, nullptr);
        out = {report.outcome, report.readFailure, index.empty()};
    }
    return out;
}

TEST(ScanReadFaults, EndAsReadFailedWithTheCause) {
    const std::string path = test::fixturePath("unicode/aspose-source-all-kinds.pst").string();
    const std::uint64_t size = std::filesystem::file_size(path);
    const struct {
        const char* name;
        SourceFault fault;
        std::uint64_t goodReads;
        std::uint64_t keptBytes;
    } cases[] = {
        {"fails from the start", SourceFault::ReadError, 0, 0},
        {"fails partway", SourceFault::ReadError, 3, 0},
        {"emptied", SourceFault::Shrink, 0, 0},
        {"cut to half partway", SourceFault::Shrink, 3, size / 2},
    };
    for (const bool advance : {false, true}) {
        const Scanned healthy = Scan(path, advance);
        ASSERT_EQ(healthy.outcome, platform::ScanOutcome::Ok);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (advance ? ", Advance Scan" : ", normal scan"));
            const test::SourceFaultScope faults(c.fault, c.goodReads, c.keptBytes);
            const Scanned scanned = Scan(path, advance);
            EXPECT_EQ(scanned.outcome, platform::ScanOutcome::ReadFailed);
            EXPECT_EQ(scanned.readFailure, test::SourceFaultText(c.fault));
            EXPECT_TRUE(scanned.indexEmpty);
        }
    }
}

}  // namespace
}  // namespace velmarq::pst
