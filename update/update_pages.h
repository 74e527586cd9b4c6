// The update wizard's three pages: the welcome, the check and the download, each with the light
// orange panel of the wizard at its left.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWizardPage>

#include <functional>

#include "update/auto_updater.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace velmarq::app {
class CBusyIndicator;
class IMessageService;
}  // namespace velmarq::app

namespace velmarq::update {

// What the pages need of the program.
struct UpdatePageContext {
    CAutoUpdater& agent;
    app::UpdaterState& state;
    QString upgradePage;  // the settings' "Update"
    app::IMessageService& messages;
    std::function<bool(const QUrl&)> openUrl;
    // How long a page waits after it shows before it checks or downloads.
    int startDelayMs = 1000;
};

// A page with the panel at its left and a title over its own parts, which go into body().
class CUpdatePageBase : public QWizardPage {
    Q_OBJECT

  public:
    CUpdatePageBase(int titleText, QWidget* parent = nullptr);
    QLabel* title() const { return m_title; }

  protected:
    QVBoxLayout* body() const { return m_body; }
    // A plain text of the page that wraps.
    QLabel* AddText(const QString& text);

  private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
};

class CUpdateStartPage final : public CUpdatePageBase {
    Q_OBJECT

  public:
    explicit CUpdateStartPage(QWidget* parent = nullptr);
};

class CUpdateProcessPage final : public CUpdatePageBase {
    Q_OBJECT

  public:
    CUpdateProcessPage(const UpdatePageContext& context, QWidget* parent = nullptr);
    ~CUpdateProcessPage() override;

    void initializePage() override;
    void cleanupPage() override;
    bool isComplete() const override;

    QLabel* status() const { return m_status; }
    QLabel* note() const { return m_note; }
    QLabel* upgradeLink() const { return m_link; }
    app::CBusyIndicator* busy() const { return m_busy; }
    // The last check's result, or -1 while one runs.
    int result() const { return m_result; }

  private:
    void RunCheck();
    void OnCheckFinished(int result);
    void OnClickedUpgradeLink();

    UpdatePageContext m_context;
    app::CBusyIndicator* m_busy = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_link = nullptr;
    QTimer m_timer;
    QMetaObject::Connection m_checkEnd;
    int m_result = -1;
};

class CUpdateFinalPage;

// The download job of the download page: runs the agent's download and reports its end to the
// page. Made by the page and gone with it, so nothing reaches a page that is gone.
class CUpdateThread final : public QObject {
    Q_OBJECT

  public:
    CUpdateThread(CUpdateFinalPage& page, const UpdatePageContext& context);
    void Run();

  private:
    CUpdateFinalPage& m_page;
    UpdatePageContext m_context;
};

class CUpdateFinalPage final : public CUpdatePageBase {
    Q_OBJECT

  public:
    CUpdateFinalPage(const UpdatePageContext& context, QWidget* parent = nullptr);
    ~CUpdateFinalPage() override;

    void initializePage() override;
    bool isComplete() const override;
    // Asked by the wizard's Cancel: true when it may close.
    bool OnQueryCancel();

    // The verified download of this page, once it ended so.
    const QString& verifiedPath() const { return m_verifiedPath; }
    bool ended() const { return m_ended; }

    QLabel* status() const { return m_status; }
    QLabel* source() const { return m_source; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* elapsed() const { return m_elapsed; }
    QLabel* rate() const { return m_rate; }

  private:
    friend class CUpdateThread;
    void OnStatus(const QString& status, const QString& source);
    void OnProgress(const DownloadProgress& progress);
    void OnDownloadEnded(int result);

    UpdatePageContext m_context;
    QLabel* m_status = nullptr;
    QLabel* m_source = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_rate = nullptr;
    QTimer m_timer;
    CUpdateThread* m_thread = nullptr;
    bool m_ended = false;
    QString m_verifiedPath;
};

}  // namespace velmarq::update
