// A loopback web server for tests of what may never reach the network: it answers every
// connection with an empty page and counts them.
#pragma once

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmarq::testing {

class CountingServer {
  public:
    CountingServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->write("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    QString hostAndPort() const {
        return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
    }
    int connections() const { return m_connections; }

  private:
    QTcpServer m_server;
    int m_connections = 0;
};

}  // namespace velmarq::testing
