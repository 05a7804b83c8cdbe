// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <optional>

namespace Mervak::Server {

// What the command line of mervak-server sets.
struct ServerConfig
{
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 listenPort = 9090; // 0: any free port (printed on the first line)
    QString dbFile;            // --db: the SQLite file of the store
    QHostAddress httpAddress = QHostAddress::LocalHost;
    quint16 httpPort = 8080;   // --http: the web side
    bool demo = false;         // --demo: unknown computers become the demo dealer
    int clientVersion = 0;     // --client-version: 0 = the stored setting
    bool testMethods = false;  // --test-methods: fixed answers for the tests
    int idleTimeoutMs = 30000; // waiting for the next request of a connection
    int readTimeoutMs = 30000; // longest silence inside a request
    int threads = 0;           // calls served at once; 0 = chosen from the processors
    // Open connections from one client address, and in all; a connection beyond either is
    // closed at once. Every open connection has a thread of its own while it waits.
    int maxConnectionsPerAddress = 64;
    int maxConnections = 1024;
    // A request that has started must be whole within requestDeadlineMs plus its length at
    // minRequestRate bytes a second, however steadily it trickles in.
    int requestDeadlineMs = 10000;
    int minRequestRate = 64 * 1024;
    // Memory for requests being read and replies being sent, in MiB, in all and for one client
    // address; a larger request beyond it waits a moment, then is refused unread.
    int maxRequestMemoryMiB = 256;
    int maxRequestMemoryPerAddressMiB = 32;
    // --tls-cert and --tls-key: TLS on the method port and the web port with this
    // certificate (chain) and key; none: both ports speak plain TCP and HTTP, on loopback
    // addresses only unless allowPlain.
    std::optional<QSslConfiguration> tls;
    // --allow-plain: listen without TLS on an address other machines reach. Passwords then
    // cross the network in clear text, so it is never the default and is warned about.
    bool allowPlain = false;
    int sessionIdleMs = 30 * 60 * 1000;   // a session ends after this long without a call
    int signInAttempts = 5;               // failed sign-ins of an address before it waits
    int signInLockoutMs = 15 * 60 * 1000; // the window the failures are counted in
    // --smtp: the mail relay the outbox is delivered to ("smtp://host:port"); none: mails
    // stay in the outbox.
    QString smtpUrl;
    QString smtpCredentialsFile; // --smtp-credentials: user and password, one a line
    QString mailFrom = QStringLiteral("mervak-b2b@localhost"); // --mail-from
    QString mailTo;          // --mail-to: the distributor's address over the setting
    int smtpRetryMs = 60000; // --smtp-retry: the first wait after a failed delivery
    // The web port: open connections from one address and in all (one beyond is closed at
    // once), the wait for a request to start on an open connection, and for a request's
    // header block (and again for its body) to arrive whole.
    int httpMaxConnectionsPerAddress = 32;
    int httpMaxConnections = 256;
    int httpIdleTimeoutMs = 15000;
    int httpHeaderTimeoutMs = 10000;
    int apiCallsPerMinute = 120; // --api-rate: calls of one HTTP API key in a minute
};

/*!
    The server side of TLS from a PEM certificate file (the server's certificate first, then
    the issuers it sends along) and a PEM key file (RSA or EC, not encrypted). False with
    *error set when a file cannot be read or holds no certificate or key. Both ports use it:
    TLS 1.3, or TLS 1.2 with ephemeral elliptic-curve keys and AES-GCM or ChaCha20-Poly1305
    only; nothing older.
*/
bool loadServerTls(const QString &certificateFile, const QString &keyFile,
                   QSslConfiguration *configuration, QString *error);

// The warning every start writes when --allow-plain lets a port without TLS listen beyond
// this machine; empty when nothing listens so.
QString plainListeningWarning(const ServerConfig &config);

// Parses the arguments (argv[0] first). On false, *message is the text to print and
// *exitCode the code to end with (0 after --help).
bool parseServerArguments(const QStringList &arguments, ServerConfig *config, QString *message,
                          int *exitCode);

// "127.0.0.1:9090", "[::1]:9090", "0.0.0.0:0"; false when the text is not one.
bool parseAddressAndPort(const QString &text, QHostAddress *address, quint16 *port);

} // namespace Mervak::Server
