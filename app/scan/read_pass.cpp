/*
 * Scans one mailbox file into a fresh index, by a normal scan or a tree walk, and reports how the
 * pass ended. The index travels in the result until StoreReadPassIndex puts it into the chosen
 * slot, while ReadPassMessageFor turns the outcome into a message.
 */
#include "app/scan/read_pass.h"

#include "pst/ndb/layout.h"
#include "pst/scan/normal_scan.h"
#include "pst/scan/tree_walk.h"

namespace velmarq::app {

ReadPassResult RunReadPass(const ReadPassInput& input, const platform::StopToken& stop,
                           platform::ScanObserver* observer) {
    const auto kind = input.pstKind == 1 ? pst::PST_KIND_ANSI : pst::PST_KIND_UNICODE;
    const pst::Layout* layout = pst::Layout::forKind(kind, input.unicode4kPages);
    ReadPassResult result;
    // Without a layout for this kind and page size the pass ends before the file is touched.
    if (!layout) {
        result.outcome = platform::ScanOutcome::NotPst;
        return result;
    }
    // Only a pass that ended Ok hands its index on: a stopped, damaged or empty one is no result.
    if (input.advanceScan) {
        auto index = std::make_shared<pst::PstTreeIndex>(*layout);
        const pst::TreeWalkReport report =
            pst::BuildTreeIndex(input.sourcePath, *index, stop, observer);
        result.outcome = report.outcome;
        result.readFailure = report.readFailure;
        // An Ok pass that found nothing still reports Ok with a null index, so callers must check
        // the pointer as well as the outcome.
        if (result.outcome == platform::ScanOutcome::Ok && !index->empty())
            result.treeIndex = std::move(index);
    } else {
        auto index = std::make_shared<pst::PstScanIndex>(*layout);
        const pst::NormalScanReport report =
            pst::BuildScanIndex(input.sourcePath, *index, stop, observer);
        result.outcome = report.outcome;
        result.readFailure = report.readFailure;
        if (result.outcome == platform::ScanOutcome::Ok && !index->empty())
            result.scanIndex = std::move(index);
    }
    return result;
}

// The slot must match the kind of pass: a normal scan's result stored under TreeAnsi carries a
// null treeIndex and so clears that slot.
void StoreReadPassIndex(RecoveryState& state, IndexSlot slot, const ReadPassResult& result) {
    switch (slot) {
        case IndexSlot::ScanAnsi:
            state.m_scanIndexAnsi = result.scanIndex;
            break;
        case IndexSlot::ScanUnicode:
            state.m_scanIndexUnicode = result.scanIndex;
            break;
        case IndexSlot::TreeAnsi:
            state.m_treeIndexAnsi = result.treeIndex;
            break;
        case IndexSlot::TreeUnicode:
            state.m_treeIndexUnicode = result.treeIndex;
            break;
    }
}

ReadPassMessage ReadPassMessageFor(platform::ScanOutcome outcome) {
    switch (outcome) {
        case platform::ScanOutcome::NotPst:
            return {121, 3};
        case platform::ScanOutcome::Corrupt:
            return {216, 4};
        case platform::ScanOutcome::OpenFailed:
            return {110, 4};
        case platform::ScanOutcome::ReadFailed:
            return {kSourceReadFailedText, 4};
        case platform::ScanOutcome::Ok:
        case platform::ScanOutcome::Empty:
        case platform::ScanOutcome::Stopped:
            break;
    }
    // Ok, Empty and Stopped end up here with text 0, meaning no message.
    return {};
}

}  // namespace velmarq::app
