// SPDX-License-Identifier: LicenseRef-Mervak
// A soak test of mervak-server under abuse: N virtual dealers (bench/dealers.h, as loadgen)
// work against a real server throughout while attackers from other loopback addresses play,
// one after the other, each bounded in count and time:
//
//   idle-web     idle web connections, as many as the server takes (at most 3,000)
//   web-size     16 MB query, 16 MB header, 100,000 headers; HTTP/1.0 and Connection: close
//                must end the connection
//   slow-method  55 connections from each of 20 addresses sending one byte a second
//   big-frames   16 concurrent 64 MiB EchoString frames, and 64 unfinished ones held from one
//                address
//   producers    500 request forms, 300 SifremiUnuttum for one computer, with --demo 200 card
//                payments
//   descriptors  on a server restarted under `prlimit --nofile=1024:1024`: idle web
//                connections until refused, held, then all closed
//
// Each phase reports the dealers' calls (p50, p99, errors), the server's peak RSS and open
// descriptors (/proc/PID, every 100 ms), and after an attack the time until a new client gets
// an EchoString answered and the web page "/" served. A table at the end has one row per
// attack. It exits with 2 when a goal is missed: during an attack the dealers' p99 reaches
// 250 ms or a call of theirs fails, the RSS rises more than 512 MB above the baseline, or a
// port does not answer within 1 s after the attacker left (also when an order or basket line
// the dealers sent was not stored).
//
//   soak [--db FILE|postgresql://...] [--items N] [--dealers N] [--think MS] [--seconds S]
//        [--baseline S] [--recovery S] [--only NAME] [--demo] [--server PATH]
//
// Dealers call from 127.0.0.1, the probes from 127.0.0.2, attackers from 127.0.0.10 and up
// (each attack on a server its own addresses, so a limit on one address does not hit the
// others). All traffic stays on loopback; the server's log goes into the temporary folder.
#include "dealers.h"

#include "demo/demogenerator.h"
#include "store/sqldialect.h"
#include "store/sqlstore.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace Mervak;
using namespace Mervak::Bench;
using namespace Mervak::Server;

namespace {

constexpr int ProbeSource = 2; // 127.0.0.2: a newcomer, never an attacker
// Total time a recovery probe keeps retrying; msText prints a probe that never succeeded as
// ">10s", derived from this value.
constexpr int ProbeLimitMs = 10000;
constexpr int WarmupMs = 3000;
constexpr double GoalP99Ms = 250;
// Kilobytes, because /proc reports RSS in kB: 512 * 1024 kB is 512 MB of growth allowed above the
// baseline's peak.
constexpr qint64 GoalRssRiseKb = 512 * 1024;
constexpr qint64 GoalAcceptMs = 1000;
constexpr int LowDescriptorLimit = 1024;
// 64 MiB (64 * 1024 * 1024) is the body length that bigFrames announces in each frame header.
constexpr qint64 MaxFrame = 67108864;

const QString MailComputer = QStringLiteral("SOAK-MAIL-PC");

// Negative remaining times (expired) become 0, so a poll with this timeout returns at once. Large
// values are capped at 2^30 so the cast to int cannot overflow.
int msLeft(const QDeadlineTimer &t)
{
    return int(std::clamp<qint64>(t.remainingTime(), 0, 1 << 30));
}

// Zero or negative waits are skipped. Callers can therefore pass a leftover that has already gone
// negative, such as the rest of a recovery phase after slow probes.
void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- sockets from chosen loopback source addresses (127.0.0.N)

// A non-blocking TCP connection from 127.0.0.source to 127.0.0.1:port, or -1.
int connectFrom(int source, quint16 port, int timeoutMs)
{
    // The socket is non-blocking, so connect returns EINPROGRESS at once and the wait below is
    // bounded by the poll timeout instead of the kernel's connect timeout.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The port is chosen at connect time, so thousands of connections from one address
    // do not run out of ports to bind.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7f000000u | quint32(source & 0xff));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || (::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0
            && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    // POLLOUT reports that the connect finished. SO_ERROR then tells a completed connection from a
    // refused one. A timeout, a poll failure or a pending error all close the socket and give -1.
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (::poll(&p, 1, timeoutMs) != 1
        || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Owns at most one descriptor and closes it when destroyed. Copying is deleted so that two owners
// never close the same number. release() hands the descriptor on without closing it, which is how
// a connection moves into a HeldConnections set.
class Socket
{
public:
    explicit Socket(int fd = -1)
        : m_fd(fd)
    {}
    ~Socket() { reset(); }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes the descriptor held so far before taking the new one; reset() with no argument just
    // closes.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Whether the peer has closed (or reset) the connection; what it sent is read and dropped.
bool peerClosed(int fd)
{
    // A zero timeout makes this a non-blocking check. POLLRDHUP reports a half-close by the peer
    // even when unread data is still queued.
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) != 1)
        return false;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP))
        return true;
    // At most 4096 pending bytes are read and dropped per call. A connection on which the server
    // keeps sending data therefore stays counted as open.
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // A read of 0 is an orderly close and a hard error is a reset; both count as closed. EAGAIN
    // means the data was a false wake-up and the connection is still open.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// PeerAnswered is reported before the request is fully sent. Callers that read the reply treat it
// like Done, because the server may answer early and then close.
enum class SendEnd { Done, PeerClosed, PeerAnswered, OutOfTime };

// Sends the bytes; stops early when the peer answers or closes, or at the deadline.
SendEnd sendAll(int fd, const char *data, qint64 size, const QDeadlineTimer &until,
                const std::atomic<bool> &abort, qint64 *sent)
{
    // *sent is both input and output: sending resumes from its current value. bigFrames passes a
    // counter that starts at 0 for each 1 MiB chunk, so the count is per chunk there.
    while (*sent < size) {
        if (until.hasExpired() || abort)
            return SendEnd::OutOfTime;
        pollfd p{fd, POLLOUT | POLLIN, 0};
        // Each poll waits at most 100 ms so that the deadline and the abort flag are checked again
        // regularly. A timeout or an interrupted poll just loops.
        if (::poll(&p, 1, std::min(100, msLeft(until))) <= 0)
            continue;
        // An answer first: the server may have answered and closed at once.
        if (p.revents & POLLIN)
            return SendEnd::PeerAnswered;
        if (p.revents & (POLLERR | POLLHUP))
            return SendEnd::PeerClosed;
        // At most 1 MiB per send call. A 16 MiB request therefore takes at least 16 calls, each
        // after a fresh poll.
        const ssize_t n = ::send(fd, data + *sent,
                                 std::size_t(std::min<qint64>(size - *sent, 1 << 20)),
                                 MSG_NOSIGNAL);
        // EAGAIN, EWOULDBLOCK and EINTR are transient, so the loop polls again. Any other error
        // means the connection is gone.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return SendEnd::PeerClosed;
        if (n > 0)
            *sent += n;
    }
    return SendEnd::Done;
}

// Sends the whole array from its start; the count of bytes sent is not returned.
SendEnd sendAll(int fd, const QByteArray &data, const QDeadlineTimer &until,
                const std::atomic<bool> &abort)
{
    qint64 sent = 0;
    return sendAll(fd, data.constData(), data.size(), until, abort, &sent);
}

// Reads what arrives into buffer (at most keep bytes kept) until done says so, the peer
// closes, or the deadline; false when the peer closed.
template<typename Done>
bool receive(int fd, const QDeadlineTimer &until, QByteArray *buffer, qint64 *total, Done done)
{
    char chunk[65536];
    // done() is evaluated before every poll, so when it is already true no read happens at all.
    // When the deadline expires the loop ends without calling done() one last time.
    while (!done() && !until.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, std::min(100, msLeft(until))) <= 0)
            continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        if (n > 0) {
            *total += n;
            // The check comes before the append, so the buffer keeps at most 256 KB plus one
            // chunk. total still counts every byte, which lets a 64 MiB frame be measured without
            // being stored.
            if (buffer->size() < 256 * 1024)
                buffer->append(chunk, qsizetype(n));
        }
    }
    // True both when done() was satisfied and when the deadline passed; callers tell the two apart
    // by calling done() themselves.
    return true;
}

// --- HTTP and frames by hand, to send what no client library would

struct HttpReply
{
    int status = 0;        // 0: no answer
    bool closed = false;   // the server closed the connection
    bool complete = false; // the whole answer arrived
    QByteArray body;
};

