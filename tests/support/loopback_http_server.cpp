#include "tests/support/loopback_http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace velmarq::testing {
namespace {

// Sends the body from `sent` on, piece by piece, then closes.
void SendBody(QPointer<QTcpSocket> socket, ScriptedAnswer answer, qint64 sent) {
    if (!socket)
        return;
    const qint64 end = answer.closeAfter >= 0
                           ? std::min<qint64>(answer.closeAfter, answer.body.size())
                           : answer.body.size();
    const qint64 piece = answer.chunkSize > 0 ? answer.chunkSize : end - sent;
    const qint64 count = std::min(piece, end - sent);
    if (count > 0)
        socket->write(answer.body.mid(sent, count));
    sent += count;
    if (sent >= end) {
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(answer.chunkDelayMs, socket,
                       [socket, answer, sent] { SendBody(socket, answer, sent); });
}

}  // namespace

ScriptedAnswer RedirectTo(const QByteArray& location) {
    ScriptedAnswer answer;
    answer.status = 302;
    answer.headers.append(qMakePair(QByteArray("Location"), location));
    return answer;
}

LoopbackHttpServer::LoopbackHttpServer() = default;
LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::Listen() {
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::newConnection, this, &LoopbackHttpServer::OnConnection);
    return m_server->listen(QHostAddress::LocalHost);
}

bool LoopbackHttpServer::ListenTls(const QSslCertificate& certificate, const QSslKey& key) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    m_tls = true;
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackHttpServer::OnConnection);
    return m_server->listen(QHostAddress::LocalHost);
}

void LoopbackHttpServer::Serve(const QString& path, ScriptedAnswer answer) {
    m_answers[path] = std::move(answer);
}

QString LoopbackHttpServer::root() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(port());
}

quint16 LoopbackHttpServer::port() const {
    return m_server ? m_server->serverPort() : 0;
}

void LoopbackHttpServer::OnConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        const auto read = [this, socket, request] {
            if (request->endsWith("\r\n\r\n"))
                return;
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
            *request = "\r\n\r\n";
            Answer(socket, words.size() >= 2 ? words[1] : QByteArray());
        };
        connect(socket, &QTcpSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

void LoopbackHttpServer::Answer(QTcpSocket* socket, const QByteArray& path) {
    m_requests.append(QString::fromLatin1(path));
    ScriptedAnswer answer;
    if (const auto found = m_answers.constFind(QString::fromLatin1(path));
        found != m_answers.constEnd()) {
        answer = *found;
    } else {
        answer.status = 404;
        answer.body = "<html><body>Not Found</body></html>";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
    head += "Connection: close\r\n";
    if (answer.sendLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    SendBody(socket, answer, 0);
}

bool MakeTestCertificate(const QString& folder, QSslCertificate& certificate, QSslKey& key) {
    const QString certPath = folder + QStringLiteral("/cert.pem");
    const QString keyPath = folder + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                   "-keyout", keyPath, "-out", certPath});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return false;
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    certificate = QSslCertificate(&certFile, QSsl::Pem);
    key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    return !certificate.isNull() && !key.isNull();
}

}  // namespace velmarq::testing
