// A small HTTP server on the loopback address for the update tests: each path has a scripted
// answer (status, headers, body, how the body is sent, where the connection drops). With a
// certificate it speaks HTTPS.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <memory>

namespace velmarq::testing {

struct ScriptedAnswer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool sendLength = true;
    // Sent in pieces of this size with this pause between them; 0: all at once.
    int chunkSize = 0;
    int chunkDelayMs = 0;
    // The connection closes after this many bytes of the body; -1: after all of it.
    qint64 closeAfter = -1;
};

// A redirect answer to `location`.
ScriptedAnswer RedirectTo(const QByteArray& location);

class LoopbackHttpServer final : public QObject {
    Q_OBJECT

  public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1; with a certificate and key, for HTTPS.
    bool Listen();
    bool ListenTls(const QSslCertificate& certificate, const QSslKey& key);

    void Serve(const QString& path, ScriptedAnswer answer);
    // "http://127.0.0.1:port" (https with a certificate).
    QString root() const;
    quint16 port() const;
    // The paths asked for, in order.
    const QStringList& requests() const { return m_requests; }
    int connections() const { return m_connections; }

  private:
    void OnConnection();
    void Answer(QTcpSocket* socket, const QByteArray& path);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QMap<QString, ScriptedAnswer> m_answers;
    QStringList m_requests;
    int m_connections = 0;
};

// A self-signed certificate for 127.0.0.1 and localhost made with openssl in `folder`; false
// when it could not be made.
bool MakeTestCertificate(const QString& folder, QSslCertificate& certificate, QSslKey& key);

}  // namespace velmarq::testing
