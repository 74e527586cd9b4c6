// The tree load of a sample file as the window runs it: the chosen scan into a fresh index, then
// the engine of that scan, reporting to a recording sink.
#pragma once

#include <string>

#include "engine/recovery_engine.h"
#include "platform/scan_services.h"
#include "pst/ndb/layout.h"
#include "tests/engine/core/recording_sink.h"

namespace velmarq::engine::test {

struct Loaded {
    platform::ScanOutcome scan = platform::ScanOutcome::Ok;
    RecordingSink sink;
    JobControl control;
    TreeLoadOutcome outcome = TreeLoadOutcome::Completed;
};

// `name` is a fixture path such as "unicode/pstsdk-sample1.pst"; files under "ansi/" are read
// with the ANSI layout. No load runs when the scan does not succeed. decodeWorkers: as the job's.
void loadFixture(const std::string& name, bool advance, Loaded& out, unsigned decodeWorkers = 0);
// The same for any file, read with the given layout.
void loadFile(const std::string& path, const pst::Layout& layout, bool advance, Loaded& out,
              unsigned decodeWorkers = 0);

}  // namespace velmarq::engine::test
