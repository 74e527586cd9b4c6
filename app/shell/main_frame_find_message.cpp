// "Find Message": the frame runs the search dialog of the windows library over itself.
#include "app/shell/main_frame.h"
#include "app/windows/window_registry.h"

#include <QPointer>

namespace velmarq::app {

void CMainFrame::OnFindMessage() {
    // The search reads the recovered rows in place: only while no job may change them.
    if (!m_state.m_bEnableFind || m_jobs.IsRunning(JobKind::Progress))
        return;
    QDialog* dialog = CFrameWindowRegistry::instance().MakeSearchDialog(*this, this);
    if (!dialog)
        return;
    const QPointer<QDialog> alive(dialog);
    dialog->exec();
    delete alive.data();
}

}  // namespace velmarq::app
