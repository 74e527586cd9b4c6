// The programs a bench compares Velmarq with (readpst, cp), each run as a child process with its
// output in a folder of the bench's, timed, its output flushed apart, and its peak memory read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmarq::bench {

struct ChildRun {
    bool ran = false;
    int exitCode = -1;
    double seconds = 0;
    double flushSeconds = 0;  // until its output was on disk, as our saves' is when they end
    long peakRssMb = 0;
};

// One peer's command line: the program (found on PATH) and its arguments.
using PeerCommand = std::vector<std::string>;

// The kernel starts a new process's peak memory from that of the process it was spawned from, so
// a peer spawned after a save would report our own peak as its own. The peers are spawned
// instead by a helper forked when this is made, while the process is still small; the helper
// waits until it is told which peer to run and hands back what the run took, as often as asked.
class PeerHelper {
  public:
    // commands: the peers, by their place in the list; target: the folder their output goes to,
    // flushed after each run.
    PeerHelper(std::vector<PeerCommand> commands, const std::filesystem::path& target);
    ~PeerHelper();
    PeerHelper(const PeerHelper&) = delete;
    PeerHelper& operator=(const PeerHelper&) = delete;

    // Runs the peer at that place in the list; ran is false when it could not be run.
    ChildRun run(std::size_t peer);

  private:
    int pid_ = -1;
    int go_ = -1;
    int result_ = -1;
};

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

}  // namespace velmarq::bench