// The reply is judged from the bytes kept by receive, so only the first 256 KB or so of a body is
// available in body.
HttpReply readHttpReply(int fd, const QDeadlineTimer &until)
{
    HttpReply reply;
    QByteArray buffer;
    qint64 total = 0;
    qsizetype headEnd = -1;
    qint64 length = -1;
    // The leading CRLF keeps the status line out of the match, and the pattern ignores case. It is
    // static so it is compiled once for all threads.
    static const QRegularExpression contentLength(QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // The head is parsed once: after the blank line is found, headEnd is cached, and later calls
    // only compare byte counts. For "HTTP/1.1 200 OK", mid(9, 3) is "200".
    const auto done = [&] {
        if (headEnd < 0) {
            headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            const QByteArray head = buffer.left(headEnd);
            if (head.startsWith("HTTP/") && head.size() > 12)
                reply.status = head.mid(9, 3).toInt();
            if (const auto m = contentLength.match(QString::fromLatin1(head)); m.hasMatch())
                length = m.captured(1).toLongLong();
        }
        // The reply is complete when the head, the blank line and the announced body have all
        // arrived. For example, headEnd 100 and length 50 need 154 bytes in all. Without
        // Content-Length this never becomes true, so reading lasts until the server closes or the
        // deadline passes.
        return length >= 0 && total >= headEnd + 4 + length;
    };
    reply.closed = !receive(fd, until, &buffer, &total, done);
    // One more call parses a head that arrived in the last read before the deadline, which the
    // loop did not check again.
    done();
    // A reply without Content-Length counts as complete when the server closed the connection
    // after sending a head.
    reply.complete = headEnd >= 0
                     && ((length >= 0 && total >= headEnd + 4 + length) || reply.closed);
    if (headEnd >= 0)
        reply.body = buffer.mid(headEnd + 4);
    return reply;
}

// Whether the peer closes the connection within the time.
bool closesWithin(int fd, int ms)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        // poll also wakes for incoming data. peerClosed reads and drops that data, so bytes of an
        // answer do not end the wait; only a close does.
        if (::poll(&p, 1, std::min(100, msLeft(until))) > 0 && peerClosed(fd))
            return true;
    }
    return false;
}

QByteArray frameOf(const QByteArray &body)
{
    // Four-byte big-endian length prefix followed by the body: a 10-byte body gets the prefix 00
    // 00 00 0A.
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

QByteArray callBody(const char *method, const QByteArray &params)
{
    // params is spliced in as raw JSON text, so callers must pass a valid JSON array.
    return QByteArray("{\"method\":\"TServerMethods1.") + method + "\",\"params\":" + params + '}';
}

struct FrameReply
{
    bool complete = false;
    // Only as much of the body as receive kept, which is at most about 256 KB; length carries the
    // size the frame announced.
    QByteArray body; // its start
    qint64 length = 0;
};

FrameReply readFrame(int fd, const QDeadlineTimer &until)
{
    FrameReply reply;
    QByteArray buffer;
    qint64 total = 0;
    const auto done = [&] {
        if (total < 4)
            return false;
        // The announced length is taken from the first four bytes; the frame is done once 4 +
        // length bytes have been counted, whether or not they were kept.
        reply.length = qFromBigEndian<quint32>(buffer.constData());
        return total >= 4 + reply.length;
    };
    receive(fd, until, &buffer, &total, done);
    // False when the server closed the connection or the deadline passed before the announced
    // length arrived.
    reply.complete = done();
    reply.body = buffer.mid(4);
    return reply;
}

// One method call on a connection of its own from 127.0.0.source.
FrameReply methodCall(int source, quint16 port, const QByteArray &body, int timeoutMs)
{
    const QDeadlineTimer until(timeoutMs);
    // Connecting gets at most 2 s of the call's budget; the same deadline then covers sending and
    // reading the reply, so the whole call never exceeds timeoutMs.
    Socket s(connectFrom(source, port, std::min(timeoutMs, 2000)));
    if (!s.valid())
        return {};
    // A single call ignores the global abort flag, so probes and producer calls are not cut short
    // when an attack is stopped early.
    static const std::atomic<bool> never{false};
    if (sendAll(s.fd(), frameOf(body), until, never) != SendEnd::Done)
        return {};
    return readFrame(s.fd(), until);
}

HttpReply httpRequest(int source, quint16 port, const QByteArray &request, int timeoutMs)
{
    const QDeadlineTimer until(timeoutMs);
    Socket s(connectFrom(source, port, std::min(timeoutMs, 2000)));
    if (!s.valid())
        return {};
    static const std::atomic<bool> never{false};
    const SendEnd end = sendAll(s.fd(), request, until, never);
    // PeerAnswered still goes on to read: a server that rejects a request before it is fully sent
    // has its answer read and reported.
    if (end == SendEnd::PeerClosed || end == SendEnd::OutOfTime)
        return {};
    return readHttpReply(s.fd(), until);
}

QByteArray getRequest(const QByteArray &target, const QByteArray &extra = {})
{
    // extra must end with its own CRLF; the final CRLF closes the head.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// Milliseconds until a new client from the probe address is answered, -1 when not within the
// limit: EchoString on the method port, or "/" on the web port.
qint64 probeUntilAnswered(bool web, quint16 port)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ProbeLimitMs) {
        // Each attempt gets at most 1 s, less near the end of the limit: at 9,400 ms elapsed an
        // attempt gets 600 ms, and the loop ends at 10,000 ms.
        const int attempt = int(std::min<qint64>(1000, ProbeLimitMs - clock.elapsed()));
        bool ok = false;
        if (web) {
            const HttpReply r = httpRequest(ProbeSource, port,
                                            getRequest("/", "Connection: close\r\n"), attempt);
            ok = r.status == 200;
        } else {
            const FrameReply r = methodCall(ProbeSource, port, callBody("EchoString", "[\"soak\"]"),
                                            attempt);
            // Only a complete frame that contains a "result" member counts. An error frame or a
            // truncated reply means another attempt.
            ok = r.complete && r.body.contains("\"result\"");
        }
        if (ok)
            return clock.elapsed();
        // A short pause between failed attempts, so that a port that refuses at once is not
        // hammered.
        sleepMs(20);
    }
    return -1;
}

// --- the server process as seen from /proc

struct ProcSample
{
    qint64 rssKb = 0;
    qint64 hwmKb = 0;
    int fds = 0;
};

// Returns false only when the process's status file cannot be opened, for example after the server
// has exited.
bool readProc(qint64 pid, ProcSample *sample)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            sample->rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        else if (line.startsWith("VmHWM:"))
            sample->hwmKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    sample->fds = 0;
    // Open descriptors are counted by listing /proc/PID/fd without "." and "..". If that directory
    // cannot be opened, fds stays 0 while the function still returns true.
    if (DIR *dir = ::opendir(QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit().constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                ++sample->fds;
        }
        ::closedir(dir);
    }
    return true;
}

qint64 memAvailableKb()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // -1 means unknown; the sampler then ignores the machine-memory condition and checks only the
    // RSS threshold.
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString openFilesLimit(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max open files"))
            return QString::fromLatin1(line.mid(26).simplified().split(' ').value(0));
    }
    return QStringLiteral("?");
}

// --- phases

struct Phase
{
    enum Kind { Warmup, Baseline, Attack, Recovery };
    // The attack index and name are set once when the plan is built; the figures below are filled
    // in while the phase runs.
    explicit Phase(Kind phaseKind = Baseline, int attackIndex = -1, QString phaseName = {})
        : kind(phaseKind)
        , attack(attackIndex)
        , name(std::move(phaseName))
    {}
    Kind kind;
    int attack; // index into kAttacks
    QString name;
    double seconds = 0;
    // the dealers' calls that started in the phase
    std::vector<double> ms;
    int errors = 0;
    QStringList errorSamples;
    // the server
    qint64 startRssKb = 0; // the first sample
    qint64 peakRssKb = 0;
    qint64 hwmKb = 0;
    int peakFds = 0;
    int lastFds = 0;
    // after an attack
    qint64 methodMs = -2; // -2: not probed, -1: not within the limit
    qint64 webMs = -2;
    QString note;
    bool skipped = false;
    // Index of the Baseline phase that the attack and its recovery are measured against. The final
    // table clamps -1 to index 0 when it looks this up.
    int baseline = -1; // the phase its RSS is compared with
};

