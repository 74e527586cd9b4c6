#include "app/frame_engine_sink.h"

#include "app/gui_call.h"

namespace velmarq::app {

// A call the GUI thread could not run (the program is going down) answers "no tree item": the
// engine then files nothing under it.
engine::TreeItem CFrameEngineSink::TreeLoadStart() {
    return RunOnGuiThread([this] { return m_handlers.OnResetFolderTree(); }).value_or(0);
}

engine::TreeItem CFrameEngineSink::AddFolderUnicode(const engine::FolderAnnouncement& folder) {
    return RunOnGuiThread([&] { return m_handlers.OnAddFolder(folder); }).value_or(0);
}

engine::TreeItem CFrameEngineSink::AddFolderAnsi(const engine::FolderAnnouncement& folder) {
    // The engine has made every name UTF-8 already: one handler serves both kinds of file.
    return AddFolderUnicode(folder);
}

void CFrameEngineSink::FolderStatus(const engine::FolderStatusRecord& status) {
    RunOnGuiThread([&] { m_handlers.OnSetFolderStatus(status); });
}

void CFrameEngineSink::SelectFolder(engine::TreeItem folder) {
    RunOnGuiThread([&] { m_handlers.OnSelectFolder(folder); });
}

void CFrameEngineSink::FolderLevelDone() {
    RunOnGuiThread([&] { m_handlers.OnClearScanList(); });
}

void CFrameEngineSink::ItemDone(const engine::ItemDoneRecord& item) {
    RunOnGuiThread([&] { m_handlers.OnItemRepaired(item); });
}

void CFrameEngineSink::SpecialItemRow(const engine::SpecialItemRowRecord& row) {
    RunOnGuiThread([&] { m_handlers.OnSpecialItemFound(row); });
}

void CFrameEngineSink::MailItemDone(const engine::ItemRowRecord& row) {
    RunOnGuiThread([&] { m_handlers.OnMailItemFound(row); });
}

void CFrameEngineSink::MailPreviewReady(const engine::ItemContentRecord& content) {
    RunOnGuiThread([&] { m_handlers.OnShowMailItem(content); });
}

void CFrameEngineSink::AppointmentPreviewReady(const engine::AppointmentPreviewRecord& preview) {
    RunOnGuiThread([&] { m_handlers.OnShowAppointment(preview); });
}

void CFrameEngineSink::JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord& preview) {
    RunOnGuiThread([&] { m_handlers.OnShowTaskJournal(preview); });
}

void CFrameEngineSink::ItemCounters() {
    RunOnGuiThread([&] { m_handlers.OnItemCounted(); });
}

void CFrameEngineSink::JobDone() {
    RunOnGuiThread([&] { m_handlers.OnResetProgress(); });
}

}  // namespace velmarq::app
