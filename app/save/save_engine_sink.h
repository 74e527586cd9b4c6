// The save job's side of the engine's reports: the folder, the mail and the item being written and
// the job's end go to the save dialog on the GUI thread; nothing else is heard, and the frame's
// filing, log, counters and lists are never touched by a save.
#pragma once

#include <QPointer>

#include "app/save/save_pst_file_dlg.h"
#include "engine/core/engine_sink.h"

namespace velmarq::app {

class CSaveEngineSink final : public engine::EngineSink {
  public:
    // The dialog may be gone by the time a report arrives: then the report is dropped.
    explicit CSaveEngineSink(CSavePstFileDlg* dialog) : m_dialog(dialog) {}

    engine::TreeItem TreeLoadStart() override { return 0; }
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement&) override { return 0; }
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement&) override { return 0; }
    void FolderStatus(const engine::FolderStatusRecord& status) override;
    void SelectFolder(engine::TreeItem) override {}
    void FolderLevelDone() override {}
    void ItemDone(const engine::ItemDoneRecord& item) override;
    void SpecialItemRow(const engine::SpecialItemRowRecord&) override {}
    void MailItemDone(const engine::ItemRowRecord& row) override;
    void MailPreviewReady(const engine::ItemContentRecord&) override {}
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord&) override {}
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord&) override {}
    void ItemCounters() override {}
    void JobDone() override;

  private:
    // Runs the call on the dialog, on the GUI thread, while it still exists.
    template <class Call>
    void OnDialog(Call&& call);

    QPointer<CSavePstFileDlg> m_dialog;
};

}  // namespace velmarq::app
