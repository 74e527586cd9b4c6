// The normal scan: reads the whole file without trusting any of its indexes and leaves what it
// found in a PstScanIndex: every data block whose CRC or signature agrees with its trailer, and
// the node tree rebuilt from every node-tree leaf page found, with the guessed encoding.
#pragma once

#include <string>

#include "platform/scan_services.h"
#include "pst/index/scan_index.h"
#include "pst/scan/scan_pass.h"

namespace velmarq::pst {

struct NormalScanReport {
    platform::ScanOutcome outcome = platform::ScanOutcome::Empty;
    ScanPassStats pass;
    std::uint64_t pages = 0;    // node-tree leaf pages found
    std::uint64_t entries = 0;  // distinct node entries kept from them
    std::string readFailure;    // why a read of the file failed; empty when none did
};

// Fills the index (whose layout says how to read the file; it is emptied first). Outcomes: Ok;
// Empty when no node was found (message 109); OpenFailed (110); Stopped, with the index emptied;
// ReadFailed, with the index emptied and the cause in readFailure.
NormalScanReport BuildScanIndex(const std::string& path, PstScanIndex& index,
                                const platform::StopToken& stop, platform::ScanObserver* observer,
                                const ScanPassOptions& options = {});

// The shell's two readers, one per file kind, are the one scan above: the index's layout says
// how the file is read.
struct PstScanner {
    static NormalScanReport BuildScanIndex(const std::string& path, PstScanIndex& index,
                                           const platform::StopToken& stop,
                                           platform::ScanObserver* observer) {
        return pst::BuildScanIndex(path, index, stop, observer);
    }
};
using CUnicodePstScanner = PstScanner;
using CAnsiPstScanner = PstScanner;

}  // namespace velmarq::pst
