#include "app/shell/velmarq_app.h"

#include <QMainWindow>
#include <QTimer>

#include "app/common/app_identity.h"
#include "app/filing/recovery_state.h"
#include "app/shell/about_dlg.h"

namespace velmarq::app {
namespace {

// The window shown while no real frame is registered: the title and an empty state.
class PlainMainFrame : public IMainFrameStartup {
  public:
    PlainMainFrame() { m_window.setWindowTitle(QString::fromUtf8(kProgramTitle)); }
    QWidget* window() override { return &m_window; }
    RecoveryState& state() override { return m_state; }
    void OnOpenFile() override {}

  private:
    QMainWindow m_window;
    RecoveryState m_state;
};

}  // namespace

CVelmarqApp::CVelmarqApp(int& argc, char** argv, const AppFolders& folders)
    : QApplication(argc, argv),
      AppSettings(folders.settings),
      m_instanceLock(folders.instanceLock) {}

CVelmarqApp::~CVelmarqApp() {
    // The window and the agent go while the application object is still whole.
    m_pMainFrame.reset();
    m_pAutoUpdater.reset();
}

CVelmarqApp* CVelmarqApp::instance() {
    return qobject_cast<CVelmarqApp*>(QCoreApplication::instance());
}

void CVelmarqApp::SetMainFrameFactory(MainFrameFactory factory) {
    m_frameFactory = std::move(factory);
}

bool CVelmarqApp::InitInstance(const std::function<void()>& tellUser) {
    if (!CheckSingleInstance(m_instanceLock, tellUser))
        return false;
    LoadSettings();
    m_pAutoUpdater = CUpdaterRegistry::instance().MakeAgent(*this, *this);

    m_pMainFrame = m_frameFactory ? m_frameFactory(*this) : std::make_unique<PlainMainFrame>();
    if (!m_pMainFrame || !m_pMainFrame->window())
        return false;
    m_pMainFrame->window()->showMaximized();
    m_pMainFrame->state().ApplyMailView(m_nMailView);
    // Queued, so that the first dialog opens over a painted window.
    IMainFrameStartup* frame = m_pMainFrame.get();
    QTimer::singleShot(0, frame->window(), [frame] { frame->OnOpenFile(); });
    return true;
}

void CVelmarqApp::OnAppAbout(QWidget* mainWindow, const RecoveryState& links,
                             const std::function<bool(const QUrl&)>& openUrl) {
    CAboutDlg about({links.m_strHomePageUrl, links.m_strTicketUrl, links.m_strSalesUrl}, openUrl,
                    mainWindow);
    about.exec();
}

}  // namespace velmarq::app
