// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/callserver.h"

#include "framework/calllog.h"
#include "framework/socketclose.h"
#include "remote/wireframe.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QRunnable>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace Mervak::Server {

namespace {

constexpr int kWriteTimeoutMs = 60000;

class Connection : public QRunnable
{
public:
    Connection(qintptr descriptor, const ServerConfig &config, const Dispatcher &dispatcher,
               QSemaphore &calls, const std::atomic<bool> &stopping, std::function<void()> ended)
        : m_descriptor(descriptor)
        , m_config(config)
        , m_dispatcher(dispatcher)
        , m_calls(calls)
        , m_stopping(stopping)
        , m_ended(std::move(ended))
    {}

    ~Connection() override
    {
        if (!m_started) // dropped from the queue at shutdown
            closeDescriptor(m_descriptor);
        m_ended();
    }

    void run() override
    {
        m_started = true;
        std::unique_ptr<QTcpSocket> plainOrTls;
        if (m_config.tls) {
            auto tls = std::make_unique<QSslSocket>();
            tls->setSslConfiguration(*m_config.tls);
            plainOrTls = std::move(tls);
        } else {
            plainOrTls = std::make_unique<QTcpSocket>();
        }
        QTcpSocket &socket = *plainOrTls;
        if (!socket.setSocketDescriptor(m_descriptor)) {
            closeDescriptor(m_descriptor);
            return;
        }
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QHostAddress peerAddress = socket.peerAddress();
        // An IPv4 caller on a dual-stack socket counts as its IPv4 address.
        bool isV4 = false;
        if (const quint32 v4 = peerAddress.toIPv4Address(&isV4); isV4)
            peerAddress = QHostAddress(v4);
        const QString address = peerAddress.toString();
        const QString peer = address + u':' + QString::number(socket.peerPort());
        if (m_config.tls && !handshake(static_cast<QSslSocket &>(socket), peer))
            return;

        Wire::ReadOptions options;
        options.firstByteTimeoutMs = m_config.idleTimeoutMs;
        options.silenceTimeoutMs = m_config.readTimeoutMs;
        options.cancelled = [this] { return m_stopping.load(); };

        for (;;) {
            QByteArray payload;
            quint32 announced = 0;
            const Wire::ReadStatus status = Wire::readFrame(socket, options, &payload, &announced);
            QElapsedTimer timer;
            timer.start();
            if (status == Wire::ReadStatus::Ok) {
                m_calls.acquire();
                const Dispatcher::Outcome outcome = m_dispatcher.handle(payload, address);
                m_calls.release();
                payload.clear();
                const bool sent = Wire::writeFrame(socket, outcome.reply, kWriteTimeoutMs);
                logCall(peer, outcome.command, timer.nsecsElapsed() / 1e6,
                        sent ? outcome.error
                             : outcome.error + QStringLiteral(" (yanıt gönderilemedi)"));
                if (!sent)
                    break;
                if (outcome.closeConnection) {
                    closeAfterReply(socket);
                    return;
                }
                continue;
            }
            QString error;
            if (status == Wire::ReadStatus::BadLength) {
                error = announced == 0
                            ? QStringLiteral("Geçersiz çerçeve: uzunluk 0")
                            : QStringLiteral("Geçersiz çerçeve: uzunluk %1 bayt, en çok %2 bayt "
                                             "olabilir")
                                  .arg(announced)
                                  .arg(Wire::MaxFrameSize);
            } else if (status == Wire::ReadStatus::Stalled) {
                error = QStringLiteral("Zaman aşımı: istek %1 saniye içinde tamamlanmadı")
                            .arg(std::max(1, m_config.readTimeoutMs / 1000));
            }
            if (!error.isEmpty()) {
                Wire::writeFrame(socket, Wire::errorReply(error), kWriteTimeoutMs);
                logCall(peer, QString(), timer.nsecsElapsed() / 1e6, error);
                closeAfterReply(socket);
                return;
            }
            if (status == Wire::ReadStatus::Broken)
                logCall(peer, QString(), 0, QStringLiteral("bağlantı çerçeve ortasında koptu"));
            break; // closed by the client, idle, or the server stops
        }
        socket.abort();
    }

private:
    // The handshake gets the idle time-out: a client that connects and says nothing is
    // dropped just as on a plain connection. A client that refuses the certificate ends
    // here too; that is logged, because it usually means a wrong certificate on this side.
    bool handshake(QSslSocket &socket, const QString &peer)
    {
        QElapsedTimer timer;
        timer.start();
        socket.startServerEncryption();
        while (!socket.isEncrypted()) {
            if (m_stopping || socket.state() != QAbstractSocket::ConnectedState
                || timer.elapsed() >= m_config.idleTimeoutMs) {
                socket.abort();
                return false;
            }
            if (!socket.waitForEncrypted(250)
                && socket.error() != QAbstractSocket::SocketTimeoutError
                && socket.error() != QAbstractSocket::UnknownSocketError) {
                logCall(peer, QString(), timer.nsecsElapsed() / 1e6,
                        QStringLiteral("TLS bağlantısı kurulamadı: %1").arg(socket.errorString()));
                socket.abort();
                return false;
            }
        }
        return true;
    }

