// A sink that tells nobody: for jobs whose caller reports from the returned result alone.
#pragma once

#include "engine/core/engine_sink.h"

namespace velmarq::engine {

class SilentSink : public EngineSink {
  public:
    TreeItem TreeLoadStart() override { return 0; }
    TreeItem AddFolderUnicode(const FolderAnnouncement&) override { return 0; }
    TreeItem AddFolderAnsi(const FolderAnnouncement&) override { return 0; }
    void FolderStatus(const FolderStatusRecord&) override {}
    void SelectFolder(TreeItem) override {}
    void FolderLevelDone() override {}
    void ItemDone(const ItemDoneRecord&) override {}
    void SpecialItemRow(const SpecialItemRowRecord&) override {}
    void MailItemDone(const ItemRowRecord&) override {}
    void MailPreviewReady(const ItemContentRecord&) override {}
    void AppointmentPreviewReady(const AppointmentPreviewRecord&) override {}
    void JournalTaskPreviewReady(const JournalTaskPreviewRecord&) override {}
    void ItemCounters() override {}
    void JobDone() override {}
};

}  // namespace velmarq::engine
