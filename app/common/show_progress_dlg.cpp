/*
 * Shows a progress bar that OnStepProgress advances while RunUntilDone serves events. Done sets
 * m_bDone, which ends that loop, lets the window close and keeps a late step from showing it
 * again.
 */
#include "app/common/show_progress_dlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "app/common/progress_window.h"
#include "app/common/res_text.h"

namespace velmarq::app {

CShowProgressDlg::CShowProgressDlg(int rowCount, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint) {
    setWindowModality(Qt::ApplicationModal);
    // At least 1, so that an empty folder does not turn the bar into a busy indicator.
    const ProgressWindowParts parts =
        BuildProgressWindow(this, ResText(249), std::max(rowCount, 1), 252, 54);
    m_text = parts.text;
    m_progress = parts.bar;
}

void CShowProgressDlg::OnStepProgress() {
    if (!isVisible() && !m_bDone)
        show();
    m_text->setText(ResText(249));
    m_progress->setValue(std::min(m_progress->value() + 1, m_progress->maximum()));
}

void CShowProgressDlg::Done() {
    m_bDone = true;
    hide();
}

void CShowProgressDlg::RunUntilDone() {
    QEventLoop loop;
    // Tested before each wait, so a Done that came first returns at once.
    while (!m_bDone)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void CShowProgressDlg::closeEvent(QCloseEvent* event) {
    // Only the end of the listing closes it.
    if (!m_bDone)
        event->ignore();
}

}  // namespace velmarq::app
