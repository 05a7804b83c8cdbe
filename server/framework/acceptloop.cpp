// SPDX-License-Identifier: LicenseRef-Mervak
#include "framework/acceptloop.h"

#include "framework/calllog.h"
#include "framework/socketclose.h"

#include <QSocketNotifier>
#include <QTcpServer>

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace Mervak::Server {

namespace {

enum class Outcome {
    Connection,       // a descriptor to serve
    NoneWaiting,      // the backlog is empty
    Skipped,          // that connection failed before it was accepted; the next may not
    OutOfDescriptors, // no descriptor (or no kernel memory) for a new socket
    Failed            // anything else: the listening socket itself is in trouble
};

struct Accepted
{
    Outcome outcome;
    qintptr descriptor = -1;
    QString reason;
};

// Connections accepted in one pass, so that a busy port leaves the event loop its turn.
constexpr int AcceptsPerPass = 64;
// Waiting connections closed in one go while descriptors are short.
constexpr int ClosesPerPause = 256;

#ifdef Q_OS_WIN

Accepted acceptOne(qintptr listening)
{
    const SOCKET s = ::accept(SOCKET(listening), nullptr, nullptr);
    if (s != INVALID_SOCKET)
        return {Outcome::Connection, qintptr(s), {}};
    const int error = WSAGetLastError();
    switch (error) {
    case WSAEWOULDBLOCK:
        return {Outcome::NoneWaiting, -1, {}};
    case WSAECONNRESET:
    case WSAEINTR:
        return {Outcome::Skipped, -1, {}};
    case WSAEMFILE:
    case WSAENOBUFS:
        return {Outcome::OutOfDescriptors, -1, QStringLiteral("WSA %1").arg(error)};
    default:
        return {Outcome::Failed, -1, QStringLiteral("WSA %1").arg(error)};
    }
}

// Windows has no small per-process limit of sockets to keep descriptors against.
qintptr openSpare()
{
    return -1;
}

void closeSpare(qintptr) {}

int freeDescriptors(qintptr, int most)
{
    return most;
}

#else

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Accepted acceptOne(qintptr listening)
{
    for (;;) {
#ifdef Q_OS_LINUX
        const int descriptor = ::accept4(int(listening), nullptr, nullptr, SOCK_CLOEXEC);
#else
        const int descriptor = ::accept(int(listening), nullptr, nullptr);
        if (descriptor >= 0)
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
#endif
        if (descriptor >= 0)
            return {Outcome::Connection, descriptor, {}};
        const int error = errno;
        switch (error) {
        case EINTR:
            continue;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return {Outcome::NoneWaiting, -1, {}};
        // The connection's own trouble, handed on by accept: the next one may be fine.
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENOPROTOOPT:
        case EOPNOTSUPP:
            return {Outcome::Skipped, -1, {}};
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            return {Outcome::OutOfDescriptors, -1, errorText(error)};
        default:
            return {Outcome::Failed, -1, errorText(error)};
        }
    }
}

qintptr openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void closeSpare(qintptr descriptor)
{
    ::close(int(descriptor));
}

// How many descriptors can be had at present, up to most: taken and given back at once.
int freeDescriptors(qintptr any, int most)
{
    std::vector<int> taken;
    taken.reserve(std::size_t(most));
    while (int(taken.size()) < most) {
        const int probe = ::fcntl(int(any), F_DUPFD_CLOEXEC, 0);
        if (probe < 0)
            break;
        taken.push_back(probe);
    }
    for (const int probe : taken)
        ::close(probe);
    return int(taken.size());
}

#endif

} // namespace

AcceptLoop::AcceptLoop(QTcpServer &server, HandOver handOver, std::function<bool()> settling)
    : m_server(server)
    , m_handOver(std::move(handOver))
    , m_settling(std::move(settling))
{
    const QHostAddress address = server.serverAddress();
    m_name = (address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                                  : address.toString())
             + u':' + QString::number(server.serverPort());
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &AcceptLoop::resume);
    for (int i = 0; i < Reserve; ++i) {
        if (const qintptr spare = openSpare(); spare >= 0)
            m_reserve.push_back(spare);
    }
    // Qt's own accepting stays paused from here on: this object accepts instead.
    server.pauseAccepting();
    m_notifier = std::make_unique<QSocketNotifier>(server.socketDescriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &AcceptLoop::acceptWaiting);
}

AcceptLoop::~AcceptLoop()
{
    m_notifier.reset();
    for (const qintptr spare : m_reserve)
        closeSpare(spare);
}

void AcceptLoop::acceptWaiting()
{
    // Counted afresh for every pass: between passes others (the web port, a database
    // connection) may have taken what was free.
    int room = roomNow();
    const qintptr listening = m_server.socketDescriptor();
    for (int i = 0; i < AcceptsPerPass && room > 0; ++i) {
        const Accepted accepted = acceptOne(listening);
        switch (accepted.outcome) {
        case Outcome::Connection:
            --room;
            if (m_short) {
                m_short = false;
                logCall(m_name,
                        QStringLiteral("bağlantılar yeniden kabul ediliyor; arada %1 bağlantı "
                                       "kapatıldı")
                            .arg(m_closed),
                        0);
                m_closed = 0;
            }
            m_handOver(accepted.descriptor);
            continue;
        case Outcome::Skipped:
            continue;
        case Outcome::NoneWaiting:
            return;
        case Outcome::OutOfDescriptors:
        case Outcome::Failed:
            ranOut(accepted.reason);
            return;
        }
    }
}

// The connections that may be accepted now; 0 when none may (the loop pauses then).
int AcceptLoop::roomNow()
{
    if (m_settling && m_settling()) {
        pause(1);
        return 0;
    }
    const int free = freeDescriptors(m_server.socketDescriptor(), ProbeCount);
    const int room = std::max(0, (free - Margin) / DescriptorsPerConnection);
    if (room == 0)
        ranOut(QStringLiteral("%1 boş dosya tanıtıcısı kaldı").arg(free));
    return room;
}

// Stops listening for a pause instead of failing again at once, and lets the clients
// waiting meanwhile know, by a close, rather than leave them hanging.
void AcceptLoop::ranOut(const QString &reason)
{
    if (!m_short) {
        m_short = true;
        logCall(m_name, QString(), 0,
                QStringLiteral("bağlantılar kabul edilemiyor (%1); bekleyen bağlantılar "
                               "kapatılıyor, %2 ms aralıklarla yeniden denenecek")
                    .arg(reason)
                    .arg(PauseMs));
    }
    m_closed += closeWaiting();
    pause(PauseMs);
}

void AcceptLoop::pause(int ms)
{
    m_notifier->setEnabled(false);
    m_pause.start(ms);
}

int AcceptLoop::closeWaiting()
{
    const qintptr listening = m_server.socketDescriptor();
    int closed = 0;
    for (int i = 0; i < ClosesPerPause; ++i) {
        const Accepted accepted = acceptOne(listening);
        if (accepted.outcome == Outcome::Connection) {
            closeDescriptor(accepted.descriptor);
            ++closed;
        } else if (accepted.outcome == Outcome::OutOfDescriptors && !m_reserve.empty()) {
            closeSpare(m_reserve.back()); // its number is the next accept's
            m_reserve.pop_back();
        } else if (accepted.outcome != Outcome::Skipped) {
            break;
        }
    }
    return closed;
}

void AcceptLoop::resume()
{
    while (int(m_reserve.size()) < Reserve) {
        const qintptr spare = openSpare();
        if (spare < 0)
            break;
        m_reserve.push_back(spare);
    }
    m_notifier->setEnabled(true);
}

} // namespace Mervak::Server
