// The engine's reports during a job, as the frame receives them: a call of the engine's worker
// runs the frame's handler on the GUI thread while the worker waits, as a sent window message did.
// A record is valid for the call only; the handler copies what it keeps.
//
// The reports that return nothing (items found, folder texts, selections, counters) are gathered
// and cross to the GUI thread together: every few hundred items, a few times a second, and before
// any other report, so that the handlers see every report in the engine's order while the GUI
// thread is called once for a whole batch instead of several times per item. The worker does not
// wait for a batch to be shown: it gathers the next one meanwhile, and waits only when that one
// is due while the batch before is still on its way (one batch in flight at most), or for a
// report that returns a value or ends the job, which the GUI thread runs after the batches before
// it.
#pragma once

#include <chrono>
#include <memory>

#include "app/jobs/gui_call.h"
#include "engine/core/engine_sink.h"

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

class EngineReportBatch;

class CFrameEngineSink final : public engine::EngineSink {
  public:
    // Items a batch holds at most, and how long its first report waits at most.
    static constexpr std::size_t kItemsPerBatch = 256;
    static constexpr std::chrono::milliseconds kLongestWait{200};

    explicit CFrameEngineSink(IEngineHandlers& handlers);
    // Waits for the batch on its way, if any (on the GUI thread: drops it if not yet shown).
    ~CFrameEngineSink() override;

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
    template <class Add>
    void Gather(Add&& add);
    // Hands the gathered reports to the GUI thread, if any, without waiting for them.
    void Flush();
    // Waits until the batch on its way, if any, has been handed over.
    void WaitForHandOver();

    IEngineHandlers& m_handlers;
    std::unique_ptr<EngineReportBatch> m_batch;       // being gathered
    std::unique_ptr<EngineReportBatch> m_handedOver;  // on its way; read by the GUI thread
    GuiCallTicket m_handOver;
    bool m_handOverPending = false;
    std::chrono::steady_clock::time_point m_batchStart;
};

}  // namespace velmarq::app