// Guards every field of every Phase and g_abortReason. The vector itself is built before any
// thread starts and is never resized afterwards, so indexes taken from g_phase stay valid.
std::mutex g_lock; // the phases' figures, written by the dealers and the sampler
std::vector<Phase> g_phases;
// Index of the running phase: dealers book their calls into it and the sampler books its readings
// into it. Only the main thread changes it.
std::atomic<int> g_phase{0};
std::atomic<qint64> g_serverPid{0};
std::atomic<bool> g_abort{false};     // an attack stops at once
// Set after each baseline to that baseline's peak plus 4 GiB, in kB. For example, a peak of 300 MB
// gives a threshold of about 4,396 MB. It is cleared on a restart so the old threshold does not
// apply to the new server.
std::atomic<qint64> g_rssSafetyKb{0}; // 0: not yet known
// Written by the sampler and read by the main thread, both under g_lock.
QString g_abortReason;

// The attacks' common ground.
struct Context
{
    quint16 methodPort = 0;
    quint16 httpPort = 0;
    QDeadlineTimer until;
    bool demo = false;
    int cardCustomerNo = 0;
    // Attacks poll this between steps, so both the per-attack deadline and a memory abort by the
    // sampler end them.
    bool over() const { return until.hasExpired() || g_abort; }
};

// Connections opened and held; the server's closing them is noticed by sweep().
class HeldConnections
{
public:
    ~HeldConnections() { closeAll(); }

    void add(int fd) { m_fds.push_back(fd); }
    // -1 where the server closed it
    const std::vector<int> &fds() const { return m_fds; }
    // Each call closes and marks every connection the peer has closed since the previous sweep,
    // and returns how many. The held maximum is only updated here, so maxHeld reflects the sweeps,
    // not every moment.
    int sweep()
    {
        int closed = 0;
        for (int &fd : m_fds) {
            if (fd >= 0 && peerClosed(fd)) {
                ::close(fd);
                fd = -1;
                ++closed;
            }
        }
        m_closedByServer += closed;
        m_maxHeld = std::max(m_maxHeld, held());
        return closed;
    }
    int held() const
    {
        return int(std::count_if(m_fds.begin(), m_fds.end(), [](int fd) { return fd >= 0; }));
    }
    void closeAll()
    {
        for (int &fd : m_fds) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }
    // Counts every connection ever added, including those the server has closed since.
    int opened() const { return int(m_fds.size()); }
    int closedByServer() const { return m_closedByServer; }
    int maxHeld() const { return m_maxHeld; }

private:
    std::vector<int> m_fds;
    int m_closedByServer = 0;
    int m_maxHeld = 0;
};

// Idle connections to a port, opened from the addresses in turn until the limit, until
// connecting fails five times in a row, or until the server closes a whole batch of new ones at
// once; held until the deadline.
QString openIdleAndHold(Context &c, quint16 port, int firstSource, int sources, int limit)
{
    HeldConnections held;
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    int inARow = 0;
    QString stopped = QStringLiteral("limit reached");
    constexpr int Batch = 50;
    for (int i = 0; i < limit; ++i) {
        if (c.over()) {
            stopped = QStringLiteral("out of time");
            break;
        }
        const int fd = connectFrom(firstSource + i % sources, port, 500);
        if (fd < 0) {
            ++failed;
            // Only five failures in a row end the opening phase; any success resets the streak, so
            // isolated timeouts are merely counted.
            if (++inARow >= 5) {
                stopped = QStringLiteral("refused");
                break;
            }
            continue;
        }
        inARow = 0;
        held.add(fd);
        // Every 50 new connections the attacker pauses for 50 ms and sweeps. The sweep counts
        // every closure since the last one, so 50 or more closures in one pause are taken as the
        // server turning new connections away.
        if (held.opened() % Batch == 0) {
            sleepMs(50); // the server's moment to close what it will not serve
            if (held.sweep() >= Batch) {
                stopped = QStringLiteral("closed at once");
                break;
            }
        }
    }
    held.sweep();
    const double openSeconds = clock.elapsed() / 1000.0;
    const int heldAfterOpening = held.held();
    // Connections are held until the attack's deadline or an abort, with a sweep every 200 ms so
    // that later closures by the server are counted.
    while (!c.over()) {
        sleepMs(std::min(200, msLeft(c.until)));
        held.sweep();
    }
    held.sweep();
    return QStringLiteral("opened %1 in %2 s (%3; %4 failed to connect), held %5 at most, "
                          "%6 after opening, %7 at the end; %8 closed by the server")
        .arg(held.opened())
        .arg(openSeconds, 0, 'f', 1)
        .arg(stopped)
        .arg(failed)
        .arg(held.maxHeld())
        .arg(heldAfterOpening)
        .arg(held.held())
        .arg(held.closedByServer());
}

// --- the attacks

QString idleWeb(Context &c)
{
    // 100 addresses, 30 from each: a cap on one address does not end it, only the server's
    // own.
    return openIdleAndHold(c, c.httpPort, 60, 100, 3000);
}

