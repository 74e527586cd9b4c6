/*
 * Forwards the engine's save reports to the progress dialog on the GUI thread. Each override
 * defined here wraps one dialog call in a lambda and hands it to OnDialog, which drops it when the
 * dialog is gone.
 */
#include "app/save/save_engine_sink.h"

#include "app/jobs/gui_call.h"

namespace velmarq::app {

template <class Call>
void CSaveEngineSink::OnDialog(Call&& call) {
    // The call and the records are captured by reference, so they must stay alive until the lambda
    // has run on the GUI thread.
    RunOnGuiThread([this, &call] {
        // The pointer is read on the GUI thread only, where the dialog is deleted.
        if (CSavePstFileDlg* dialog = m_dialog.data())
            call(*dialog);
    });
}

void CSaveEngineSink::FolderStatus(const engine::FolderStatusRecord& status) {
    OnDialog([&status](CSavePstFileDlg& dialog) { dialog.OnSetFolderStatus(status.folderName); });
}

void CSaveEngineSink::ItemDone(const engine::ItemDoneRecord& item) {
    OnDialog([&item](CSavePstFileDlg& dialog) { dialog.OnItemDone(item); });
}

void CSaveEngineSink::MailItemDone(const engine::ItemRowRecord& row) {
    OnDialog([&row](CSavePstFileDlg& dialog) { dialog.OnMailItem(row); });
}

void CSaveEngineSink::JobDone() {
    OnDialog([](CSavePstFileDlg& dialog) { dialog.OnResetProgress(); });
}

}  // namespace velmarq::app
