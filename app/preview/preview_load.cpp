/*
 * Runs one preview load on the engine that WithEngine picks from the index and the scan mode.
 * Without an index or a sink, both functions answer with a stale handle before any engine is
 * involved.
 */
#include "app/preview/preview_load.h"

#include "app/scan/with_engine.h"

namespace velmarq::app {

engine::ItemPreviewResult RunItemPreviewLoad(const PreviewLoadInputs& in,
                                             const engine::ItemPreviewJob& job,
                                             engine::JobControl& control) {
    if (!in.index || !in.sink) {
        engine::ItemPreviewResult stale;
        stale.outcome = engine::ItemPreviewOutcome::StaleHandle;
        return stale;
    }
    // The generic lambda lets one body serve differing engine and index types. The shared pointers
    // in the inputs keep index and sink alive during the call.
    return WithEngine(*in.index, in.advanceScan, [&](auto engine, auto& typed) {
        return engine.PreviewCalendarJournalTask(*in.sink, typed, in.item, job, control.counters);
    });
}

engine::SelectedMailResult RunSearchedItemLoad(const PreviewLoadInputs& in,
                                               const engine::SelectedMailJob& job) {
    if (!in.index || !in.sink) {
        engine::SelectedMailResult stale;
        stale.outcome = engine::SelectedMailOutcome::StaleHandle;
        return stale;
    }
    return WithEngine(*in.index, in.advanceScan, [&](auto engine, auto& typed) {
        return engine.ProcessSelectedMail(*in.sink, typed, in.item, job);
    });
}

}  // namespace velmarq::app
