/*
 * Records what the engine reports, for tests to compare afterwards. Tree, folder, item and job
 * events become text lines in one trace, while items, rows, counters and mail previews leave short
 * names in a separate call list. Finished items and special rows go into both, so their order can
 * be checked against either. Most records are also kept whole in typed lists.
 */
#include "tests/engine/core/recording_sink.h"

#include <sstream>

namespace velmarq::engine::test {

TreeItem RecordingSink::TreeLoadStart() {
    trace.push_back("start");
    return kRoot;
}

TreeItem RecordingSink::AddFolderUnicode(const FolderAnnouncement& folder) {
    return addFolder(folder, "folder");
}

TreeItem RecordingSink::AddFolderAnsi(const FolderAnnouncement& folder) {
    return addFolder(folder, "folderA");
}

// Returns a fresh handle for each folder. The handle the caller passes back as the parent is
// printed after "under", so the trace shows whether children were attached to the right folder.
TreeItem RecordingSink::addFolder(const FolderAnnouncement& folder, const char* message) {
    std::ostringstream line;
    // Node ids print in hex, and the stream goes back to decimal before the tree handle: node
    // 0x8022 shows as #8022.
    line << message << ' ' << folder.folder.szName << " #" << std::hex << folder.folder.nNodeId
         << " parent " << folder.parentNodeId << std::dec << " under " << folder.parentTreeItem;
    if (folder.logText)
        line << " log " << *folder.logText;
    trace.push_back(line.str());
    folders.push_back(folder);
    return nextItem_++;
}

void RecordingSink::FolderStatus(const FolderStatusRecord& status) {
    trace.push_back("status " + status.folderName.value_or("-"));
}

void RecordingSink::SelectFolder(TreeItem folder) {
    trace.push_back("select " + std::to_string(folder));
}

void RecordingSink::FolderLevelDone() {
    trace.push_back("level");
}

void RecordingSink::ItemDone(const ItemDoneRecord& item) {
    trace.push_back("item " + std::to_string(item.kind) + " " + item.subject.value_or("-") +
                    (item.lostAndFound ? " lf" : ""));
    items.push_back(item);
    calls.push_back("item");
    // The item is stored before the stop is requested, so with a limit of 2 the second item is
    // already in the list. Equality makes the request once as the list grows, and without a stop
    // control nothing is requested.
    if (stopControl_ && items.size() == stopAfter_)
        stopControl_->requestStop();
}

void RecordingSink::SpecialItemRow(const SpecialItemRowRecord& row) {
    trace.push_back("row " + std::to_string(row.kind) + (row.lostAndFound ? " lf" : ""));
    specialRows.push_back(row);
    calls.push_back("row");
}

void RecordingSink::ItemCounters() {
    ++counterMessages;
    calls.push_back("counters");
}

// Leaves the trace alone, so mail rows show only in the call list and in their own records.
void RecordingSink::MailItemDone(const ItemRowRecord& row) {
    rows.push_back(row);
    calls.push_back("mail-row");
}

void RecordingSink::MailPreviewReady(const ItemContentRecord& content) {
    previews.push_back(content);
    calls.push_back("mail-preview");
}

void RecordingSink::AppointmentPreviewReady(const AppointmentPreviewRecord& preview) {
    trace.push_back("appointment preview");
    appointmentPreviews.push_back(preview);
}

void RecordingSink::JournalTaskPreviewReady(const JournalTaskPreviewRecord& preview) {
    trace.push_back("journal/task preview " + std::to_string(preview.kind));
    journalTaskPreviews.push_back(preview);
}

void RecordingSink::JobDone() {
    trace.push_back("done");
}

}  // namespace velmarq::engine::test