    // The reply to a bad frame goes out first; the rest of what the client sent is read
    // and dropped for a moment, because closing with unread data would reset the
    // connection and could take the reply with it.
    void closeAfterReply(QTcpSocket &socket)
    {
        socket.flush();
        shutdownSending(socket.socketDescriptor());
        QElapsedTimer timer;
        timer.start();
        qint64 drained = 0;
        while (timer.elapsed() < 2000 && drained < qint64(Wire::MaxFrameSize)
               && socket.state() == QAbstractSocket::ConnectedState && !m_stopping) {
            if (socket.waitForReadyRead(100))
                drained += socket.read(64 * 1024).size();
        }
        socket.abort();
    }

    qintptr m_descriptor;
    bool m_started = false;
    const ServerConfig &m_config;
    const Dispatcher &m_dispatcher;
    QSemaphore &m_calls;
    const std::atomic<bool> &m_stopping;
    std::function<void()> m_ended;
};

// Threads are made as connections come and end after a while unused, their database
// connections with them.
constexpr int kIdleThreadExpiryMs = 5 * 60 * 1000;

} // namespace

CallServer::CallServer(const ServerConfig &config, const HandlerRegistry &registry, QObject *parent)
    : QTcpServer(parent)
    , m_config(config)
    , m_dispatcher(registry, config.sessionIdleMs)
{
    m_callLimit = config.threads > 0 ? config.threads
                                     : std::max(8, 4 * QThread::idealThreadCount());
    m_calls.release(m_callLimit);
    // A thread for every connection admitted: none waits in the queue behind idle ones.
    m_pool->setMaxThreadCount(std::max(m_callLimit, config.maxConnections));
    m_pool->setExpiryTimeout(kIdleThreadExpiryMs);
}

CallServer::~CallServer()
{
    stop();
}

bool CallServer::start(QString *error)
{
    // At every start, so that the journal keeps saying it while it is so.
    if (const QString warning = plainListeningWarning(m_config); !warning.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    if (!listen(m_config.listenAddress, m_config.listenPort)) {
        *error = QStringLiteral("%1:%2 dinlenemiyor: %3")
                     .arg(m_config.listenAddress.toString())
                     .arg(m_config.listenPort)
                     .arg(errorString());
        return false;
    }
    return true;
}

void CallServer::stop()
{
    close();
    m_stopping = true;
    if (!m_pool)
        return;
    m_pool->clear(); // connections not started yet are dropped with their sockets
    m_pool->waitForDone();
    // The idle threads end here, not when the server object goes: what they leave behind
    // (per-thread database connections) is closed before the caller stops the store.
    m_pool.reset();
}

void CallServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_stopping) {
        closeDescriptor(socketDescriptor);
        return;
    }
    const QHostAddress peer = peerAddressOf(socketDescriptor);
    if (!admit(peer)) {
        closeDescriptor(socketDescriptor);
        return;
    }
    auto *connection = new Connection(socketDescriptor, m_config, m_dispatcher, m_calls, m_stopping,
                                      [this, peer] { release(peer); });
    connection->setAutoDelete(true);
    m_pool->start(connection);
}

bool CallServer::admit(const QHostAddress &peer)
{
    QString refused;
    {
        QMutexLocker lock(&m_connectionsMutex);
        int &fromPeer = m_connectionsByAddress[peer];
        if (fromPeer >= m_config.maxConnectionsPerAddress) {
            refused = QStringLiteral("bağlantı reddedildi: bu adresten %1 bağlantı açık")
                          .arg(fromPeer);
        } else if (m_connections >= m_config.maxConnections) {
            refused = QStringLiteral("bağlantı reddedildi: toplam %1 bağlantı açık")
                          .arg(m_connections);
        } else {
            ++fromPeer;
            ++m_connections;
            return true;
        }
        if (fromPeer == 0)
            m_connectionsByAddress.remove(peer);
    }
    logCall(peer.toString(), QString(), 0, refused);
    return false;
}

void CallServer::release(const QHostAddress &peer)
{
    QMutexLocker lock(&m_connectionsMutex);
    const auto it = m_connectionsByAddress.find(peer);
    if (it != m_connectionsByAddress.end() && --it.value() <= 0)
        m_connectionsByAddress.erase(it);
    --m_connections;
}

} // namespace Mervak::Server
