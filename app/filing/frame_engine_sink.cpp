#include "app/filing/frame_engine_sink.h"

#include "app/filing/engine_report_batch.h"
#include "app/jobs/gui_call.h"

namespace velmarq::app {

CFrameEngineSink::CFrameEngineSink(IEngineHandlers& handlers)
    : m_handlers(handlers),
      m_batch(std::make_unique<EngineReportBatch>()),
      m_handedOver(std::make_unique<EngineReportBatch>()) {}

// The engine's last report (JobDone) has handed over what was gathered and waited for it; a sink
// dropped without it leaves no call behind that would read the batch it owns.
CFrameEngineSink::~CFrameEngineSink() {
    if (m_handOverPending)
        OnGuiThread() ? m_handOver.DropOrWait() : m_handOver.Wait();
}

template <class Add>
void CFrameEngineSink::Gather(Add&& add) {
    const auto now = std::chrono::steady_clock::now();
    if (m_batch->empty())
        m_batchStart = now;
    add(*m_batch);
    if (m_batch->items() >= kItemsPerBatch || now - m_batchStart >= kLongestWait)
        Flush();
}

void CFrameEngineSink::Flush() {
    if (m_batch->empty())
        return;
    WaitForHandOver();
    std::swap(m_batch, m_handedOver);
    const EngineReportBatch* batch = m_handedOver.get();
    IEngineHandlers* handlers = &m_handlers;
    m_handOver = PostToGuiThread([batch, handlers] { batch->HandOver(*handlers); });
    m_handOverPending = true;
}

void CFrameEngineSink::WaitForHandOver() {
    if (!m_handOverPending)
        return;
    m_handOver.Wait();
    m_handOverPending = false;
    m_handedOver->Clear();
}

// A call the GUI thread could not run (the program is going down) answers "no tree item": the
// engine then files nothing under it.
engine::TreeItem CFrameEngineSink::TreeLoadStart() {
    Flush();
    return RunOnGuiThread([this] { return m_handlers.OnResetFolderTree(); }).value_or(0);
}

engine::TreeItem CFrameEngineSink::AddFolderUnicode(const engine::FolderAnnouncement& folder) {
    Flush();
    return RunOnGuiThread([&] { return m_handlers.OnAddFolder(folder); }).value_or(0);
}

engine::TreeItem CFrameEngineSink::AddFolderAnsi(const engine::FolderAnnouncement& folder) {
    // The engine has made every name UTF-8 already: one handler serves both kinds of file.
    return AddFolderUnicode(folder);
}

void CFrameEngineSink::FolderStatus(const engine::FolderStatusRecord& status) {
    Gather([&](EngineReportBatch& b) { b.FolderStatus(status); });
}

void CFrameEngineSink::SelectFolder(engine::TreeItem folder) {
    Gather([&](EngineReportBatch& b) { b.SelectFolder(folder); });
}

void CFrameEngineSink::FolderLevelDone() {
    Gather([](EngineReportBatch& b) { b.FolderLevelDone(); });
}

void CFrameEngineSink::ItemDone(const engine::ItemDoneRecord& item) {
    Gather([&](EngineReportBatch& b) { b.ItemDone(item); });
}

void CFrameEngineSink::SpecialItemRow(const engine::SpecialItemRowRecord& row) {
    Gather([&](EngineReportBatch& b) { b.SpecialItemRow(row); });
}

void CFrameEngineSink::MailItemDone(const engine::ItemRowRecord& row) {
    Gather([&](EngineReportBatch& b) { b.MailItemDone(row); });
}

void CFrameEngineSink::MailPreviewReady(const engine::ItemContentRecord& content) {
    Flush();
    RunOnGuiThread([&] { m_handlers.OnShowMailItem(content); });
}

void CFrameEngineSink::AppointmentPreviewReady(const engine::AppointmentPreviewRecord& preview) {
    Flush();
    RunOnGuiThread([&] { m_handlers.OnShowAppointment(preview); });
}

void CFrameEngineSink::JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord& preview) {
    Flush();
    RunOnGuiThread([&] { m_handlers.OnShowTaskJournal(preview); });
}

void CFrameEngineSink::ItemCounters() {
    Gather([](EngineReportBatch& b) { b.ItemCounters(); });
}

void CFrameEngineSink::JobDone() {
    Flush();
    RunOnGuiThread([&] { m_handlers.OnResetProgress(); });
    // Run before the call above: nothing is left on its way when the job ends.
    WaitForHandOver();
}

}  // namespace velmarq::app
