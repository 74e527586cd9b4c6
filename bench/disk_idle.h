// Waiting for the disk to fall quiet between timed runs.
#pragma once

#include <filesystem>

namespace velmarq::bench {

// Flushes pending writes, then waits until the disk under folder has had nothing in flight and
// no busy time for 200 ms, 20 s at most. On a file system mounted with online discard, removing
// a run's large output keeps the disk busy for a second or more after the removal returns, and
// the next run (ours or a peer's) would compete with it. Where the disk's counters cannot be read
// (tmpfs, no sysfs), only flushes.
void WaitForQuietDisk(const std::filesystem::path& folder);

}  // namespace velmarq::bench
