/*
 * Stores every sink call as a function with its arguments and later makes the same calls, in the
 * same order, on another sink. The methods only append to calls_; replayTo runs the list and
 * empties it.
 */
#include "engine/core/recorded_sink.h"

namespace velmarq::engine {

void RecordedSink::replayTo(EngineSink& to) {
    // The target must not call back into this recorder, as that would change the list during the
    // loop. If a call throws, the list is not cleared and another replay starts from the first
    // call again.
    for (const auto& call : calls_)
        call(to);
    calls_.clear();
}

void RecordedSink::FolderStatus(const FolderStatusRecord& status) {
    // Captured by value, here and below: the caller's record may be gone by the time of the
    // replay.
    calls_.emplace_back([status](EngineSink& to) { to.FolderStatus(status); });
}

void RecordedSink::SelectFolder(TreeItem folder) {
    calls_.emplace_back([folder](EngineSink& to) { to.SelectFolder(folder); });
}

void RecordedSink::FolderLevelDone() {
    // Carries no data, but is recorded to keep its place among the other calls.
    calls_.emplace_back([](EngineSink& to) { to.FolderLevelDone(); });
}

void RecordedSink::ItemDone(const ItemDoneRecord& item) {
    calls_.emplace_back([item](EngineSink& to) { to.ItemDone(item); });
}

void RecordedSink::SpecialItemRow(const SpecialItemRowRecord& row) {
    calls_.emplace_back([row](EngineSink& to) { to.SpecialItemRow(row); });
}

void RecordedSink::MailItemDone(const ItemRowRecord& row) {
    calls_.emplace_back([row](EngineSink& to) { to.MailItemDone(row); });
}

void RecordedSink::MailPreviewReady(const ItemContentRecord& content) {
    calls_.emplace_back([content](EngineSink& to) { to.MailPreviewReady(content); });
}

void RecordedSink::AppointmentPreviewReady(const AppointmentPreviewRecord& preview) {
    // Copies the paths of the attachment files, not their contents, so the files must still exist
    // when the replayed record is used.
    calls_.emplace_back([preview](EngineSink& to) { to.AppointmentPreviewReady(preview); });
}

void RecordedSink::JournalTaskPreviewReady(const JournalTaskPreviewRecord& preview) {
    calls_.emplace_back([preview](EngineSink& to) { to.JournalTaskPreviewReady(preview); });
}

void RecordedSink::ItemCounters() {
    calls_.emplace_back([](EngineSink& to) { to.ItemCounters(); });
}

void RecordedSink::JobDone() {
    // Queued like the rest, so the target hears of the end only after everything recorded before
    // it.
    calls_.emplace_back([](EngineSink& to) { to.JobDone(); });
}

}  // namespace velmarq::engine