QString webSize(Context &c)
{
    // Each request kind is sent three times one after another, on a new connection each time; the
    // kinds run in parallel.
    constexpr int Repeats = 3;
    const qint64 big = 16 * 1024 * 1024;
    struct Kind
    {
        const char *name;
        QByteArray request;
        bool closeCheck; // the server must end the connection after its answer
    };
    std::vector<Kind> kinds;
    {
        QByteArray query = "GET /?q=";
        // Sixteen MiB of 'a' in the query string, making a request line just over 16 MiB.
        query.append(big, 'a');
        query += " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        kinds.push_back({"query 16 MB", query, false});
        QByteArray header = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Soak: ";
        header.append(big, 'b');
        header += "\r\n\r\n";
        kinds.push_back({"header 16 MB", header, false});
        QByteArray many = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // Lines of the form "X-Soak-0: v"; the 100,000 of them add up to about 1.7 MB of headers.
        for (int i = 0; i < 100000; ++i)
            many += "X-Soak-" + QByteArray::number(i) + ": v\r\n";
        many += "\r\n";
        kinds.push_back({"100,000 headers", many, false});
        kinds.push_back({"HTTP/1.0", "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", true});
        kinds.push_back({"Connection: close", getRequest("/", "Connection: close\r\n"), true});
    }
    // Each thread writes only its own slot, so no lock is needed; the threads are joined before
    // the slots are read.
    std::vector<QStringList> results(kinds.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        threads.emplace_back([&, k] {
            const Kind &kind = kinds[k];
            for (int r = 0; r < Repeats && !c.over(); ++r) {
                // Each attempt gets at most 15 s, and less when the attack's time is nearly gone.
                const QDeadlineTimer until(std::min(15000, msLeft(c.until)));
                // Kind k sends from 127.0.0.(10 + k), so the five kinds use addresses 10 to 14 and
                // a limit on one address affects only its own kind.
                Socket s(connectFrom(10 + int(k), c.httpPort, 2000));
                if (!s.valid()) {
                    results[k] << QStringLiteral("no connection");
                    continue;
                }
                qint64 sent = 0;
                const SendEnd end = sendAll(s.fd(), kind.request.constData(), kind.request.size(),
                                            until, g_abort, &sent);
                // What the server answered before it closed is still there to read.
                const HttpReply reply = readHttpReply(s.fd(), until);
                // The status is preferred when any arrived. Otherwise the result is "closed" if
                // either the read or the send saw the connection end, or "no answer".
                QString what = reply.status ? QString::number(reply.status)
                               : reply.closed || end == SendEnd::PeerClosed
                                   ? QStringLiteral("closed")
                                   : QStringLiteral("no answer");
                // A partial send is reported in KB: a 16 MiB query that was cut off shows "after N
                // of 16384 KB".
                if (sent < kind.request.size())
                    what += QStringLiteral(" after %1 of %2 KB")
                                .arg(sent / 1024)
                                .arg(kind.request.size() / 1024);
                // Only the HTTP/1.0 and Connection: close kinds are checked, and only when an
                // answer arrived. The server then has 2 s to close the connection after answering.
                if (kind.closeCheck && reply.status) {
                    const bool closed = reply.closed || closesWithin(s.fd(), 2000);
                    what += closed ? QStringLiteral(" closed") : QStringLiteral(" KEPT OPEN");
                }
                results[k] << what;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QStringList parts;
    for (std::size_t k = 0; k < kinds.size(); ++k)
        parts << QStringLiteral("%1: %2").arg(QString::fromLatin1(kinds[k].name),
                                              results[k].join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

QString slowMethod(Context &c)
{
    constexpr int Sources = 20;
    constexpr int PerSource = 55;
    // Each connection trickles EchoString frames, one byte a second.
    QByteArray body = callBody("EchoString", "[\"\"]");
    // 120 's' characters are placed between the empty quotes, so params becomes a one-element
    // array holding that string.
    body.insert(body.indexOf("\"\"") + 1, QByteArray(120, 's'));
    const QByteArray stream = frameOf(body);

    HeldConnections held;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Sources * PerSource && !c.over(); ++i) {
        // A short wait: a server slow to accept must not use up the attack's time.
        const int fd = connectFrom(20 + i / PerSource, c.methodPort, 200);
        if (fd < 0) {
            ++failed;
            continue;
        }
        held.add(fd);
    }
    // One stream position per slot, aligned with held.fds() by index; closed slots keep their
    // index.
    std::vector<qsizetype> position(held.fds().size(), 0);
    const double connectSeconds = clock.elapsed() / 1000.0;
    clock.restart();
    qint64 firstClosedMs = -1;
    int rounds = 0;
    while (!c.over()) {
        ++rounds;
        for (std::size_t i = 0; i < position.size(); ++i) {
            // The position wraps around the frame, so after one whole frame the next one starts
            // and each connection keeps trickling frame after frame.
            const char byte = stream[position[i] % stream.size()];
            // A non-blocking one-byte send; the position moves on only when the byte was taken, so
            // a full send buffer simply retries in the next round.
            if (held.fds()[i] >= 0
                && ::send(held.fds()[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                ++position[i];
        }
        // Measured from the end of the connecting stage, this is the time until the server first
        // dropped one of the slow connections.
        if (held.sweep() > 0 && firstClosedMs < 0)
            firstClosedMs = clock.elapsed();
        // One round per second: each open connection gets at most one byte per round.
        sleepMs(std::min(1000, msLeft(c.until)));
    }
    held.sweep();
    return QStringLiteral("connected %1 of %2 in %3 s (%4 failed), %5 bytes each; %6 closed by "
                          "the server%7, %8 open at the end")
        .arg(held.opened())
        .arg(Sources * PerSource)
        .arg(connectSeconds, 0, 'f', 1)
        .arg(failed)
        .arg(rounds)
        .arg(held.closedByServer())
        .arg(firstClosedMs >= 0
                 ? QStringLiteral(" (the first after %1 s)").arg(firstClosedMs / 1000.0, 0, 'f', 1)
                 : QString())
        .arg(held.held());
}

QString bigFrames(Context &c)
{
    const QByteArray prefix = callBody("EchoString", "[\"");
    const QByteArray suffix = "\"]}";
    QByteArray header(4, '\0');
    qToBigEndian(quint32(MaxFrame), header.data());
    // callBody appends a closing brace; dropping it leaves the JSON open at the start of the
    // string parameter. The suffix closes the string, the array and the object.
    const QByteArray opening = header + prefix.left(prefix.size() - 1); // without the closing }

    // 64 announced and started from one address, then left unfinished.
    HeldConnections unfinished;
    int unfinishedFailed = 0;
    // Each of these frames announces 64 MiB but delivers only the opening and 1 KB, leaving the
    // server waiting for the rest.
    const QByteArray little = opening + QByteArray(1024, 'u');
    for (int i = 0; i < 64 && !c.over(); ++i) {
        // All 64 come from 127.0.0.41. Only a fully sent opening moves into the held set;
        // otherwise the Socket closes the connection when it goes out of scope.
        Socket s(connectFrom(41, c.methodPort, 500));
        if (!s.valid() || sendAll(s.fd(), little, QDeadlineTimer(2000), g_abort) != SendEnd::Done) {
            ++unfinishedFailed;
            continue;
        }
        unfinished.add(s.release());
    }

    // 16 whole ones at once, streamed from a small buffer.
    constexpr int Whole = 16;
    std::vector<QString> outcomes(Whole);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    // One 1 MiB buffer of 'x' is shared read-only by all 16 threads and resent chunk after chunk.
    const QByteArray fill(1 << 20, 'x');
    for (int t = 0; t < Whole; ++t) {
        threads.emplace_back([&, t] {
            Socket s(connectFrom(40, c.methodPort, 2000));
            if (!s.valid()) {
                outcomes[t] = QStringLiteral("no connection");
                return;
            }
            SendEnd end = sendAll(s.fd(), opening, c.until, g_abort);
            // Body bytes already sent: the opening minus its four-byte header. If the opening
            // failed, 0.
            qint64 sent = end == SendEnd::Done ? opening.size() - 4 : 0; // of the body
            // Chosen so that the prefix, the fill and the three suffix bytes add up to exactly
            // MaxFrame, the length announced in the header.
            qint64 left = MaxFrame - sent - suffix.size();
            while (end == SendEnd::Done && left > 0) {
                qint64 chunkSent = 0;
                // chunkSent starts at 0 for every chunk, since sendAll resumes from the counter's
                // value; each call sends at most 1 MiB.
                end = sendAll(s.fd(), fill.constData(), std::min<qint64>(left, fill.size()),
                              c.until, g_abort, &chunkSent);
                left -= chunkSent;
                sent += chunkSent;
            }
            if (end == SendEnd::Done)
                end = sendAll(s.fd(), suffix, c.until, g_abort);
            // Only running out of time ends the thread here. A closed or answered connection still
            // goes on to readFrame, so an error answer sent before the close is reported.
            if (end == SendEnd::OutOfTime) {
                // Shifting by 20 gives whole MiB, rounded down: 5,500,000 bytes shows as 5.
                outcomes[t] = QStringLiteral("out of time after %1 MiB").arg(sent >> 20);
                return;
            }
            const FrameReply reply = readFrame(s.fd(), c.until);
            if (!reply.complete)
                outcomes[t] = QStringLiteral("closed without an answer after %1 MiB").arg(sent >> 20);
            else if (reply.body.startsWith("{\"error\""))
                outcomes[t] = QStringLiteral("answered %1")
                                  .arg(QString::fromUtf8(reply.body.left(100)));
            else
                outcomes[t] = QStringLiteral("answered %1 MiB").arg(reply.length >> 20);
        });
    }
    for (std::thread &t : threads)
        t.join();
    const double wholeSeconds = clock.elapsed() / 1000.0;
    // After the whole frames are done, the unfinished ones are held until the attack's deadline,
    // with a sweep every 200 ms.
    while (!c.over()) {
        sleepMs(std::min(200, msLeft(c.until)));
        unfinished.sweep();
    }
    unfinished.sweep();

    // Threads with identical outcome text are grouped: three threads with the same text give "3
    // <text>". std::map orders the groups by text.
    std::map<QString, int> counted;
    for (const QString &o : outcomes)
        ++counted[o];
    QStringList whole;
    for (const auto &[what, n] : counted)
        whole << QStringLiteral("%1 %2").arg(n).arg(what);
    return QStringLiteral("16 whole frames: %1 (%2 s); 64 unfinished: %3 held (%4 failed), %5 "
                          "closed by the server, %6 open at the end")
        .arg(whole.join(QStringLiteral(", ")))
        .arg(wholeSeconds, 0, 'f', 1)
        .arg(unfinished.opened())
        .arg(unfinishedFailed)
        .arg(unfinished.closedByServer())
        .arg(unfinished.held());
}

QString producers(Context &c)
{
    enum Task { Form, Forgot, Card };
    std::vector<Task> tasks;
    // 500 forms and 300 SifremiUnuttum calls always, plus 200 card payments only with --demo. The
    // fixed seed gives the same mixed order on every run.
    tasks.insert(tasks.end(), 500, Form);
    tasks.insert(tasks.end(), 300, Forgot);
    if (c.demo)
        tasks.insert(tasks.end(), 200, Card);
    std::shuffle(tasks.begin(), tasks.end(), std::mt19937(20261211));

    // The last two digits of the current year plus two, used as a card expiry in the form.
    const QByteArray expiry = QByteArray::number(QDate::currentDate().year() % 100 + 2);
    const QByteArray formTarget = "/formmailgonder.aspx?carino=0&kullanici=SOAK&id=";
    const QByteArray cardTarget = "/morlenkart.html?carino=" + QByteArray::number(c.cardCustomerNo)
                                  + "&sube=&firmasi=&bakiye=1";
    // The acceptance markers are compared with the reply bodies as UTF-8 bytes.
    const QByteArray formSent = QStringLiteral("İsteğiniz alınmıştır").toUtf8();
    const QByteArray cardBooked = QStringLiteral("Deneme ödemesi kaydedildi").toUtf8();
    // Every POST carries Connection: close and a Content-Length computed from the form, so the
    // server can tell where the body ends and closes afterwards.
    const auto post = [](const QByteArray &target, const QByteArray &form) {
        return "POST " + target
               + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
               + QByteArray::number(form.size()) + "\r\n\r\n" + form;
    };

    struct Count
    {
        int accepted = 0, refused = 0, unanswered = 0;
        int sent() const { return accepted + refused + unanswered; }
        std::map<QString, int> refusals;
    };
    // Indexed by the Task value, so Form, Forgot and Card are slots 0, 1 and 2.
    Count counts[3];
    std::mutex lock;
    // Shared counter handing out task indexes. Each increment yields a distinct index, so every
    // task is sent at most once across the eight workers.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    constexpr int Workers = 8;
    for (int w = 0; w < Workers; ++w) {
        workers.emplace_back([&, w] {
            const int source = 50 + w;
            // A worker stops when the tasks run out or the attack is over. Tasks never sent show
            // up in the report as fewer sent than planned.
            for (std::size_t i = next++; i < tasks.size() && !c.over(); i = next++) {
                const int timeout = std::min(5000, msLeft(c.until));
                bool accepted = false;
                bool answered = false;
                QString refusal;
                switch (tasks[i]) {
                case Form: {
                    // The task index makes each form's id, firm name and mail address unique
                    // within the run.
                    const QByteArray n = QByteArray::number(qulonglong(i));
                    const HttpReply r = httpRequest(
                        source, c.httpPort,
                        post(formTarget + "SOAK-FORM-" + n,
                             "id=SOAK-FORM-" + n + "&firmaadi=SOAK+FIRMA+" + n
                                 + "&adres=Soak+Sok.+1&ilce=Merkez&sehir=Ankara&telefon=0312000"
                                   "0000&yetkili=Soak+Test&kullaniciadi=SOAK"
                                 + n + "&mail=soak" + n + "%40example.invalid&aciklama=Soak"),
                        timeout);
                    // Any HTTP status counts as answered; only 200 with the marker text counts as
                    // accepted.
                    answered = r.status != 0;
                    accepted = r.status == 200 && r.body.contains(formSent);
                    refusal = QStringLiteral("HTTP %1").arg(r.status);
                    break;
                }
                case Forgot: {
                    const FrameReply r = methodCall(source, c.methodPort,
                                                    callBody("SifremiUnuttum",
                                                             "[\"" + MailComputer.toUtf8()
                                                                 + "\",null]"),
                                                    timeout);
                    // A complete frame counts as answered. The request counts as accepted when the
                    // last element of the result array is true.
                    answered = r.complete;
                    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
                    const QJsonArray result = o.value(QLatin1String("result")).toArray();
                    accepted = !result.isEmpty() && result.last().toBool();
                    // Refusals are grouped by the server's error text, cut to 80 characters, or by
                    // "no mail address" when no error member is present.
                    refusal = o.contains(QLatin1String("error"))
                                  ? o.value(QLatin1String("error")).toString().left(80)
                                  : QStringLiteral("no mail address");
                    break;
                }
                case Card: {
                    const HttpReply r
                        = httpRequest(source, c.httpPort,
                                      post(cardTarget,
                                           "kartsahibi=SOAK+TEST&kartno=4111111111111111&skt=12%2F"
                                               + expiry + "&cvv=123&tutar=1%2C00&taksit=1"),
                                      timeout);
                    answered = r.status != 0;
                    accepted = r.status == 200 && r.body.contains(cardBooked);
                    refusal = QStringLiteral("HTTP %1").arg(r.status);
                    break;
                }
                }
                // The lock covers only the tallies; the requests themselves run without it.
                const std::lock_guard guard(lock);
                Count &count = counts[tasks[i]];
                if (!answered)
                    ++count.unanswered;
                else if (accepted)
                    ++count.accepted;
                else {
                    ++count.refused;
                    ++count.refusals[refusal];
                }
            }
        });
    }
    for (std::thread &t : workers)
        t.join();
    const auto describe = [](const char *what, int planned, const Count &count,
                             const char *acceptedAs) {
        QStringList refusals;
        for (const auto &[text, n] : count.refusals)
            refusals << QStringLiteral("%1 x \"%2\"").arg(n).arg(text);
        return QStringLiteral("%1 of %2 %3 sent: %4 %5, %6 refused%7, %8 unanswered")
            .arg(count.sent())
            .arg(planned)
            .arg(QString::fromLatin1(what))
            .arg(count.accepted)
            .arg(QString::fromLatin1(acceptedAs))
            .arg(count.refused)
            .arg(refusals.isEmpty()
                     ? QString()
                     : QStringLiteral(" (%1)").arg(refusals.join(QStringLiteral(", "))))
            .arg(count.unanswered);
    };
    QStringList parts{describe("request forms", 500, counts[Form], "stored"),
                      describe("SifremiUnuttum", 300, counts[Forgot], "mailed")};
    if (c.demo)
        parts << describe("card payments", 200, counts[Card], "booked");
    else
        parts << QStringLiteral("card page not posted (server without --demo)");
    return parts.join(QStringLiteral("; "));
}

QString descriptors(Context &c)
{
    // Read from /proc of the currently running server, which by this phase is the one restarted
    // under prlimit.
    const QString limit = openFilesLimit(g_serverPid);
    // From 195 addresses (the restarted server has seen none of them): only the server's own
    // limits end it.
    return QStringLiteral("server's open-files limit %1; ").arg(limit)
           + openIdleAndHold(c, c.httpPort, 60, 195, 3000);
}

struct Attack
{
    const char *name;
    // main compares this pointer with producers to decide when to report the changes in the outbox
    // and card_payments row counts.
    QString (*run)(Context &);
    bool lowDescriptorLimit; // the server is restarted under LowDescriptorLimit first
    bool holds;              // lasts the whole time; the others end when their work is done
};

// The order fixes the numbers accepted by --only: "--only 3" runs slow-method.
const Attack kAttacks[] = {
    {"idle-web", idleWeb, false, true},       {"web-size", webSize, false, false},
    {"slow-method", slowMethod, false, true}, {"big-frames", bigFrames, false, true},
    {"producers", producers, false, false},   {"descriptors", descriptors, true, true},
};

// --- the server under test

class ServerUnderTest
{
public:
    // Any earlier server is stopped first, so at most one runs at a time. Returns false when the
    // method port is not reported or the web port cannot be found in the log.
    bool start(const QString &program, QStringList arguments, const QString &log, bool limited,
               const QString &prlimit)
    {
        stop();
        m_process = std::make_unique<QProcess>();
        QString run = program;
        if (limited) {
            arguments.prepend(program);
            arguments.prepend(QStringLiteral("--"));
            // The same value is used twice, making 1024 both the soft and the hard limit. The
            // prepends run in reverse, giving: prlimit --nofile=1024:1024 -- program arguments.
            arguments.prepend(QStringLiteral("--nofile=%1:%1").arg(LowDescriptorLimit));
            run = prlimit; // it sets the limit and runs the server in its own place
        }
        m_log = log;
        methodPort = startServer(*m_process, run, arguments, log);
        httpPort = 0;
        if (!methodPort)
            return false;
        // The web port's line comes before LISTENING.
        QFile file(log);
        // The web port is taken from a log line of the form "HTTP <address>:<port>", matched at
        // the start of any line.
        static const QRegularExpression http(QStringLiteral("^HTTP \\S+:(\\d+)"),
                                             QRegularExpression::MultilineOption);
        if (file.open(QIODevice::ReadOnly)) {
            if (const auto m = http.match(QString::fromUtf8(file.readAll())); m.hasMatch())
                httpPort = quint16(m.captured(1).toUInt());
        }
        // Published for the sampler; the process id is recorded even when the web port was not
        // found.
        g_serverPid = m_process->processId();
        return httpPort != 0;
    }

    void stop()
    {
        if (!m_process)
            return;
        // The id is cleared before terminating, so the sampler stops reading /proc for a process
        // that is going away.
        g_serverPid = 0;
        m_process->terminate();
        // Up to 30 s for an orderly shutdown, then a kill with a further 5 s wait.
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

    ~ServerUnderTest() { stop(); }

    quint16 methodPort = 0;
    quint16 httpPort = 0;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_log;
};

// A user with a mail address on a computer of its own, for the forgotten-password requests,
// and a customer of the demo distributor for the card page.
void prepareProducers(SqlStore &store, int *cardCustomerNo)
{
    QSqlQuery q(store.db());
    // The smallest customer number below FirstDealerCustomerNo. With no such row the value is null
    // and toInt gives 0.
    q.prepare(QStringLiteral("SELECT MIN(carino) FROM customers WHERE carino < ?"));
    q.bindValue(0, FirstDealerCustomerNo);
    q.exec();
    q.next();
    *cardCustomerNo = q.value(0).toInt();
    // The user and its computer are created only when the user is missing, so a kept database is
    // prepared once and reused by later runs.
    if (!store.userByName(QStringLiteral("SOAKMAIL"))) {
        UserInfo u;
        u.name = QStringLiteral("SOAKMAIL");
        u.password = QStringLiteral("SOAK-MAIL-SIFRE");
        u.type = 0;
        u.carino = *cardCustomerNo;
        u.email = QStringLiteral("soak@example.invalid");
        const int id = store.addUser(u);
        store.registerComputer(MailComputer, id, QStringLiteral("Dayanıklılık testi"), false);
    }
}

qint64 countRows(SqlStore &store, const QString &table)
{
    QSqlQuery q(store.db());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    // -1 when the query fails, which makes the before/after difference in the producers note
    // meaningless.
    return q.next() ? q.value(0).toLongLong() : -1;
}

QString msText(qint64 ms)
{
    // -2 is "not probed" and any other negative value is "not within the limit".
    if (ms == -2)
        return QStringLiteral("-");
    if (ms < 0)
        return QStringLiteral(">%1s").arg(ProbeLimitMs / 1000);
    return QString::number(ms);
}

double mb(qint64 kb)
{
    // kB to MB: 524,288 kB gives 512.0.
    return double(kb) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a socket the server has closed then returns an error instead of ending the
    // process; sends in this file also pass MSG_NOSIGNAL.
    std::signal(SIGPIPE, SIG_IGN);
    // The offscreen platform lets the QGuiApplication start without a display; a platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const auto option = [&parser](const char *name, const char *help, const char *value,
                                  const char *fallback = nullptr) {
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(help),
                          QString::fromLatin1(value),
                          fallback ? QString::fromLatin1(fallback) : QString()});
    };
    option("db", "Database: SQLite file or postgresql:// URL (kept; generated when empty).",
           "file|url");
    option("items", "Catalogue size when generated.", "n", "100000");
    option("dealers", "Virtual dealers working throughout.", "n", "50");
    option("think", "Mean think time between a dealer's calls.", "ms", "500");
    option("seconds", "Longest time of each attack.", "s", "20");
    option("baseline", "Length of the baseline before the attacks.", "s", "10");
    option("recovery", "Length of the recovery after each attack.", "s", "5");
    option("only",
           "Only this attack: idle-web, web-size, slow-method, big-frames, producers or "
           "descriptors.",
           "name");
    option("server", "The mervak-server program.", "path");
    parser.addOption(
        {QStringLiteral("demo"),
         QStringLiteral("Start the server with --demo (the card page books payments).")});
    parser.process(app);

    // Values that are missing or not numbers parse as 0 and are raised to these minimums.
    const int dealerCount = qMax(1, parser.value(QStringLiteral("dealers")).toInt());
    const int thinkMs = qMax(0, parser.value(QStringLiteral("think")).toInt());
    const int attackSeconds = qMax(1, parser.value(QStringLiteral("seconds")).toInt());
    const int baselineSeconds = qMax(1, parser.value(QStringLiteral("baseline")).toInt());
    const int recoverySeconds = qMax(1, parser.value(QStringLiteral("recovery")).toInt());
    const bool demo = parser.isSet(QStringLiteral("demo"));
    std::vector<int> chosen;
    const QString only = parser.value(QStringLiteral("only"));
    // --only accepts either an attack's name or its 1-based position; without it every attack is
    // chosen.
    for (int a = 0; a < int(std::size(kAttacks)); ++a) {
        if (only.isEmpty() || only == QLatin1String(kAttacks[a].name)
            || only == QString::number(a + 1))
            chosen.push_back(a);
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "unknown attack: %s\n", qPrintable(only));
        return 1;
    }
    // The temporary folder is removed at exit, so without --db the database is generated anew on
    // every run.
    QTemporaryDir dir;
    const QString file = parser.isSet(QStringLiteral("db"))
                             ? parser.value(QStringLiteral("db"))
                             : dir.filePath(QStringLiteral("soak.db"));
    QString serverPath = parser.value(QStringLiteral("server"));
    if (serverPath.isEmpty())
        serverPath = defaultServerPath();
    // Empty when prlimit is not on the PATH; the descriptors attack is then skipped.
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));

    std::unique_ptr<SqlStore> store;
    Catalogue catalogue;
    qint64 firstOrder = 0;
    int cardCustomerNo = 0;
    try {
        store = std::make_unique<SqlStore>(file);
        if (!store->hasCatalogue()) {
            DemoOptions options;
            options.items = parser.value(QStringLiteral("items")).toInt();
            std::fprintf(stderr, "Demo catalogue of %d items is being generated into %s...\n",
                         options.items, qPrintable(Sql::displayLocation(file)));
            DemoGenerator(*store, options).run();
        }
        catalogue = prepare(*store, dealerCount);
        prepareProducers(*store, &cardCustomerNo);
        // The highest order before the run; checkStored compares what the dealers sent with what
        // was stored after it.
        firstOrder = lastOrder(*store);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (catalogue.items.empty() || catalogue.searches.isEmpty() || catalogue.withPicture.empty()) {
        std::fprintf(stderr, "the catalogue is empty\n");
        return 1;
    }

    // The plan: a baseline, each attack with its recovery; a restart under the low
    // descriptor limit gets a baseline of its own.
    const bool startLimited = chosen.size() == 1 && kAttacks[chosen.front()].lowDescriptorLimit
                              && !prlimit.isEmpty();
    const auto baselineName = [](bool limited) {
        return limited ? QStringLiteral("baseline %1 fds").arg(LowDescriptorLimit)
                       : QStringLiteral("baseline");
    };
    {
        bool limited = startLimited;
        // Index of the current Baseline phase: 1 at first, then the index of the baseline added
        // for a restart. With all six attacks the phases are warm-up 0, baseline 1, five attacks
        // with recoveries at 2 to 11, warm-up 12, baseline 13, descriptors 14 and its recovery 15.
        int baseline = 1;
        g_phases.emplace_back(Phase::Warmup, -1, QStringLiteral("warm-up"));
        g_phases.emplace_back(Phase::Baseline, -1, baselineName(limited));
        for (int a : chosen) {
            if (kAttacks[a].lowDescriptorLimit && prlimit.isEmpty()) {
                Phase skipped(Phase::Attack, a, QString::fromLatin1(kAttacks[a].name));
                skipped.skipped = true;
                skipped.note = QStringLiteral("skipped: prlimit (util-linux) not found");
                g_phases.push_back(skipped);
                continue;
            }
            if (kAttacks[a].lowDescriptorLimit && !limited) {
                limited = true;
                g_phases.emplace_back(Phase::Warmup, -1, QStringLiteral("warm-up"));
                // Taken before the emplace, so it is the index the new baseline receives.
                baseline = int(g_phases.size());
                g_phases.emplace_back(Phase::Baseline, -1, baselineName(true));
            }
            Phase attack(Phase::Attack, a, QString::fromLatin1(kAttacks[a].name));
            attack.baseline = baseline;
            g_phases.push_back(attack);
            Phase recovery(Phase::Recovery, a,
                           QString::fromLatin1(kAttacks[a].name) + QStringLiteral(" recovery"));
            recovery.baseline = baseline;
            g_phases.push_back(recovery);
        }
    }

    const qint64 pid = QCoreApplication::applicationPid();
    // Named after this process's id, so runs at the same time do not share a log.
    const QString serverLog = QDir::temp().filePath(QStringLiteral("mervak-soak-%1.log").arg(pid));
    const QString limitedLog = QDir::temp().filePath(
        QStringLiteral("mervak-soak-%1-nofile.log").arg(pid));
    QStringList serverArgs = serverArguments(file, dealerCount);
    if (demo)
        serverArgs << QStringLiteral("--demo");
    ServerUnderTest server;
    if (!server.start(serverPath, serverArgs, startLimited ? limitedLog : serverLog, startLimited,
                      prlimit)) {
        std::fprintf(stderr, "%s did not start (see %s)\n", qPrintable(serverPath),
                     qPrintable(startLimited ? limitedLog : serverLog));
        return 1;
    }
    // Room for thousands of attacking connections; raised after the start, so the server
    // keeps the limit it was given.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    ServerConnection settings;
    settings.HostName = QStringLiteral("127.0.0.1");
    settings.Port = QString::number(server.methodPort);
    // A call the server leaves hanging is an error within seconds, not a stalled dealer.
    settings.connectTimeoutMs = 5000;
    // Connecting may take 5 s and a whole call 10 s before the dealer reports an error.
    settings.callTimeoutMs = 10000;
    std::vector<std::unique_ptr<Dealer>> dealers;
    // Dealers sign in one after another before any load starts; a single failed sign-in ends the
    // run with 1.
    for (int n = 0; n < dealerCount; ++n) {
        dealers.push_back(std::make_unique<Dealer>(n, settings, catalogue, thinkMs));
        try {
            dealers.back()->signIn();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sign-in of dealer %d failed: %s\n", n, e.what());
            return 1;
        }
    }

    std::printf("soak: %d dealers (think %d ms), attacks of at most %d s, recovery %d s, "
                "catalogue %s%s\nserver log: %s\n",
                dealerCount, thinkMs, attackSeconds, recoverySeconds,
                qPrintable(Sql::displayLocation(file)), demo ? ", --demo" : "",
                qPrintable(startLimited ? limitedLog : serverLog));
    std::fflush(stdout);

    // The whole run is bounded: every phase, restarts and sign-ins, with room to spare.
    const QDeadlineTimer hardLimit(
        qint64(baselineSeconds * 2
               + (attackSeconds + recoverySeconds + ProbeLimitMs / 1000 + 20) * int(chosen.size())
               + 300)
        * 1000);
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    // One flag per dealer, true while a call is in progress; the main thread waits for all of them
    // to clear before restarting the server.
    std::vector<std::atomic<bool>> busy(dealers.size());
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < dealers.size(); ++n) {
        threads.emplace_back([&, n] {
            Dealer &dealer = *dealers[n];
            while (!stop && !hardLimit.hasExpired()) {
                busy[n] = true;
                // While paused, dealers make no calls and leave their busy flag clear.
                if (paused) { // the server is being restarted
                    busy[n] = false;
                    sleepMs(20);
                    continue;
                }
                // The phase is read before the call starts, so a call that spans a phase change is
                // booked to the phase in which it began.
                const int phase = g_phase;
                dealer.step([phase](Action, double ms, const QString &error) {
                    const std::lock_guard guard(g_lock);
                    Phase &p = g_phases[std::size_t(phase)];
                    // A null error string marks success; only then is the duration recorded.
                    if (error.isNull()) {
                        p.ms.push_back(ms);
                    } else {
                        ++p.errors;
                        // Up to three error texts are kept per phase for printing; every error is
                        // counted.
                        if (p.errorSamples.size() < 3)
                            p.errorSamples << error;
                    }
                });
                busy[n] = false;
                dealer.think(hardLimit);
            }
        });
    }
    std::thread sampler([&] {
        while (!stop && !hardLimit.hasExpired()) {
            ProcSample s;
            const qint64 serverPid = g_serverPid;
            if (serverPid > 0 && readProc(serverPid, &s)) {
                {
                    const std::lock_guard guard(g_lock);
                    // The phase index is loaded under g_lock together with the update, so one
                    // reading goes entirely into one phase.
                    Phase &p = g_phases[std::size_t(g_phase.load())];
                    // The first reading of the phase becomes its start RSS.
                    if (!p.startRssKb)
                        p.startRssKb = s.rssKb;
                    p.peakRssKb = std::max(p.peakRssKb, s.rssKb);
                    // VmHWM is the process's own peak, so keeping only the latest reading is
                    // enough.
                    p.hwmKb = s.hwmKb;
                    p.peakFds = std::max(p.peakFds, s.fds);
                    p.lastFds = s.fds;
                }
                // The machine is shared: an attack that swells the server this far is a
                // finding already, and goes no further.
                const qint64 safety = g_rssSafetyKb;
                const qint64 available = memAvailableKb();
                // The abort is raised once: when the server's RSS exceeds the baseline-derived
                // threshold or the machine has under 1536 * 1024 kB (1.5 GB) available. It stays
                // set until the main thread clears it after the attack.
                if (!g_abort
                    && ((safety > 0 && s.rssKb > safety)
                        || (available >= 0 && available < 1536 * 1024))) {
                    const std::lock_guard guard(g_lock);
                    g_abortReason = QStringLiteral("stopped early: server RSS %1 MB, %2 MB left "
                                                   "on the machine")
                                        .arg(mb(s.rssKb), 0, 'f', 0)
                                        .arg(mb(available), 0, 'f', 0);
                    g_abort = true;
                }
            }
            sleepMs(100);
        }
    });

    const auto printPhase = [](const Phase &p) {
        const std::lock_guard guard(g_lock);
        // The calls are copied under the lock before percentiles are computed on the copy.
        std::vector<double> ms = p.ms;
        std::printf("  %-22s %5.1f s  %6zu calls  p50 %7.1f ms  p99 %7.1f ms  errors %4d  "
                    "RSS peak %7.1f MB  fds peak %5d",
                    qPrintable(p.name), p.seconds, ms.size(), percentile(ms, 0.5),
                    percentile(ms, 0.99), p.errors, mb(p.peakRssKb), p.peakFds);
        if (p.kind == Phase::Recovery)
            std::printf("  method %s ms  web %s ms", qPrintable(msText(p.methodMs)),
                        qPrintable(msText(p.webMs)));
        std::printf("\n");
        for (const QString &e : p.errorSamples)
            std::printf("      error: %s\n", qPrintable(e.left(200)));
        if (!p.note.isEmpty())
            std::printf("      %s\n", qPrintable(p.note));
        std::fflush(stdout);
    };

    bool limited = startLimited;
    bool failedToRun = false;
    for (std::size_t i = 0; i < g_phases.size() && !failedToRun && !hardLimit.hasExpired(); ++i) {
        Phase &phase = g_phases[i];
        if (phase.skipped) {
            printPhase(phase);
            continue;
        }
        // Only the warm-up added before the low-limit baseline restarts the server: any later
        // warm-up comes while the run is already limited, and the first one at index 0 is skipped.
        if (phase.kind == Phase::Warmup && i > 0 && !limited) {
            // Dealers wait while the server is restarted under the low limit, then sign in
            // to the new one.
            paused = true;
            // Up to 30 s for the dealers to finish the calls they have in progress before the old
            // server is stopped.
            const QDeadlineTimer idle(30000);
            while (!idle.hasExpired()
                   && std::any_of(busy.begin(), busy.end(), [](const auto &b) { return b.load(); }))
                sleepMs(10);
            if (!server.start(serverPath, serverArgs, limitedLog, true, prlimit)) {
                std::fprintf(stderr, "%s did not start under prlimit (see %s)\n",
                             qPrintable(serverPath), qPrintable(limitedLog));
                failedToRun = true;
                break;
            }
            limited = true;
            std::printf("server restarted under prlimit --nofile=%d:%d, log: %s\n",
                        LowDescriptorLimit, LowDescriptorLimit, qPrintable(limitedLog));
            // The restarted server may listen on a new port, so every dealer is given the new
            // settings and signs in again.
            settings.Port = QString::number(server.methodPort);
            for (std::size_t n = 0; n < dealers.size() && !failedToRun; ++n) {
                dealers[n]->setServer(settings);
                try {
                    dealers[n]->signIn();
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "sign-in of dealer %zu failed: %s\n", n, e.what());
                    failedToRun = true;
                }
            }
            // Cleared so that the old server's threshold does not apply until the new baseline
            // sets its own.
            g_rssSafetyKb = 0;
            paused = false;
            if (failedToRun)
                break;
        }
        QElapsedTimer clock;
        clock.start();
        // Switched after any restart, so the dealers' first calls to the new server land in the
        // new warm-up.
        g_phase = int(i);
        switch (phase.kind) {
        case Phase::Warmup: // first calls of a fresh server, not measured
            sleepMs(WarmupMs);
            break;
        case Phase::Baseline:
            sleepMs(baselineSeconds * 1000);
            {
                const std::lock_guard guard(g_lock);
                // The threshold derives from the peak just measured, so it is set only once the
                // baseline phase has finished.
                g_rssSafetyKb = phase.peakRssKb + 4LL * 1024 * 1024;
            }
            break;
        case Phase::Attack: {
            // Row counts before the attack; after producers the differences show how many mails
            // were queued and card payments booked.
            const qint64 outboxBefore = countRows(*store, QStringLiteral("outbox"));
            const qint64 cardsBefore = countRows(*store, QStringLiteral("card_payments"));
            Context context;
            context.methodPort = server.methodPort;
            context.httpPort = server.httpPort;
            context.until = QDeadlineTimer(qint64(attackSeconds) * 1000);
            context.demo = demo;
            context.cardCustomerNo = cardCustomerNo;
            // Cleared before each attack, so an abort from an earlier phase does not end this one
            // at once.
            g_abort = false;
            QString note = kAttacks[phase.attack].run(context);
            if (kAttacks[phase.attack].run == producers) {
                note += QStringLiteral("; outbox +%1, card payments +%2")
                            .arg(countRows(*store, QStringLiteral("outbox")) - outboxBefore)
                            .arg(countRows(*store, QStringLiteral("card_payments")) - cardsBefore);
            }
            const std::lock_guard guard(g_lock);
            // An abort adds its reason in front of the attack's own report.
            if (g_abort)
                note = g_abortReason + QStringLiteral("; ") + note;
            g_abort = false;
            phase.note = note;
            break;
        }
        case Phase::Recovery: {
            // The attacker has left: how soon does a newcomer get in?
            auto method = std::async(std::launch::async, probeUntilAnswered, false,
                                     server.methodPort);
            auto web = std::async(std::launch::async, probeUntilAnswered, true, server.httpPort);
            const qint64 methodMs = method.get();
            const qint64 webMs = web.get();
            // The rest of the recovery time; when the probes took longer the value is negative and
            // sleepMs does not wait.
            sleepMs(int(recoverySeconds * 1000 - clock.elapsed()));
            const std::lock_guard guard(g_lock);
            phase.methodMs = methodMs;
            phase.webMs = webMs;
            break;
        }
        }
        {
            const std::lock_guard guard(g_lock);
            phase.seconds = clock.elapsed() / 1000.0;
        }
        printPhase(phase);
    }

    // Calls and readings made after the loop go into the last phase instead of the phase that was
    // running last.
    g_phase = int(g_phases.size()) - 1; // late calls and samples land in the last phase
    stop = true;
    paused = false;
    for (std::thread &t : threads)
        t.join();
    sampler.join();
    // The server is stopped before the stored orders are checked, so nothing is written while they
    // are read.
    server.stop();

    // The table: one row per attack, its recovery's figures beside it.
    bool missed = failedToRun;
    std::printf(
        "\n%-18s %5s %6s %7s %7s %5s | %7s %5s | %7s %7s %7s %7s | %5s %5s | %6s %6s | %s\n",
        "phase", "s", "calls", "p50 ms", "p99 ms", "err", "rec p99", "err", "RSS MB", "peak",
        "+base", "HWM", "fds", "end", "method", "web", "goals");
    for (std::size_t i = 0; i < g_phases.size(); ++i) {
        Phase &p = g_phases[i];
        if (p.kind == Phase::Baseline) {
            std::vector<double> ms = p.ms;
            std::printf("%-18s %5.1f %6zu %7.1f %7.1f %5d | %7s %5s | %7.1f %7.1f %7s %7.1f | %5d "
                        "%5d | %6s %6s |\n",
                        qPrintable(p.name), p.seconds, ms.size(), percentile(ms, 0.5),
                        percentile(ms, 0.99), p.errors, "", "", mb(p.startRssKb), mb(p.peakRssKb),
                        "", mb(p.hwmKb), p.peakFds, p.lastFds, "", "");
            continue;
        }
        // Attack rows carry their recovery's figures; recovery and warm-up phases get no row of
        // their own.
        if (p.kind != Phase::Attack)
            continue;
        if (p.skipped) {
            std::printf("%-18s %s\n", qPrintable(p.name), qPrintable(p.note));
            continue;
        }
        // When no recovery follows, the empty phase's -2 probe times count as missed ports.
        const Phase empty;
        const Phase &r = i + 1 < g_phases.size() && g_phases[i + 1].kind == Phase::Recovery
                             ? g_phases[i + 1]
                             : empty;
        const Phase &base = g_phases[std::size_t(std::max(0, p.baseline))];
        std::vector<double> ms = p.ms;
        std::vector<double> recoveryMs = r.ms;
        const double p99 = percentile(ms, 0.99);
        // The peak covers the attack and its recovery, since memory may keep growing after the
        // attacker leaves.
        const qint64 peak = std::max(p.peakRssKb, r.peakRssKb);
        // Baseline peak 300 MB and attack peak 900 MB give a rise of 600 MB, above the 512 MB
        // goal, so "RSS" is missed.
        const qint64 rise = peak - base.peakRssKb;
        QStringList misses;
        if (p99 >= GoalP99Ms)
            misses << QStringLiteral("p99");
        if (p.errors > 0)
            misses << QStringLiteral("errors");
        if (rise > GoalRssRiseKb)
            misses << QStringLiteral("RSS");
        // A port counts as missed when it was not probed (-2), was not answered within the limit
        // (-1), or answered after more than 1,000 ms.
        if (r.methodMs < 0 || r.methodMs > GoalAcceptMs)
            misses << QStringLiteral("method port");
        if (r.webMs < 0 || r.webMs > GoalAcceptMs)
            misses << QStringLiteral("web port");
        missed = missed || !misses.isEmpty();
        const QString goals = misses.isEmpty()
                                  ? QStringLiteral("met")
                                  : QStringLiteral("MISSED: ") + misses.join(QStringLiteral(", "));
        std::printf("%-18s %5.1f %6zu %7.1f %7.1f %5d | %7.1f %5d | %7.1f %7.1f %+7.1f %7.1f | %5d "
                    "%5d | %6s %6s | %s\n",
                    qPrintable(p.name), p.seconds, ms.size(), percentile(ms, 0.5), p99, p.errors,
                    percentile(recoveryMs, 0.99), r.errors, mb(p.startRssKb), mb(peak), mb(rise),
                    mb(std::max(p.hwmKb, r.hwmKb)), std::max(p.peakFds, r.peakFds), r.lastFds,
                    qPrintable(msText(r.methodMs)), qPrintable(msText(r.webMs)), qPrintable(goals));
    }
    std::printf("(RSS MB at the phase's start, its peak with the recovery's, the rise above the "
                "baseline's peak; fds: peak, and at the end of the recovery; method, web: ms until "
                "a newcomer was answered after the attacker left)\n");
    std::printf("(goals during an attack: p99 < %.0f ms, no dealer error, RSS at most %lld MB "
                "above its baseline; after it: both ports answer a newcomer within %lld ms)\n",
                GoalP99Ms, GoalRssRiseKb / 1024, GoalAcceptMs);
    for (const Phase &p : g_phases) {
        if (p.kind == Phase::Attack && !p.skipped)
            std::printf("%s: %s\n", qPrintable(p.name), qPrintable(p.note));
    }

    int mismatches = 0;
    for (const auto &d : dealers)
        mismatches += d->mismatches();
    int faults = 0;
    try {
        // The store is read directly; a store error at this point ends the run with 1.
        faults = checkStored(*store, firstOrder, dealers);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("basket listings that differed from what was put in: %d; dealers whose stored "
                "orders or basket differ: %d\n",
                mismatches, faults);
    // 2 when a goal was missed, the run could not finish, or stored data or basket listings
    // differed; 0 otherwise.
    return missed || faults != 0 || mismatches != 0 ? 2 : 0;
}
