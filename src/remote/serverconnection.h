// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/servermethods.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

namespace Mervak {

/*!
    The connection to the application server (the main window's bagc and its clones). It
    keeps the settings; open() makes one TCP connection for a call sequence and close()
    ends it. Nothing stays open between call sequences.

    The settings other than HostName, Port, the two time-outs and the TLS pair are carried
    for the callers that read them; the transport has no use for them.

    With useTls the connection is TLS: the server's certificate must be issued by one of
    tlsCaCertificates (the system's when empty) and name HostName; otherwise open() throws
    ServerIdentityError and nothing is sent.

    A connection is used by one thread at a time, from open() to close(); its blocking
    socket needs no event loop, so it works on worker threads. Background tasks work on a
    clone of their own.
*/
class ServerConnection
{
public:
    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // A new connection with the same settings, not open, for one call sequence.
    std::unique_ptr<ServerConnection> clone() const;

    // Connects; throws TransportError with a Turkish text when that fails or takes longer
    // than the connect time-out (the TLS handshake included), ServerIdentityError when the
    // server's certificate is refused. Opening an open connection does nothing.
    void open();
    void close();
    bool isOpen() const;
    // The last open() failed because the server's certificate was refused.
    bool identityRefused() const { return m_identityRefused; }

    // One request and its reply on the open connection; the request carries the session
    // token when there is one. Throws TransportError (and closes the connection) when the
    // request cannot be sent or no whole reply arrives in time.
    QByteArray exchange(const MethodInfo &method, const QByteArray &request);

    // Proves the computer ID, the user name and the password to the server on the open
    // connection and keeps the session token it hands out, for every later call of this
    // connection and its clones. Throws RemoteError with the server's text when it refuses.
    void signIn(const QString &computerId, const QString &userName, const QString &password);
    QString sessionToken() const { return m_sessionToken; }
    void setSessionToken(const QString &token) { m_sessionToken = token; }

    // --- settings
    QString ConnectionName = QStringLiteral("DataSnapCONNECTION");
    QString DriverName = QStringLiteral("DataSnap");
    bool LoginPrompt = false;
    QString DriverUnit = QStringLiteral("Data.DBXDataSnap");
    QString CommunicationProtocol = QStringLiteral("tcp/ip");
    QString Port = QStringLiteral("9090");
    QString HostName;
    QString DatasnapContext = QStringLiteral("datasnap/");
    QString Filters = QStringLiteral("{}");
    QString DSProxyPort = QStringLiteral("8090");

    int connectTimeoutMs = 10000; // connecting, host name look-up included
    int callTimeoutMs = 20000;    // longest wait for the next bytes of a reply

    bool useTls = false;                      // TLS on the method port
    QList<QSslCertificate> tlsCaCertificates; // issuers trusted; empty: the system's

    /*!
        How connectCheck opens this connection: the attempts, and the pause after each failed
        one. attemptFailed, when set, hears of each failed attempt on the checking thread,
        before the pause, with the number failed so far; it may wait (the check waits with it).
    */
    struct Retry
    {
        int attempts = 11;
        int pauseMs = 500;
        std::function<void(int failedAttempts)> attemptFailed;
    };
    Retry connectRetry;

private:
    std::unique_ptr<QTcpSocket> openEncrypted(const QString &host, uint port) const;

    std::unique_ptr<QTcpSocket> m_socket;
    bool m_identityRefused = false;
    QByteArray roundTrip(const QString &what, const QByteArray &request);
    QString m_sessionToken;
};

} // namespace Mervak
