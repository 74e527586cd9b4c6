// What the update tests share: settings in a folder of their own, a loopback server publishing a
// version file and a download, the agent over both, and the download folder.
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

#include "app/app_settings.h"
#include "tests/support/loopback_http_server.h"
#include "update/auto_updater.h"

namespace velmarq::testing {

// Runs the event loop until `done` or the time is up.
inline bool RunUntil(const std::function<bool()>& done, qint64 timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline QByteArray Sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class UpdateWorld {
  public:
    UpdateWorld() : settings(folder.filePath(QStringLiteral("settings"))) {
        QDir().mkpath(folder.filePath(QStringLiteral("settings")));
    }

    // The download's bytes, published at /upgrade/velmarq/<name> with its hash in the version
    // file's line for `version`.
    void Publish(const QString& version, const QByteArray& bytes,
                 const QString& name = QStringLiteral("velmarq-update.deb")) {
        ScriptedAnswer download;
        download.body = bytes;
        server.Serve(QStringLiteral("/upgrade/velmarq/") + name, download);
        PublishList(QStringLiteral("%1 sha256=%2 file=%3\n")
                        .arg(version, QString::fromLatin1(Sha256Hex(bytes)), name)
                        .toLatin1());
    }
    void PublishList(const QByteArray& list) {
        ScriptedAnswer answer;
        answer.body = list;
        server.Serve(QStringLiteral("/upgrade/velmarq/velmarq.txt"), answer);
    }

    // Writes the values at the settings file's top level; "UpdateServer" is the server's unless
    // given.
    void WriteSettings(std::map<QString, QString> values = {}) {
        values.try_emplace(QStringLiteral("UpdateServer"), server.root());
        QSettings file(settings.SettingsFilePath(), QSettings::IniFormat);
        file.clear();
        for (const auto& [name, value] : values)
            file.setValue(name, value);
        file.sync();
    }

    std::unique_ptr<update::CAutoUpdater> MakeAgent(update::UpdaterOptions options = {}) {
        if (options.downloadFolder.isEmpty())
            options.downloadFolder = downloads();
        return std::make_unique<update::CAutoUpdater>(settings, state, std::move(options));
    }

    QString downloads() const { return folder.filePath(QStringLiteral("cache/updates")); }
    QStringList downloadedFiles() const {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir folder;
    app::AppSettings settings;
    app::UpdaterState state;
    LoopbackHttpServer server;
};

// The result of one check or download, waited for.
inline int CheckNow(update::CAutoUpdater& agent) {
    int result = -1;
    QObject::connect(
        &agent, &update::CAutoUpdater::checkFinished, &agent, [&result](int r) { result = r; },
        Qt::SingleShotConnection);
    agent.CheckForUpdate();
    RunUntil([&] { return result >= 0; });
    return result;
}

inline int DownloadNow(update::CAutoUpdater& agent) {
    int result = -1;
    QObject::connect(
        &agent, &update::CAutoUpdater::downloadFinished, &agent, [&result](int r) { result = r; },
        Qt::SingleShotConnection);
    agent.DownloadUpdate();
    RunUntil([&] { return result >= 0; });
    return result;
}

}  // namespace velmarq::testing
