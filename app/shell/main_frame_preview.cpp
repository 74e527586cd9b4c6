// The frame's side of the preview dialogs' loaders: each runs one item through the engine on a job
// of its own kind, outside the enable flags and Stop, and always ends in its end slot here.
#include "app/preview/preview_load.h"
#include "app/shell/main_frame.h"
#include "app/windows/window_registry.h"

#include <QTimer>

namespace velmarq::app {

bool CMainFrame::StartPreviewTasksJournalThread(engine::ItemHandle item, ItemPreviewEnd ended) {
    PreviewLoadInputs in{m_state.CurrentIndex(), m_state.m_bAdvanceScan, item, MakeEngineSink()};
    engine::ItemPreviewJob job;
    job.sourcePath = m_state.m_strSourcePath.string();
    job.scannedSource = m_state.ScannedSource();
    // Both kinds go to a dialog: without a dialog's flag the engine would list the item as the
    // repair does, long after it.
    job.singleItemMode = true;
    job.taskJournalPreviewOpen = true;
    if (!m_options.tempRoot.empty())
        job.tempRoot = m_options.tempRoot;
    const auto started = m_jobs.Start<engine::ItemPreviewResult>(
        JobKind::TaskPreview, {},
        [in = std::move(in), job](engine::JobControl& control) {
            return RunItemPreviewLoad(in, job, control);
        },
        [this, ended = std::move(ended)](JobHandle,
                                         std::optional<engine::ItemPreviewResult> result) {
            m_pTaskPreviewThread.reset();
            engine::ItemPreviewResult done =
                result ? std::move(*result) : engine::ItemPreviewResult{};
            if (ended)
                ended(done);
            KeepPreviewFiles(std::move(done.files));
            OnPreviewLoaderEnded();
        });
    m_pTaskPreviewThread = started;
    return started.has_value();
}

bool CMainFrame::StartPreviewSearchedItemThread(engine::ItemHandle item, MailPreviewEnd ended) {
    // A mail record of a worker or of the reading pane's load would reach the dialog meanwhile.
    if (m_state.m_bWorkerBusy || m_state.m_bItemThreadRunning)
        return false;
    PreviewLoadInputs in{m_state.CurrentIndex(), m_state.m_bAdvanceScan, item, MakeEngineSink()};
    engine::SelectedMailJob job;
    job.sourcePath = m_state.m_strSourcePath.string();
    job.scannedSource = m_state.ScannedSource();
    job.singleItemMode = true;
    job.tempRoot = m_options.tempRoot;
    const auto started = m_jobs.Start<engine::SelectedMailResult>(
        JobKind::SearchPreview,
        [this] {
            // The mail goes to the message dialog only while a hit is selected.
            if (m_state.m_nSelectedRow < 0)
                m_state.m_nSelectedRow = 0;
        },
        [in = std::move(in), job](engine::JobControl&) { return RunSearchedItemLoad(in, job); },
        [this, ended = std::move(ended)](JobHandle,
                                         std::optional<engine::SelectedMailResult> result) {
            m_pSearchPreviewThread.reset();
            engine::SelectedMailResult done =
                result ? std::move(*result) : engine::SelectedMailResult{};
            if (ended)
                ended(done);
            KeepPreviewFiles(std::move(done.attachmentFiles));
            OnPreviewLoaderEnded();
        });
    m_pSearchPreviewThread = started;
    return started.has_value();
}

void CMainFrame::OpenAppointmentPreview(engine::ItemHandle item) {
    RunPreviewDialog(CFrameWindowRegistry::instance().MakeItemPreview(ItemPreviewKind::Appointment,
                                                                      *this, *this, item, this),
                     m_state.m_hCalendarPreviewDlg);
}

void CMainFrame::OpenTaskJournalPreview(engine::ItemHandle item) {
    RunPreviewDialog(CFrameWindowRegistry::instance().MakeItemPreview(ItemPreviewKind::TaskJournal,
                                                                      *this, *this, item, this),
                     m_state.m_hTaskJournalPreviewDlg);
}

void CMainFrame::OpenMessagePreview(const ItemSummaryRecord& hit) {
    if (m_state.m_bWorkerBusy || m_state.m_bItemThreadRunning)
        return;
    RunPreviewDialog(CFrameWindowRegistry::instance().MakeMessagePreview(*this, *this, hit, this),
                     m_state.m_hSearchPreviewDlg);
}

void CMainFrame::RunPreviewDialog(QDialog* dialog, QPointer<QWidget>& guard) {
    if (!dialog)
        return;
    // The guard is set before the load starts, so the engine's record finds the dialog; it turns
    // null by itself when the dialog goes, whoever deletes it.
    guard = dialog;
    const QPointer<QDialog> alive(dialog);
    dialog->exec();
    delete alive.data();
}

void CMainFrame::KeepPreviewFiles(std::optional<engine::TempAttachmentFiles> files) {
    // Kept until the session is reset: a dialog may still open them after its loader ended.
    if (files)
        m_previewAttachments.push_back(std::move(*files));
}

bool CMainFrame::KeepPreviewAttachment(const std::filesystem::path& file) {
    for (auto& files : m_previewAttachments)
        if (files.Keep(file))
            return true;
    return false;
}

void CMainFrame::OnPreviewLoaderEnded() {
    if (m_state.m_bCloseRequested)
        QTimer::singleShot(0, this, [this] { OnClose(); });
}

}  // namespace velmarq::app
