/*
 * Fetches a version list from the configured update server, decides whether it offers a newer
 * version, and downloads that version's installer. CheckForUpdate comes first: OnCheckDone keeps a
 * newer version in m_offer, without which DownloadUpdate refuses to start. OnDownloadData writes
 * and hashes the arriving bytes in a .part file; OnDownloadDone judges the result, and EndDownload
 * renames the file and publishes its path in m_state. m_checkReply and m_downloadReply mark the
 * running transfer, and only one runs at a time.
 */
#include "update/auto_updater.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "app/common/app_identity.h"
#include "app/common/app_settings.h"
#include "app/common/res_text.h"
#include "platform/private_folder.h"

namespace velmarq::update {
namespace {

constexpr const char* kDefaultExeName = "velmarq";
constexpr int kMaxRedirects = 3;
// The download page's texts change a few times a second at most.
constexpr qint64 kReportEveryMs = 200;

int HttpStatus(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The failure a finished reply shows: its error, else an error status.
TransferFailure ReplyFailure(const QNetworkReply& reply, int status) {
    const TransferFailure failure = FailureOfReply(reply.error());
    if (failure != TransferFailure::kNone)
        return failure;
    // Without a network error only the status can tell what went wrong; a 3xx on a finished reply
    // is a redirect that was not followed.
    if (status >= 300 && status < 400)
        return TransferFailure::kRedirected;
    return TransferFailure::kHttpStatus;
}

// Files an earlier download left behind, links included, never what they point to.
void RemoveLeftovers(const QString& folder) {
    // System brings in dangling links, which Files alone would leave out. Subfolders are not
    // listed and stay.
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(dir.filePath(name));
}

}  // namespace

CAutoUpdater::CAutoUpdater(const app::AppSettings& settings, app::UpdaterState& state,
                           UpdaterOptions options)
    : m_settings(settings), m_state(state), m_options(std::move(options)) {
    // Queued connections can carry a DownloadProgress only if its type is registered.
    qRegisterMetaType<DownloadProgress>();
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

CAutoUpdater::~CAutoUpdater() {
    // Nothing is reported from here on: the receivers may be going too.
    blockSignals(true);
    // OnDownloadDone still runs for a download under way, so its part file is closed and removed
    // although no signal goes out.
    Abort();
}

QString CAutoUpdater::Setting(const char* name, const QString& fallback) const {
    return m_settings.ReadTextIfPresent(QString::fromLatin1(name)).value_or(fallback);
}

QString CAutoUpdater::downloadFolder() const {
    if (!m_options.downloadFolder.isEmpty())
        return m_options.downloadFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/velmarq/updates");
}

void CAutoUpdater::Fail(TransferFailure failure, int status) {
    // The first failure wins. When a download passes its limit, kTooLarge is recorded and the
    // reply aborted; the cancel error that follows must not replace the cause.
    if (m_failure != TransferFailure::kNone)
        return;
    m_failure = failure;
    m_failureStatus = status;
}

std::optional<QUrl> CAutoUpdater::ServerRoot() {
    const QString text = m_settings.ReadText(QStringLiteral("UpdateServer"));
    auto root = UpdateServerRoot(text);
    // An empty or blank setting counts as no server, any other text that UpdateServerRoot refuses
    // as a bad one.
    if (!root)
        Fail(text.trimmed().isEmpty() ? TransferFailure::kNoServer : TransferFailure::kBadServer);
    return root;
}

QNetworkReply* CAutoUpdater::Get(const QUrl& url) {
    QNetworkRequest request(url);
    // The bytes counted and hashed are the bytes sent.
    request.setRawHeader("Accept-Encoding", "identity");
    // A redirect to another scheme, host or port ends the reply with an error and is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // A cached version list could hide a newer release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Runs out when no bytes move for this long; it does not limit the transfer's total time.
    request.setTransferTimeout(m_options.transferTimeoutMs);
    if (m_options.tls)
        request.setSslConfiguration(*m_options.tls);
    return m_network.get(request);
}

void CAutoUpdater::CheckForUpdate() {
    // Tested before anything is reset, because a running transfer still uses the failure fields
    // and, when downloading, m_offer.
    if (m_checkReply || m_downloadReply) {
        emit checkFinished(UPDATE_CHECK_FETCH_FAILED);
        return;
    }
    m_offer.reset();
    m_szNewVersion.clear();
    m_failure = TransferFailure::kNone;
    m_failureStatus = 0;
    // A new check starts over: an earlier download is no longer the one offered.
    m_state.m_strInstallerPath.clear();
    const auto root = ServerRoot();
    if (!root) {
        emit checkFinished(UPDATE_CHECK_OFFLINE);
        return;
    }
    const QString installed = Setting("Version", QString::fromLatin1(app::ProgramVersion()));
    // Without a version that CompareDottedVersions accepts there is nothing to hold the list
    // against, so no request is sent.
    if (installed.isEmpty() || CompareDottedVersions("0", installed.toStdString()) == -22) {
        emit checkFinished(UPDATE_CHECK_NO_VERSION);
        return;
    }
    m_installed = installed.toStdString();
    m_szExeName = Setting("ExeName", QString::fromLatin1(kDefaultExeName));
    // The name becomes part of the URL's path, so it has to pass before the URL is built.
    if (!IsPlainName(m_szExeName.toStdString())) {
        Fail(TransferFailure::kBadName);
        emit checkFinished(UPDATE_CHECK_FETCH_FAILED);
        return;
    }
    QUrl url = *root;
    // Both places take the same name: "velmarq" gives /upgrade/velmarq/velmarq.txt.
    url.setPath(QStringLiteral("/upgrade/%1/%1.txt").arg(m_szExeName));
    m_listBytes.clear();
    m_listFull = false;
    m_checkReply = Get(url);
    connect(m_checkReply, &QNetworkReply::readyRead, this, &CAutoUpdater::OnCheckData);
    connect(m_checkReply, &QNetworkReply::finished, this, &CAutoUpdater::OnCheckDone);
}

void CAutoUpdater::OnCheckData() {
    // An error page's body is never read as the list.
    if (!m_checkReply || m_listFull || !m_checkReply->isOpen() || HttpStatus(m_checkReply) != 200)
        return;
    // Above zero here, since a full list has returned already. Reading no more than this keeps
    // m_listBytes within kVersionFileLimit.
    const qint64 room = static_cast<qint64>(kVersionFileLimit) - m_listBytes.size();
    m_listBytes += m_checkReply->read(room);
    if (m_listBytes.size() >= static_cast<qsizetype>(kVersionFileLimit)) {
        // The rest is never used.
        m_listFull = true;
        // m_listFull must be set by now: abort() emits finished at once, and OnCheckDone, running
        // inside this call, accepts the list by that flag despite the cancel error.
        m_checkReply->abort();
    }
}

void CAutoUpdater::OnCheckDone() {
    QNetworkReply* reply = m_checkReply;
    if (!reply)
        return;
    // Picks up bytes that came after the last readyRead. It reads through m_checkReply, so the
    // pointer is cleared only afterwards.
    OnCheckData();
    m_checkReply = nullptr;
    // Not deleted at once, as the reply may be the sender of the signal being handled.
    reply->deleteLater();
    const bool fetched =
        m_listFull || (reply->error() == QNetworkReply::NoError && HttpStatus(reply) == 200);
    if (!fetched) {
        Fail(ReplyFailure(*reply, HttpStatus(reply)), HttpStatus(reply));
        emit checkFinished(UPDATE_CHECK_FETCH_FAILED);
        return;
    }
    const CheckOutcome outcome = ClassifyCheck(
        ParseVersionFile(std::string_view(m_listBytes.constData(), m_listBytes.size())),
        m_installed);
    if (outcome.fileRefused)
        Fail(TransferFailure::kRefusedFile);
    if (outcome.shown)
        m_szNewVersion = QString::fromLatin1(outcome.shown->version.c_str());
    // A version can be shown without being offered; only these two results let DownloadUpdate
    // start.
    if (outcome.result == UPDATE_CHECK_NEWER || outcome.result == UPDATE_CHECK_NEWER_AND_MAJOR)
        m_offer = outcome.shown;
    emit checkFinished(outcome.result);
}

void CAutoUpdater::DownloadUpdate() {
    // The offer outlives a failed or aborted download, so another try needs no new check.
    if (m_downloadReply || m_checkReply || !m_offer) {
        emit downloadFinished(UPDATE_DOWNLOAD_NO_REQUEST);
        return;
    }
    m_failure = TransferFailure::kNone;
    m_failureStatus = 0;
    m_state.m_strInstallerPath.clear();
    const auto root = ServerRoot();
    if (!root) {
        emit downloadFinished(UPDATE_DOWNLOAD_OFFLINE);
        return;
    }
    m_szExeName = Setting("ExeName", QString::fromLatin1(kDefaultExeName));
    const QString name = QString::fromLatin1(m_offer->file.c_str());
    // The file name comes from the server's list and ends up in a local path as well as in the
    // URL, so it is tested like the program's name.
    if (!IsPlainName(m_szExeName.toStdString()) || !IsPlainName(m_offer->file)) {
        Fail(TransferFailure::kBadName);
        emit downloadFinished(UPDATE_DOWNLOAD_NO_REQUEST);
        return;
    }
    emit downloadStatus(app::ResText(165), QString());

    const QString folder = downloadFolder();
    // Makes only the folders above; the last one is left to MakePrivateFolder, where any text
    // returned counts as failure.
    QDir().mkpath(QFileInfo(folder).path());
    if (!platform::MakePrivateFolder(folder.toStdString()).empty()) {
        Fail(TransferFailure::kNotWritten);
        emit downloadFinished(UPDATE_DOWNLOAD_FAILED);
        return;
    }
    // This also clears an old .part file, whose presence would make the O_EXCL open below fail.
    RemoveLeftovers(folder);
    m_finalPath = QDir(folder).filePath(name);
    m_partPath = m_finalPath + QStringLiteral(".part");
    // Made new, for the user only, never through a link planted under its name.
    m_partFile = ::open(QFile::encodeName(m_partPath).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_partFile < 0) {
        Fail(TransferFailure::kNotWritten);
        emit downloadFinished(UPDATE_DOWNLOAD_FAILED);
        return;
    }
    m_hash.reset();
    m_progress = {};
    // -1 means nothing reported yet: the next ReportProgress goes through at once, and
    // OnDownloadDone leaves out its closing report.
    m_lastReport = -1;
    m_userAbort = false;
    m_failed = false;
    m_clock.start();

    QUrl url = *root;
    url.setPath(QStringLiteral("/upgrade/%1/%2").arg(m_szExeName, name));
    m_downloadReply = Get(url);
    // The network holds a small buffer; the bytes go to the part file as they arrive.
    m_downloadReply->setReadBufferSize(kDownloadBuffer);
    connect(m_downloadReply, &QNetworkReply::metaDataChanged, this,
            &CAutoUpdater::OnDownloadHeaders);
    connect(m_downloadReply, &QNetworkReply::readyRead, this, &CAutoUpdater::OnDownloadData);
    connect(m_downloadReply, &QNetworkReply::finished, this, &CAutoUpdater::OnDownloadDone);
}

void CAutoUpdater::OnDownloadHeaders() {
    QNetworkReply* reply = m_downloadReply;
    if (!reply || m_failed)
        return;
    const int status = HttpStatus(reply);
    // A redirect's own headers come first; its target's follow.
    if (status >= 300 && status < 400)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 stands for a length the server did not give. It passes the size test below, and
    // OnDownloadData then counts against downloadLimit.
    m_progress.length = length.isValid() ? length.toLongLong() : -1;
    if (status != 200 || m_progress.length > m_options.downloadLimit) {
        Fail(status != 200 ? TransferFailure::kHttpStatus : TransferFailure::kTooLarge, status);
        // Set before abort(), which runs OnDownloadDone inside this call: the flag keeps
        // OnDownloadData from taking more bytes and marks the download incomplete.
        m_failed = true;
        reply->abort();
        return;
    }
    emit downloadStatus(app::ResText(167), SourceText(QString::fromLatin1(m_offer->file.c_str()),
                                                      reply->url().host()));
    ReportProgress(true);
}

void CAutoUpdater::OnDownloadData() {
    QNetworkReply* reply = m_downloadReply;
    if (!reply || m_failed || !reply->isOpen() || HttpStatus(reply) != 200)
        return;
    // An announced length is the tighter bound, already held to downloadLimit by
    // OnDownloadHeaders. With 1000 bytes announced and 900 received, a chunk of 200 ends the
    // download unwritten.
    const qint64 limit = m_progress.length >= 0 ? m_progress.length : m_options.downloadLimit;
    while (reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(kDownloadBuffer);
        if (chunk.isEmpty())
            break;
        // Counted once taken: a piece past the limit is neither written nor shown as received.
        if (m_progress.received + chunk.size() > limit) {
            Fail(m_progress.length >= 0 ? TransferFailure::kCutShort : TransferFailure::kTooLarge);
            m_failed = true;
            reply->abort();
            return;
        }
        m_progress.received += chunk.size();
        bool written = true;
        // One write may take only part of the chunk: if 6 of 10 bytes go out, done is 6 and the
        // next round writes the other 4. A result of zero or less ends the download.
        for (qsizetype done = 0; written && done < chunk.size();) {
            const ssize_t n = ::write(m_partFile, chunk.constData() + done,
                                      static_cast<std::size_t>(chunk.size() - done));
            written = n > 0;
            done += written ? n : 0;
        }
        if (!written) {
            Fail(TransferFailure::kNotWritten);
            m_failed = true;
            reply->abort();
            return;
        }
        // Added only once the whole chunk is written, so the digest covers the bytes in the file.
        m_hash.addData(chunk);
    }
    ReportProgress(false);
}

void CAutoUpdater::ReportProgress(bool force) {
    const qint64 ms = m_clock.elapsed();
    // After a report at 200 ms, one at 350 ms is dropped, being 150 ms later, and one at 400 ms
    // goes out. A forced report skips the test.
    if (!force && m_lastReport >= 0 && ms - m_lastReport < kReportEveryMs)
        return;
    m_lastReport = ms;
    m_progress.elapsedSeconds = static_cast<int>(std::lround(static_cast<double>(ms) / 1000.0));
    // The seconds are rounded, so up to 499 ms they are 0; the divisor then keeps its value and is
    // not set to zero.
    if (m_progress.elapsedSeconds != 0)
        m_progress.rateDivisor = m_progress.elapsedSeconds;
    emit downloadProgress(m_progress);
}

void CAutoUpdater::OnDownloadDone() {
    QNetworkReply* reply = m_downloadReply;
    if (!reply)
        return;
    // Takes what is still buffered while m_downloadReply is set; clearing the pointer then turns
    // any second call into a plain return.
    OnDownloadData();
    m_downloadReply = nullptr;
    reply->deleteLater();
    // Once the page shows a download, it shows what arrived, however the download ends.
    if (m_lastReport >= 0)
        ReportProgress(true);
    // Comes before the failure tests, because a reply the user aborted carries an error too.
    if (m_userAbort) {
        EndDownload(UPDATE_DOWNLOAD_ABORTED);
        return;
    }
    // With no announced length the reply's clean end has to do, and the checksum below decides
    // about the content.
    const bool complete = !m_failed && reply->error() == QNetworkReply::NoError &&
                          HttpStatus(reply) == 200 &&
                          (m_progress.length < 0 || m_progress.received == m_progress.length);
    if (!complete) {
        // A clean reply with status 200 got here by its byte count. Recorded first, this cause
        // stands against the ReplyFailure below; a cause noted while receiving stands against
        // both.
        if (reply->error() == QNetworkReply::NoError && HttpStatus(reply) == 200)
            Fail(TransferFailure::kCutShort);
        Fail(ReplyFailure(*reply, HttpStatus(reply)), HttpStatus(reply));
        EndDownload(UPDATE_DOWNLOAD_FAILED);
        return;
    }
    // Compared as text: toHex writes lowercase digits, so the offer's sha256 must be lowercase to
    // match.
    if (m_hash.result().toHex() != QByteArray::fromStdString(m_offer->sha256)) {
        EndDownload(UPDATE_DOWNLOAD_BAD_CHECKSUM);
        return;
    }
    EndDownload(UPDATE_DOWNLOAD_OK);
}

void CAutoUpdater::EndDownload(int result) {
    // Both calls run whatever the result, so the descriptor is released. An error in either turns
    // a good download into a failed one, since the data may not have reached the disk.
    const bool synced = ::fsync(m_partFile) == 0;
    const bool closed = ::close(m_partFile) == 0;
    m_partFile = -1;
    if (result == UPDATE_DOWNLOAD_OK && !(synced && closed))
        result = UPDATE_DOWNLOAD_FAILED;
    // Renaming within one folder is a single step, so the final name appears only for a file that
    // is complete and matched its checksum.
    if (result == UPDATE_DOWNLOAD_OK &&
        std::rename(QFile::encodeName(m_partPath).constData(),
                    QFile::encodeName(m_finalPath).constData()) != 0)
        result = UPDATE_DOWNLOAD_FAILED;
    if (result == UPDATE_DOWNLOAD_OK)
        m_state.m_strInstallerPath = m_finalPath;
    else
        QFile::remove(m_partPath);
    // Emitted last, so that a receiver finds m_strInstallerPath set or the part file already
    // removed.
    emit downloadFinished(result);
}

void CAutoUpdater::Abort() {
    if (m_checkReply) {
        QNetworkReply* reply = m_checkReply;
        m_checkReply = nullptr;
        // Disconnected first, so OnCheckDone does not run and a cancelled check emits no
        // checkFinished. A cancelled download does report its end.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_downloadReply) {
        // Set before abort(), as OnDownloadDone reads it inside that call to report
        // UPDATE_DOWNLOAD_ABORTED.
        m_userAbort = true;
        m_downloadReply->abort();
        // The reply's end normally runs inside abort(); the download ends here at the latest.
        OnDownloadDone();
    }
}

}  // namespace velmarq::update
