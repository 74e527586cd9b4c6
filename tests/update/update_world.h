// What the update tests share: settings in a folder of their own, a loopback server publishing a
// version file and a download, the agent over both, and the download folder.
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

#include "app/common/app_settings.h"
#include "tests/app/shell/main_frame_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "update/auto_updater.h"

namespace velmarq::testing {

inline bool RunUntil(const std::function<bool()>& done, qint64 timeoutMs = 10000) {
    return ProcessEventsUntil(done, timeoutMs);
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
    // The same download sent in pieces with a pause between them, with or without its length.
    void PublishSlowly(const QByteArray& bytes, int chunkSize, int chunkDelayMs,
                       bool sendLength = true) {
        Publish(QStringLiteral("5.0.0.1"), bytes);
        ScriptedAnswer slow;
        slow.body = bytes;
        slow.chunkSize = chunkSize;
        slow.chunkDelayMs = chunkDelayMs;
        slow.sendLength = sendLength;
        server.Serve(QStringLiteral("/upgrade/velmarq/velmarq-update.deb"), slow);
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

// The result that `finished` reports after `start`, waited for; -1 when none came.
template <class Signal>
int ResultOf(update::CAutoUpdater& agent, Signal finished, void (update::CAutoUpdater::*start)()) {
    int result = -1;
    QObject::connect(
        &agent, finished, &agent, [&result](int r) { result = r; }, Qt::SingleShotConnection);
    (agent.*start)();
    RunUntil([&] { return result >= 0; });
    return result;
}

inline int CheckNow(update::CAutoUpdater& agent) {
    return ResultOf(agent, &update::CAutoUpdater::checkFinished,
                    &update::CAutoUpdater::CheckForUpdate);
}

inline int DownloadNow(update::CAutoUpdater& agent) {
    return ResultOf(agent, &update::CAutoUpdater::downloadFinished,
                    &update::CAutoUpdater::DownloadUpdate);
}

}  // namespace velmarq::testing
