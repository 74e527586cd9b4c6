// app/scan/ holds reading a mailbox: layout detection, the search for mailbox files, the read pass,
// the summary.
//
// The read pass: the chosen file scanned into a new index, by the normal scan or the "Advance
// Scan", and what the window shows for the way it ended. Runs on a job's thread; nothing here
// touches a window.
#pragma once

#include <memory>
#include <string>

#include "app/filing/recovery_state.h"
#include "platform/scan_services.h"
#include "pst/index/scan_index.h"
#include "pst/index/tree_index.h"

namespace velmarq::app {

struct ReadPassInput {
    std::string sourcePath;
    int pstKind = 0;  // 1 ANSI; any other value reads the file as Unicode
    bool unicode4kPages = false;
    bool advanceScan = false;
};

struct ReadPassResult {
    platform::ScanOutcome outcome = platform::ScanOutcome::Empty;
    // The filled index of the pass's kind; null unless the pass ended Ok with nodes in it.
    std::shared_ptr<pst::PstScanIndex> scanIndex;
    std::shared_ptr<pst::PstTreeIndex> treeIndex;
    std::string readFailure;  // the system's cause when the outcome is ReadFailed
};

ReadPassResult RunReadPass(const ReadPassInput& input, const platform::StopToken& stop,
                           platform::ScanObserver* observer);

// Puts the pass's index into its slot of the state; an empty result leaves the slot empty.
void StoreReadPassIndex(RecoveryState& state, IndexSlot slot, const ReadPassResult& result);

// The message of an ending other than Ok or Stopped: the text's number and its icon kind; 0 when
// the ending shows none.
struct ReadPassMessage {
    int text = 0;
    int iconKind = 0;
};
ReadPassMessage ReadPassMessageFor(platform::ScanOutcome outcome);

// "The source file could not be read: %s", filled with the system's cause.
inline constexpr int kSourceReadFailedText = 20080;

}  // namespace velmarq::app
