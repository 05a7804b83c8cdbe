// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/callserver.h"

#include "framework/acceptloop.h"
#include "framework/calllog.h"
#include "framework/socketclose.h"
#include "remote/wireframe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QRunnable>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>

namespace Mervak::Server {

/*!
    The bytes of requests being read and of replies being sent, in all and per address. A
    request is counted from its header, which announces its length, until its call is
    answered; one that does not fit waits a moment for room, then is refused unread. Requests
    up to AlwaysAdmitted get in beyond the budget: all connections together cannot hold much
    of that size, and every ordinary call is one. A reply is counted once built, until it is
    sent, and never refused. Safe from every thread.
*/
class RequestMemory
{
public:
    static constexpr qint64 AlwaysAdmitted = 16 * 1024;

    enum class Room { Granted, AddressFull, ServerFull, Cancelled };

    RequestMemory(qint64 total, qint64 perAddress)
        : m_total(total)
        , m_perAddress(perAddress)
    {}

    Room reserve(const QHostAddress &address, qint64 bytes, int waitMs,
                 const std::function<bool()> &cancelled)
    {
        const QDeadlineTimer deadline(waitMs);
        QMutexLocker lock(&m_mutex);
        for (;;) {
            const bool addressFits = m_byAddress.value(address) + bytes <= m_perAddress;
            if ((addressFits && m_inUse + bytes <= m_total) || bytes <= AlwaysAdmitted) {
                addLocked(address, bytes);
                return Room::Granted;
            }
            if (cancelled && cancelled())
                return Room::Cancelled;
            if (deadline.hasExpired())
                return addressFits ? Room::ServerFull : Room::AddressFull;
            // Woken by every release; the slice lets a stopping server end the wait.
            m_freed.wait(&m_mutex, QDeadlineTimer(std::min<qint64>(250, deadline.remainingTime())));
        }
    }

    void add(const QHostAddress &address, qint64 bytes)
    {
        QMutexLocker lock(&m_mutex);
        addLocked(address, bytes);
    }

    void release(const QHostAddress &address, qint64 bytes)
    {
        if (bytes <= 0)
            return;
        QMutexLocker lock(&m_mutex);
        m_inUse -= bytes;
        const auto it = m_byAddress.find(address);
        if (it != m_byAddress.end() && (it.value() -= bytes) <= 0)
            m_byAddress.erase(it);
        m_freed.wakeAll();
    }

private:
    void addLocked(const QHostAddress &address, qint64 bytes)
    {
        m_inUse += bytes;
        m_byAddress[address] += bytes;
    }

    const qint64 m_total;
    const qint64 m_perAddress;
    QMutex m_mutex;
    QWaitCondition m_freed;
    qint64 m_inUse = 0;
    QHash<QHostAddress, qint64> m_byAddress;
};

namespace {

constexpr int kWriteTimeoutMs = 60000;
constexpr qint64 kReadBufferSize = 64 * 1024;
// How long a request beyond the memory budget waits for room before it is refused.
constexpr int kRoomWaitMs = 1000;
// Threads beyond the connection cap: a connection that made room for another ends within a
// quarter second, and the newcomer need not wait for its thread meanwhile.
constexpr int kSpareThreads = 32;

QString timeoutText(qint64 ms)
{
    return QStringLiteral("Zaman aşımı: istek %1 saniye içinde tamamlanmadı")
        .arg(std::max<qint64>(1, ms / 1000));
}

class Connection : public QRunnable
{
public:
    Connection(qintptr descriptor, const ServerConfig &config, const Dispatcher &dispatcher,
               QThreadPool &calls, RequestMemory &memory, const std::atomic<bool> &stopping,
               std::atomic<int> &starting, std::shared_ptr<CallServer::Slot> slot,
               std::function<void()> ended)
        : m_descriptor(descriptor)
        , m_config(config)
        , m_dispatcher(dispatcher)
        , m_calls(calls)
        , m_memory(memory)
        , m_stopping(stopping)
        , m_starting(starting)
        , m_slot(std::move(slot))
        , m_ended(std::move(ended))
    {}

