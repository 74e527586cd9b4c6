// The frame's update command: the wizard, then the hand-over of what it downloaded.
#include <QDialog>
#include <QFileInfo>

#include "app/common/res_text.h"
#include "app/shell/main_frame.h"

namespace velmarq::app {

void CMainFrame::OnUpdateWizard() {
    if (!m_app.m_pAutoUpdater || m_pUpdateSheet)
        return;
    auto wizard = CUpdaterRegistry::instance().MakeWizard(
        {*m_app.m_pAutoUpdater, m_app, m_app, messages(), m_options.openUrl, this});
    if (!wizard)
        return;
    m_pUpdateSheet = wizard->dialog();
    wizard->dialog()->exec();
    const QString path = wizard->HandOverPath();
    wizard.reset();
    if (!path.isEmpty())
        HandOverUpdate(path);
}

void CMainFrame::HandOverUpdate(const QString& path) {
    // The desktop's handler for the file's type opens it and asks the user; the program never
    // runs it. It ends so that what the file installs can replace it.
    if (m_options.openUrl(QUrl::fromLocalFile(path))) {
        RunExitSequence();
        return;
    }
    messages().ask(ResTextWith(20153, QFileInfo(path).absolutePath()), 2, true, false);
}

}  // namespace velmarq::app
