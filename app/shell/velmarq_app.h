// The application object: the one instance per user, the settings kept between runs, and the
// start-up that shows the main window.
#pragma once

#include <QApplication>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "app/common/app_settings.h"
#include "app/log/log_report.h"
#include "app/shell/instance_lock.h"
#include "app/shell/update_hooks.h"

class QWidget;

namespace velmarq::app {

class RecoveryState;

// What start-up needs of the main window, which is built elsewhere and made through a factory.
class IMainFrameStartup {
  public:
    virtual ~IMainFrameStartup() = default;
    virtual QWidget* window() = 0;
    // The window's recovery state, whose reading-pane members start-up sets.
    virtual RecoveryState& state() = 0;
    // The first command the user sees, run once the window has been painted.
    virtual void OnOpenFile() = 0;
};

class CVelmarqApp;

// Makes the main window, not shown yet; null when it cannot be made.
using MainFrameFactory = std::function<std::unique_ptr<IMainFrameStartup>(CVelmarqApp&)>;

struct AppFolders {
    QString settings;      // empty: the user's configuration folder
    QString instanceLock;  // empty: the user's runtime folder
};

class CVelmarqApp : public QApplication, public AppSettings, public UpdaterState {
    Q_OBJECT

  public:
    CVelmarqApp(int& argc, char** argv, const AppFolders& folders = {});
    ~CVelmarqApp() override;

    // The application object, or null while none of this class exists.
    static CVelmarqApp* instance();

    // The factory start-up uses for the main window; without one it shows a plain stand-in.
    void SetMainFrameFactory(MainFrameFactory factory);

    // Start-up: refuses a second instance (the refusal is shown by tellUser), loads the settings,
    // makes the main window and shows it maximised, sets its reading pane from the settings and
    // queues its open command. The update agent is made after the settings, before the window.
    // False ends the program: exit status 1.
    bool InitInstance(const std::function<void()>& tellUser = ShowSecondInstanceMessage);

    // The lock of the single instance, released by the exit sequence.
    InstanceLock& instanceLock() { return m_instanceLock; }
    void ReleaseInstanceLock() { m_instanceLock.Release(); }

    // The main window while it exists.
    IMainFrameStartup* mainFrame() const { return m_pMainFrame.get(); }

    // The log of the scans and repairs of this run, kept until the program ends or the user
    // clears it; used on the GUI thread only.
    LogRows m_arrLogInfo;

    // The update agent for the whole run, when one is registered; the exit sequence deletes it.
    std::unique_ptr<IUpdateAgent> m_pAutoUpdater;

    // Runs the About dialog modally over the main window, with the window's links, which
    // `openUrl` opens.
    void OnAppAbout(QWidget* mainWindow, const RecoveryState& links,
                    const std::function<bool(const QUrl&)>& openUrl);

  private:
    InstanceLock m_instanceLock;
    MainFrameFactory m_frameFactory;
    std::unique_ptr<IMainFrameStartup> m_pMainFrame;
};

}  // namespace velmarq::app
