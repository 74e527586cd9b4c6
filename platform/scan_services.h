// What a scanning worker sees of the shell: a stop request it polls, an observer for progress and
// status texts, and the outcome it hands back. No GUI type appears here; the shell implements the
// observer and turns outcomes into its messages.
#pragma once

#include <atomic>

namespace velmarq::platform {

// A stop request set by the UI thread and polled by a worker.
struct StopToken {
    std::atomic<bool> requested{false};

    bool stopRequested() const { return requested.load(std::memory_order_relaxed); }
    void requestStop() { requested.store(true, std::memory_order_relaxed); }
    void reset() { requested.store(false, std::memory_order_relaxed); }
};

// The progress bars a scan drives.
enum class ProgressBar {
    Main,    // the select-mailbox dialog's main bar (or the detection dialog's only bar)
    Second,  // its second bar
};

// Status texts a scan shows, by the string table's number.
enum class ScanText : int {
    ScanningFile = 145,
    BuildingTree = 147,
};

// Progress and status reports. Every call is fire-and-forget: the shell queues it to the UI
// thread and the worker never waits. All methods are optional.
class ScanObserver {
  public:
    virtual ~ScanObserver() = default;
    virtual void setRange(ProgressBar, int /*low*/, int /*high*/) {}
    virtual void step(ProgressBar) {}
    virtual void setPosition(ProgressBar, int) {}
    virtual void status(ScanText) {}
    virtual void showExtra() {}
};

// How a scan pass or the format detection ended. The shell shows the matching message: 110
// "Error in opening file.", 121 "Not a valid PST file.", 216 for a corrupt file.
enum class ScanOutcome {
    Ok,
    Empty,       // nothing found
    Stopped,     // the user asked to stop
    OpenFailed,  // 110
    NotPst,      // 121
    Corrupt,     // 216
    ReadFailed,  // a read of the file failed or found it shorter: the index is emptied
};

}  // namespace velmarq::platform
