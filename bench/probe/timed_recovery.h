// The measured start of a recovery that ends in a save, shared by the save benchmarks: the source
// line, then format detection, the scan and the tree load, each a row of a table with its time,
// the source's size over that time and the memory held and peak after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/probe/recovery_run.h"

namespace velmarq::bench {

// Reads the file once sequentially (which warms the page cache) and prints its size, the scan
// and what follows it (e.g. "Unicode output"), then the read's speed.
void PrintSourceLines(const std::string& file, std::uint64_t sourceBytes, bool advance,
                      const std::string& what);

void PrintPhaseHeader();
void PrintPhase(const char* phase, double seconds, double sourceMb, const std::string& detail);

// Detection, the scan and the tree load of file, each printed as a phase; null after one of them
// failed, with failure saying why.
std::unique_ptr<ScannedSource> DetectScanAndLoad(const std::string& file, bool advance,
                                                 double sourceMb, std::string& failure);

}  // namespace velmarq::bench
