// The update agent: asks the update server whether a newer version is published and downloads it
// into a private folder, checked against the SHA-256 the server published. Both run on the event
// loop and report their end by signals; at most one request runs at a time.
#pragma once

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>

#include "app/shell/update_hooks.h"
#include "update/transfer_failure.h"
#include "update/update_rules.h"

namespace velmarq::app {
class AppSettings;
}

namespace velmarq::update {

struct UpdaterOptions {
    // Where downloads go; empty: the user's cache folder + "/velmarq/updates".
    QString downloadFolder;
    // The certificates trusted for https; none: the system's.
    std::optional<QSslConfiguration> tls;
    // A request fails after this long without data.
    int transferTimeoutMs = 30000;
    // The most a download may be.
    qint64 downloadLimit = qint64(1) << 30;
};

// The most a download may be unless the options say less.
inline constexpr qint64 kDownloadLimit = qint64(1) << 30;
// What the network may hold for a download before it is written out.
inline constexpr qint64 kDownloadBuffer = 64 * 1024;

// What the download page shows while a download runs.
struct DownloadProgress {
    qint64 received = 0;
    qint64 length = -1;  // -1: the server gave none
    int elapsedSeconds = 0;
    int rateDivisor = 1;  // the last non-zero elapsed seconds
};

class CAutoUpdater final : public QObject, public app::IUpdateAgent {
    Q_OBJECT

  public:
    CAutoUpdater(const app::AppSettings& settings, app::UpdaterState& state,
                 UpdaterOptions options = {});
    ~CAutoUpdater() override;

    // Starts a check; checkFinished gives its result.
    void CheckForUpdate();
    // Starts the download that the last check offered; downloadFinished gives its result.
    void DownloadUpdate();
    // Stops what runs: a check ends without a result, a download as aborted.
    void Abort();

    bool checking() const { return m_checkReply != nullptr; }
    bool downloading() const { return m_downloadReply != nullptr; }
    QString downloadFolder() const;
    // Why the last check or download failed, in words; empty after one that did not.
    QString failureText() const { return FailureText(m_failure, m_failureStatus); }

    QString m_szExeName;     // the product's name on the server, read for each request
    QString m_szNewVersion;  // the version the last check shows

  signals:
    void checkFinished(int result);
    // The status text (165, then 167) and the source text.
    void downloadStatus(const QString& status, const QString& source);
    void downloadProgress(const velmarq::update::DownloadProgress& progress);
    void downloadFinished(int result);

  private:
    // The setting's value, or the program's own when it is absent.
    QString Setting(const char* name, const QString& fallback) const;
    QNetworkReply* Get(const QUrl& url);
    void OnCheckData();
    void OnCheckDone();
    void OnDownloadHeaders();
    void OnDownloadData();
    void OnDownloadDone();
    void EndDownload(int result);
    void ReportProgress(bool force);
    // Keeps the first reason of a failure.
    void Fail(TransferFailure failure, int status = 0);
    // The server's address from the settings, or why there is none.
    std::optional<QUrl> ServerRoot();

    const app::AppSettings& m_settings;
    app::UpdaterState& m_state;
    UpdaterOptions m_options;
    QNetworkAccessManager m_network;

    QPointer<QNetworkReply> m_checkReply;
    QByteArray m_listBytes;
    bool m_listFull = false;
    std::string m_installed;

    // The release the last check offered.
    std::optional<ListedRelease> m_offer;

    QPointer<QNetworkReply> m_downloadReply;
    int m_partFile = -1;
    QString m_partPath;
    QString m_finalPath;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    DownloadProgress m_progress;
    QElapsedTimer m_clock;
    qint64 m_lastReport = -1;
    bool m_userAbort = false;
    bool m_failed = false;
    TransferFailure m_failure = TransferFailure::kNone;
    int m_failureStatus = 0;
};

}  // namespace velmarq::update

Q_DECLARE_METATYPE(velmarq::update::DownloadProgress)
