// A sink that keeps what it is told, to be told on later to another sink in the same order: the
// reports of an item whose file is still being written wait behind it, so that the window hears
// every item in the walk's order whatever thread wrote it.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/engine_sink.h"

namespace velmarq::engine {

class RecordedSink : public EngineSink {
  public:
    // Tells `to` everything recorded, in order, and forgets it.
    void replayTo(EngineSink& to);

    // A save makes no tree: these have no answer to wait for and are not recorded.
    TreeItem TreeLoadStart() override { return {}; }
    TreeItem AddFolderUnicode(const FolderAnnouncement&) override { return {}; }
    TreeItem AddFolderAnsi(const FolderAnnouncement&) override { return {}; }

    void FolderStatus(const FolderStatusRecord& status) override;
    void SelectFolder(TreeItem folder) override;
    void FolderLevelDone() override;
    void ItemDone(const ItemDoneRecord& item) override;
    void SpecialItemRow(const SpecialItemRowRecord& row) override;
    void MailItemDone(const ItemRowRecord& row) override;
    void MailPreviewReady(const ItemContentRecord& content) override;
    void AppointmentPreviewReady(const AppointmentPreviewRecord& preview) override;
    void JournalTaskPreviewReady(const JournalTaskPreviewRecord& preview) override;
    void ItemCounters() override;
    void JobDone() override;

  private:
    std::vector<std::function<void(EngineSink&)>> calls_;
};

}  // namespace velmarq::engine
