// What the shell knows of the updater, which lives in its own library: the agent the application
// object keeps for the whole run, the state the wizard and the agent share, and the wizard the
// frame runs. The program registers the factories before start-up; without them there is no agent
// and the update command does nothing.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace velmarq::app {

class AppSettings;
class IMessageService;

class IUpdateAgent {
  public:
    virtual ~IUpdateAgent() = default;
};

// The updater's flags, changed on the GUI thread only.
struct UpdaterState {
    bool m_bUpdateAborted = true;  // the user abandoned the last download (or none ran yet)
    bool m_bUpdateBusy = false;    // a download runs
    QString m_strInstallerPath;    // the last download that completed and was verified
};

// A wizard made for one run of the update command.
class IUpdateWizard {
  public:
    virtual ~IUpdateWizard() = default;
    virtual QDialog* dialog() = 0;
    // The file this wizard downloaded and verified when the user ended it with Finish; else empty.
    virtual QString HandOverPath() const = 0;
};

struct UpdateWizardContext {
    IUpdateAgent& agent;
    UpdaterState& state;
    const AppSettings& settings;
    IMessageService& messages;
    std::function<bool(const QUrl&)> openUrl;
    QWidget* parent = nullptr;
};

using UpdateAgentFactory =
    std::function<std::unique_ptr<IUpdateAgent>(const AppSettings&, UpdaterState&)>;
using UpdateWizardFactory =
    std::function<std::unique_ptr<IUpdateWizard>(const UpdateWizardContext&)>;

class CUpdaterRegistry {
  public:
    static CUpdaterRegistry& instance();

    void Register(UpdateAgentFactory agent, UpdateWizardFactory wizard);
    void Clear();

    // Null when nothing is registered.
    std::unique_ptr<IUpdateAgent> MakeAgent(const AppSettings& settings, UpdaterState& state) const;
    std::unique_ptr<IUpdateWizard> MakeWizard(const UpdateWizardContext& context) const;

  private:
    UpdateAgentFactory m_agent;
    UpdateWizardFactory m_wizard;
};

}  // namespace velmarq::app
