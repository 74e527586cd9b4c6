// The engine's reports during a job, as the frame receives them: each call of the engine's worker
// runs the frame's handler on the GUI thread while the worker waits, as a sent window message did.
// A record is valid for the call only; the handler copies what it keeps.
#pragma once

#include "engine/engine_sink.h"

namespace velmarq::app {

// The frame's handlers, one per report; called on the GUI thread only.
class IEngineHandlers {
  public:
    virtual ~IEngineHandlers() = default;
    virtual engine::TreeItem OnResetFolderTree() = 0;
    virtual engine::TreeItem OnAddFolder(const engine::FolderAnnouncement& folder) = 0;
    virtual void OnSetFolderStatus(const engine::FolderStatusRecord& status) = 0;
    virtual void OnSelectFolder(engine::TreeItem folder) = 0;
    virtual void OnClearScanList() = 0;
    virtual void OnMailItemFound(const engine::ItemRowRecord& row) = 0;
    virtual void OnItemRepaired(const engine::ItemDoneRecord& item) = 0;
    virtual void OnSpecialItemFound(const engine::SpecialItemRowRecord& row) = 0;
    virtual void OnItemCounted() = 0;
    virtual void OnResetProgress() = 0;
    virtual void OnShowMailItem(const engine::ItemContentRecord& content) = 0;
    virtual void OnShowAppointment(const engine::AppointmentPreviewRecord& preview) = 0;
    virtual void OnShowTaskJournal(const engine::JournalTaskPreviewRecord& preview) = 0;
};

class CFrameEngineSink final : public engine::EngineSink {
  public:
    explicit CFrameEngineSink(IEngineHandlers& handlers) : m_handlers(handlers) {}

    engine::TreeItem TreeLoadStart() override;
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement& folder) override;
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement& folder) override;
    void FolderStatus(const engine::FolderStatusRecord& status) override;
    void SelectFolder(engine::TreeItem folder) override;
    void FolderLevelDone() override;
    void ItemDone(const engine::ItemDoneRecord& item) override;
    void SpecialItemRow(const engine::SpecialItemRowRecord& row) override;
    void MailItemDone(const engine::ItemRowRecord& row) override;
    void MailPreviewReady(const engine::ItemContentRecord& content) override;
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord& preview) override;
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord& preview) override;
    void ItemCounters() override;
    void JobDone() override;

  private:
    IEngineHandlers& m_handlers;
};

}  // namespace velmarq::app
