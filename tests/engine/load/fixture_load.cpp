/*
 * Turns a fixture name into a path and layout, scans the file and loads the resulting index into
 * the caller's record. The advance flag picks index type, scan and engine together, so each engine
 * gets the index its own scan built.
 */
#include "tests/engine/load/fixture_load.h"

#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"
#include "tests/support/fixtures.h"

namespace velmarq::engine::test {

void loadFixture(const std::string& name, bool advance, Loaded& out, unsigned decodeWorkers) {
    const pst::Layout& layout =
        name.starts_with("ansi/") ? pst::Layout::ansi() : pst::Layout::unicode();
    loadFile(velmarq::test::fixturePath(name).string(), layout, advance, out, decodeWorkers);
}

void loadFile(const std::string& path, const pst::Layout& layout, bool advance, Loaded& out,
              unsigned decodeWorkers) {
    platform::StopToken stop;
    const TreeLoadJob job{path, nullptr, decodeWorkers};
    if (advance) {
        pst::PstTreeIndex index(layout);
        out.scan = pst::BuildTreeIndex(path, index, stop, nullptr).outcome;
        // Returning here leaves out.outcome as the caller had it, Completed in a fresh Loaded, so
        // scan has to be checked before outcome means anything.
        if (out.scan != platform::ScanOutcome::Ok)
            return;
        out.outcome = CAdvanceRecoveryEngine().LoadRecoveredTree(out.sink, index, job, out.control);
    } else {
        pst::PstScanIndex index(layout);
        out.scan = pst::BuildScanIndex(path, index, stop, nullptr).outcome;
        if (out.scan != platform::ScanOutcome::Ok)
            return;
        out.outcome = CRecoveryEngine().LoadRecoveredTree(out.sink, index, job, out.control);
    }
}

}  // namespace velmarq::engine::test
