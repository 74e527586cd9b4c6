// A sink for engine tests: copies every payload at call time, keeps the order as a readable trace,
// hands out tree items 101, 102, ... for folders (1 for the root) and can ask the job to stop
// after a number of listed items.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_sink.h"
#include "engine/core/job_control.h"

namespace velmarq::engine::test {

class RecordingSink : public EngineSink {
  public:
    TreeItem TreeLoadStart() override;
    TreeItem AddFolderUnicode(const FolderAnnouncement& folder) override;
    TreeItem AddFolderAnsi(const FolderAnnouncement& folder) override;
    void FolderStatus(const FolderStatusRecord& status) override;
    void SelectFolder(TreeItem folder) override;
    void FolderLevelDone() override;
    void ItemDone(const ItemDoneRecord& item) override;
    void SpecialItemRow(const SpecialItemRowRecord& row) override;
    void ItemCounters() override;
    void MailItemDone(const ItemRowRecord& row) override;
    void MailPreviewReady(const ItemContentRecord& content) override;
    void AppointmentPreviewReady(const AppointmentPreviewRecord& preview) override;
    void JournalTaskPreviewReady(const JournalTaskPreviewRecord& preview) override;
    void JobDone() override;

    // After this many ItemDone calls the sink asks `control` to stop (0: never).
    void stopAfterItems(JobControl& control, std::size_t count) {
        stopControl_ = &control;
        stopAfter_ = count;
    }

    static constexpr TreeItem kRoot = 1;
    std::vector<std::string> trace;  // one line per message, ItemCounters left out
    std::vector<FolderAnnouncement> folders;
    std::vector<ItemDoneRecord> items;
    std::vector<SpecialItemRowRecord> specialRows;
    std::vector<AppointmentPreviewRecord> appointmentPreviews;
    std::vector<JournalTaskPreviewRecord> journalTaskPreviews;
    std::size_t counterMessages = 0;
    // The item messages in order ("mail-row", "item", "row", "counters", "mail-preview"), kept
    // apart from the trace so that the folder order checks read folder messages only.
    std::vector<std::string> calls;
    std::vector<ItemRowRecord> rows;
    std::vector<ItemContentRecord> previews;

  private:
    TreeItem addFolder(const FolderAnnouncement& folder, const char* message);

    TreeItem nextItem_ = 101;
    JobControl* stopControl_ = nullptr;
    std::size_t stopAfter_ = 0;
};

}  // namespace velmarq::engine::test
