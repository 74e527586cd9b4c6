#include "app/show_progress_dlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/dialog_key_filter.h"
#include "app/dialog_look.h"
#include "app/res_text.h"

namespace velmarq::app {

CShowProgressDlg::CShowProgressDlg(int rowCount, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint) {
    setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(ResText(249), this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, std::max(rowCount, 1));
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    const int margin = DialogMargin(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    SetWhiteBackground(this);
    SetDialogSize(this, 252, 54);
    DialogKeyFilter::Install(this, FilteredKeys::EnterEscapeSpace);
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
    while (!m_bDone)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void CShowProgressDlg::closeEvent(QCloseEvent* event) {
    // Only the end of the listing closes it.
    if (!m_bDone)
        event->ignore();
}

}  // namespace velmarq::app
