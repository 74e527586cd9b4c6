// The tree load against pffexport's folders: on every sample file and through both scans, every
// item that pffexport exports from the file's own trees is listed under the folder of the same
// path. A stale copy of a folder's node must not take that folder's items elsewhere.
#include <gtest/gtest.h>

#include <sstream>

#include "pst/item/decoded_item.h"
#include "tests/engine/load/fixture_load.h"
#include "tests/engine/load/listed_folders.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace velmarq::engine::test {
namespace {

using velmarq::test::FiledItems;

// What `want` holds beyond `have`, each item as often as it is missing.
std::string missingFrom(const FiledItems& want, const FiledItems& have) {
    std::ostringstream out;
    for (auto it = want.begin(); it != want.end(); it = want.upper_bound(*it)) {
        const auto& [folder, item] = *it;
        const std::size_t missing = want.count(*it) - std::min(want.count(*it), have.count(*it));
        if (missing > 0)
            out << "\n  " << missing << " x kind " << item.first << " \"" << item.second
                << "\" in \"" << folder << "\"";
    }
    return out.str();
}

TEST(TreeLoadFolders, ListsEveryItemUnderPffexportsFolder) {
    if (!velmarq::test::ReadersInstalled())
        GTEST_SKIP() << "pffexport is not installed";
    std::size_t compared = 0;
    for (const std::string& name :
         velmarq::test::fixturePsts({"ansi", "unicode", "damaged", "flipped"})) {
        SCOPED_TRACE(name);
        velmarq::test::TempDir dir;
        const auto pff =
            velmarq::test::FiledByPffexport(velmarq::test::fixturePath(name), dir.path());
        if (!pff.succeeded)
            continue;  // a file pffexport cannot read: nothing to compare
        for (const bool advance : {false, true}) {
            Loaded loaded;
            loadFixture(name, advance, loaded);
            if (loaded.scan != platform::ScanOutcome::Ok)
                continue;  // the load tests say which scans refuse which files
            const std::string scan = advance ? "Advance Scan" : "normal scan";
            EXPECT_EQ(missingFrom(pff.items, FiledBy(loaded.sink)), "") << scan;
            compared += pff.items.size();
        }
    }
    EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace velmarq::engine::test