    ~Connection() override
    {
        if (!m_started) { // dropped from the queue at shutdown
            --m_starting;
            closeDescriptor(m_descriptor);
        }
        releaseHeld();
        m_ended();
    }

    void run() override
    {
        m_started = true;
        --m_starting;      // this thread has what it needs to run
        if (cancelled()) { // made room for another before it started
            closeDescriptor(m_descriptor);
            return;
        }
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
        // Qt would otherwise take everything the kernel holds into its own buffer, beyond what
        // the frame needs and the memory budget counts; the rest waits in the kernel.
        socket.setReadBufferSize(kReadBufferSize);
        const QString address = m_slot->address.toString();
        const QString peer = address + u':' + QString::number(socket.peerPort());
        if (m_config.tls && !handshake(static_cast<QSslSocket &>(socket), peer))
            return;

        Wire::ReadOptions options;
        options.firstByteTimeoutMs = m_config.idleTimeoutMs;
        options.silenceTimeoutMs = m_config.readTimeoutMs;
        options.frameDeadlineMs = m_config.requestDeadlineMs;
        options.minBytesPerSecond = m_config.minRequestRate;
        options.maxLength = Wire::MaxRequestSize;
        options.cancelled = [this] { return cancelled(); };

        for (;;) {
            Wire::FrameReader reader(socket, options);
            quint32 length = 0;
            QByteArray payload;
            QString error;
            Wire::ReadStatus status = reader.readHeader(&length);
            if (status == Wire::ReadStatus::Ok) {
                if (length == 0 || length > options.maxLength) {
                    error = length == 0 ? QStringLiteral("Geçersiz çerçeve: uzunluk 0")
                                        : QStringLiteral("Geçersiz çerçeve: uzunluk %1 bayt, en "
                                                         "çok %2 bayt olabilir")
                                              .arg(length)
                                              .arg(options.maxLength);
                } else {
                    // Counted before the body is read: a request that finds no room is
                    // refused without taking its memory.
                    switch (
                        m_memory.reserve(m_slot->address, length, kRoomWaitMs, options.cancelled)) {
                    case RequestMemory::Room::Granted:
                        m_held += length;
                        status = reader.readBody(length, &payload);
                        break;
                    case RequestMemory::Room::AddressFull:
                        error = QStringLiteral("Sunucu meşgul: bu adresten gelen isteklere "
                                               "ayrılan bellek dolu, %1 baytlık istek "
                                               "alınmadı. Lütfen biraz sonra tekrar deneyiniz.")
                                    .arg(length);
                        break;
                    case RequestMemory::Room::ServerFull:
                        error = QStringLiteral("Sunucu meşgul: isteklere ayrılan bellek dolu, %1 "
                                               "baytlık istek alınmadı. Lütfen biraz sonra "
                                               "tekrar deneyiniz.")
                                    .arg(length);
                        break;
                    case RequestMemory::Room::Cancelled:
                        status = Wire::ReadStatus::Cancelled;
                        break;
                    }
                }
            }
            QElapsedTimer timer;
            timer.start();
            if (error.isEmpty() && status == Wire::ReadStatus::Ok) {
                m_slot->busy = true;
                const Dispatcher::Outcome outcome = call(payload, address);
                payload.clear();
                releaseHeld();
                hold(outcome.reply.size());
                const bool sent = Wire::writeFrame(socket, outcome.reply, kWriteTimeoutMs);
                releaseHeld();
                m_slot->busy = false;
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
            payload.clear();
            releaseHeld();
            if (status == Wire::ReadStatus::Stalled)
                error = timeoutText(m_config.readTimeoutMs);
            else if (status == Wire::ReadStatus::Overdue)
                error = timeoutText(reader.deadlineMs(length));
            if (!error.isEmpty()) {
                Wire::writeFrame(socket, Wire::errorReply(error), kWriteTimeoutMs);
                logCall(peer, QString(), timer.nsecsElapsed() / 1e6, error);
                closeAfterReply(socket);
                return;
            }
            if (status == Wire::ReadStatus::Broken)
                logCall(peer, QString(), 0, QStringLiteral("bağlantı çerçeve ortasında koptu"));
            break; // closed by the client, idle, made room for another, or the server stops
        }
        socket.abort();
    }

private:
    bool cancelled() const { return m_stopping.load() || m_slot->evicted.load(); }

    void hold(qint64 bytes)
    {
        m_memory.add(m_slot->address, bytes);
        m_held += bytes;
    }

    void releaseHeld()
    {
        m_memory.release(m_slot->address, m_held);
        m_held = 0;
    }

    // The handshake gets the idle time-out: a client that connects and says nothing is
    // dropped just as on a plain connection. A client that refuses the certificate ends
    // here too; that is logged, because it usually means a wrong certificate on this side.
    bool handshake(QSslSocket &socket, const QString &peer)
    {
        QElapsedTimer timer;
        timer.start();
        socket.startServerEncryption();
        while (!socket.isEncrypted()) {
            if (cancelled() || socket.state() != QAbstractSocket::ConnectedState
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

    // The call runs on a thread of the call pool, which holds the database connections:
    // only as many as calls may run at once, however many connections wait.
    Dispatcher::Outcome call(const QByteArray &payload, const QString &address)
    {
        std::promise<Dispatcher::Outcome> done;
        std::future<Dispatcher::Outcome> outcome = done.get_future();
        m_calls.start([&] {
            try {
                done.set_value(m_dispatcher.handle(payload, address));
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        return outcome.get();
    }

    // The reply to a bad frame goes out first; the rest of what the client sent is read
    // and dropped for a moment, because closing with unread data would reset the
    // connection and could take the reply with it. A client that goes on sending far more
    // than any request holds gets the reset.
    void closeAfterReply(QTcpSocket &socket)
    {
        socket.flush();
        shutdownSending(socket.socketDescriptor());
        QElapsedTimer timer;
        timer.start();
        qint64 drained = 0;
        while (timer.elapsed() < 2000 && drained < 4 * qint64(Wire::MaxRequestSize)
               && socket.state() == QAbstractSocket::ConnectedState && !cancelled()) {
            if (socket.waitForReadyRead(100))
                drained += socket.read(kReadBufferSize).size();
        }
        socket.abort();
    }

    qintptr m_descriptor;
    bool m_started = false;
    const ServerConfig &m_config;
    const Dispatcher &m_dispatcher;
    QThreadPool &m_calls;
    RequestMemory &m_memory;
    const std::atomic<bool> &m_stopping;
    std::atomic<int> &m_starting;
    std::shared_ptr<CallServer::Slot> m_slot;
    std::function<void()> m_ended;
    qint64 m_held = 0; // bytes of this connection counted in m_memory
};

// Threads are made as connections and calls come and end after a while unused, the call
// threads' database connections with them.
constexpr int kIdleThreadExpiryMs = 5 * 60 * 1000;

} // namespace

CallServer::CallServer(const ServerConfig &config, const HandlerRegistry &registry, QObject *parent)
    : QTcpServer(parent)
    , m_config(config)
    , m_dispatcher(registry, config.sessionIdleMs)
    , m_memory(std::make_unique<RequestMemory>(qint64(config.maxRequestMemoryMiB) << 20,
                                               qint64(config.maxRequestMemoryPerAddressMiB) << 20))
{
    m_callLimit = config.threads > 0 ? config.threads
                                     : std::max(8, 4 * QThread::idealThreadCount());
    m_calls->setMaxThreadCount(m_callLimit);
    m_calls->setExpiryTimeout(kIdleThreadExpiryMs);
    // A thread for every connection admitted: none waits in the queue behind idle ones.
    m_pool->setMaxThreadCount(std::max(m_callLimit, config.maxConnections) + kSpareThreads);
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
    m_accepting = std::make_unique<AcceptLoop>(
        *this, [this](qintptr descriptor) { incomingConnection(descriptor); },
        [this] { return m_starting.load() > 0; });
    return true;
}

void CallServer::stop()
{
    m_accepting.reset();
    close();
    m_stopping = true;
    if (!m_pool)
        return;
    m_pool->clear(); // connections not started yet are dropped with their sockets
    // The connections wait for their calls; the calls queued are run, never dropped.
    m_pool->waitForDone();
    m_calls->waitForDone();
    // The idle threads end here, not when the server object goes: what they leave behind
    // (per-thread database connections) is closed before the caller stops the store.
    m_pool.reset();
    m_calls.reset();
}

void CallServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_stopping) {
        closeDescriptor(socketDescriptor);
        return;
    }
    std::shared_ptr<Slot> slot = admit(peerAddressOf(socketDescriptor));
    if (!slot) {
        closeDescriptor(socketDescriptor);
        return;
    }
    auto *connection = new Connection(socketDescriptor, m_config, m_dispatcher, *m_calls, *m_memory,
                                      m_stopping, m_starting, slot,
                                      [this, slot] { release(slot); });
    connection->setAutoDelete(true);
    ++m_starting;
    m_pool->start(connection);
}

std::shared_ptr<CallServer::Slot> CallServer::admit(const QHostAddress &peer)
{
    QString refused;
    QString madeRoom;
    QHostAddress roomFrom;
    std::shared_ptr<Slot> slot;
    {
        QMutexLocker lock(&m_connectionsMutex);
        const int fromPeer = int(m_slots[peer].size());
        if (fromPeer >= m_config.maxConnectionsPerAddress) {
            refused = QStringLiteral("bağlantı reddedildi: bu adresten %1 bağlantı açık")
                          .arg(fromPeer);
        } else if (m_connections >= m_config.maxConnections) {
            // The address holding the most gives up its oldest waiting connection, when that
            // leaves it still holding more than the newcomer's.
            std::vector<std::shared_ptr<Slot>> *most = nullptr;
            for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
                if (!most || it.value().size() > most->size())
                    most = &it.value();
            }
            if (most && int(most->size()) > fromPeer + 1) {
                const auto victim = std::find_if(most->begin(), most->end(),
                                                 [](const auto &s) { return !s->busy; });
                if (victim != most->end()) {
                    (*victim)->evicted = true;
                    roomFrom = (*victim)->address;
                    madeRoom = QStringLiteral("bağlantı kapatıldı: toplam %1 bağlantı açık, en "
                                              "çoğu bu adresten (%2); yeri %3 adresinden yeni "
                                              "bağlantıya verildi")
                                   .arg(m_connections)
                                   .arg(most->size())
                                   .arg(peer.toString());
                    most->erase(victim); // the address keeps at least one: no key goes
                    --m_connections;
                }
            }
            if (madeRoom.isEmpty())
                refused = QStringLiteral("bağlantı reddedildi: toplam %1 bağlantı açık")
                              .arg(m_connections);
        }
        if (refused.isEmpty()) {
            slot = std::make_shared<Slot>();
            slot->address = peer;
            m_slots[peer].push_back(slot);
            ++m_connections;
        } else if (fromPeer == 0) {
            m_slots.remove(peer);
        }
    }
    if (!madeRoom.isEmpty())
        logCall(roomFrom.toString(), QString(), 0, madeRoom);
    if (!refused.isEmpty())
        logCall(peer.toString(), QString(), 0, refused);
    return slot;
}

void CallServer::release(const std::shared_ptr<Slot> &slot)
{
    QMutexLocker lock(&m_connectionsMutex);
    const auto it = m_slots.find(slot->address);
    if (it == m_slots.end())
        return;
    std::vector<std::shared_ptr<Slot>> &slots = it.value();
    // A connection that made room for another was taken out of the count then.
    if (const auto at = std::find(slots.begin(), slots.end(), slot); at != slots.end()) {
        slots.erase(at);
        --m_connections;
    }
    if (slots.empty())
        m_slots.erase(it);
}

} // namespace Mervak::Server
