// SPDX-License-Identifier: LicenseRef-Mervak
#include "web/httpserver.h"

#include "framework/calllog.h"
#include "framework/socketclose.h"

#include <QDateTime>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <cctype>
#include <cstring>
#include <exception>

namespace Mervak::Server {

namespace {

// Qt reads no more than this ahead of the parser, so a sender cannot fill memory faster
// than the limits are checked.
constexpr qint64 kReadBufferSize = 64 * 1024;
// Responses not yet taken by a client that keeps sending requests: beyond this the next
// request waits until the client reads.
constexpr qint64 kUnsentLimit = 256 * 1024;
// After an answer that ends a connection, what the client still sends is read and dropped
// for a moment, because closing with unread data resets the connection and can take the
// answer with it.
constexpr int kDrainMs = 2000;
// Once this much has been dropped while draining, the connection is ended at once instead of
// waiting out kDrainMs.
constexpr qint64 kDrainBytes = 256 * 1024;

// Any status not listed still gets a phrase, "Status", so write() can send every status a handler
// returns.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return QByteArrayLiteral("Continue");
    case 200:
        return QByteArrayLiteral("OK");
    case 303:
        return QByteArrayLiteral("See Other");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 408:
        return QByteArrayLiteral("Request Timeout");
    case 409:
        return QByteArrayLiteral("Conflict");
    case 411:
        return QByteArrayLiteral("Length Required");
    case 413:
        return QByteArrayLiteral("Content Too Large");
    case 414:
        return QByteArrayLiteral("URI Too Long");
    case 417:
        return QByteArrayLiteral("Expectation Failed");
    case 429:
        return QByteArrayLiteral("Too Many Requests");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 501:
        return QByteArrayLiteral("Not Implemented");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    case 505:
        return QByteArrayLiteral("HTTP Version Not Supported");
    default:
        return QByteArrayLiteral("Status");
    }
}

// What a refused request is told, in the words the page would use.
QString refusalText(int status)
{
    switch (status) {
    case 408:
        return QStringLiteral("İstek zamanında tamamlanmadı.");
    case 411:
        return QStringLiteral("İsteğin gövde uzunluğu (Content-Length) belirtilmelidir.");
    case 413:
        return QStringLiteral("İstek gövdesi çok büyük.");
    case 414:
        return QStringLiteral("İstek adresi çok uzun.");
    case 417:
        return QStringLiteral("İstenen beklenti karşılanamıyor.");
    case 431:
        return QStringLiteral("İstek başlıkları çok büyük ya da çok fazla.");
    case 500:
        return QStringLiteral("Sunucu hatası.");
    case 505:
        return QStringLiteral("Bu HTTP sürümü desteklenmiyor.");
    default:
        return QStringLiteral("Geçersiz istek.");
    }
}

// The tchar set of HTTP field names and methods. The c != 0 test is needed because strchr finds
// the string's terminator when asked for '\0'.
bool isTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
           || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// An empty name or method is not a token, so "" fails here as well.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Strips only space and tab, the optional whitespace of HTTP. Other control bytes stay in place,
// so the check in parseHead can still refuse them.
QByteArray trimmedOws(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    return text.sliced(from, to - from).toByteArray();
}

} // namespace

// An IPv4-mapped IPv6 peer (::ffff:a.b.c.d) is counted under its plain IPv4 text, so one client is
// one key on a dual-stack port. Other IPv6 peers are grouped by /64, since one subscriber commonly
// holds a whole /64: 2001:db8:1:2:3:4:5:6 gives "2001:db8:1:2::/64".
QString addressKey(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

// The name must be passed in lower case because parseHead lowercases every stored name. The first
// matching header wins, and a missing one gives an empty array.
QByteArray HttpRequest::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return QByteArray();
}

/*!
    One client connection: reads requests in turn within the limits, answers each through
    the server's handler and ends itself (deleteLater) when closed.
*/
class HttpConnection : public QObject
{
public:
    HttpConnection(HttpServer &server, QTcpSocket *socket, const QHostAddress &peer,
                   const QString &key);
    ~HttpConnection() override;

    // Ends the connection now; the object goes at the next turn of the event loop.
    void finish();

private:
    // The usual path is Idle, then Head, then either Body or straight to dispatch, then Idle
    // again. An answer that ends the connection goes to Sending, then Draining, then Done.
    enum class State {
        Idle,     // no request started
        Head,     // request line and headers arriving
        Body,     // the body of a request arriving
        Sending,  // the last answer going out, then closed
        Draining, // answered and half-closed: the rest of what comes is dropped
        Done
    };

    void onReadyRead();
    void onBytesWritten();
    void onTimeout();
    void process();
    bool scanHead();  // true once the header block is complete
    bool parseHead(); // false after a refusal
    void dispatch();
    void refuse(int status, const QString &why);
    void write(const HttpResponse &response, bool headOnly, bool close);
    void closeAfterSending();
    void halfClose();
    void arm(int ms) { m_timer.start(ms); }
    QString peerText() const { return m_peer.toString(); }

    HttpServer &m_server;
    QTcpSocket *m_socket;
    const QHostAddress m_peer;
    const QString m_key;
    QTimer m_timer;
    State m_state = State::Idle;
    bool m_paused = false; // responses wait to be read: no further request is read yet
    QByteArray m_buffer;   // received, not yet taken by the parser

    // The request being read.
    qsizetype m_scan = 0;            // where the next line of the head starts
    qsizetype m_requestLineEnd = -1; // the first byte after the request line
    qsizetype m_headEnd = -1;        // the first byte after the blank line
    // Start and end offsets into m_buffer of each header line without its CR LF. They are valid
    // only until parseHead removes the head from the buffer.
    QList<QPair<qsizetype, qsizetype>> m_headerLines;
    qint64 m_remaining = 0; // body bytes still to come
    // Set by "Connection: close" or by HTTP/1.0, and reset for each request.
    bool m_closeAfter = false;
    HttpRequest m_request;
    // Bytes skipped since closeAfterSending, compared against kDrainBytes.
    qint64 m_drained = 0;
};

// The connection is a child of the server and the socket a child of the connection, so deleting
// the connection also deletes its socket.
HttpConnection::HttpConnection(HttpServer &server, QTcpSocket *socket, const QHostAddress &peer,
                               const QString &key)
    : QObject(&server)
    , m_server(server)
    , m_socket(socket)
    , m_peer(peer)
    , m_key(key)
{
    m_socket->setParent(this);
    // A small read buffer means a paused connection leaves data in the kernel, so TCP flow control
    // slows the sender.
    m_socket->setReadBufferSize(kReadBufferSize);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { onTimeout(); });
    connect(m_socket, &QIODevice::readyRead, this, [this] { onReadyRead(); });
    connect(m_socket, &QIODevice::bytesWritten, this, [this] { onBytesWritten(); });
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] { finish(); });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        // A failed TLS handshake or a reset; a peer that only closed its side is read on.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            finish();
    });
    // A connection that says nothing (no TLS handshake either) goes after the idle time.
    arm(m_server.m_limits.idleTimeoutMs);
}

// The socket is destroyed after this body as a child; cutting its signals first keeps a
// disconnected signal raised then from calling finish() on an object already being torn down.
HttpConnection::~HttpConnection()
{
    QObject::disconnect(m_socket, nullptr, this, nullptr);
}

// Safe to call more than once through the Done check. abort() drops unsent data, and release()
// runs now, not at deletion, so the connection counts are freed at once.
void HttpConnection::finish()
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_timer.stop();
    m_socket->abort();
    m_server.release(this, m_key);
    deleteLater();
}

// While Sending, incoming data is skipped without a byte limit, which applies only once Draining.
// While paused, nothing is read, so the data waits in the socket's bounded buffer.
void HttpConnection::onReadyRead()
{
    switch (m_state) {
    case State::Done:
        return;
    case State::Sending:
    case State::Draining:
        m_drained += m_socket->skip(m_socket->bytesAvailable());
        if (m_state == State::Draining && m_drained > kDrainBytes)
            finish();
        return;
    default:
        break;
    }
    if (m_paused)
        return;
    m_buffer += m_socket->readAll();
    process();
}

// Reading resumes only when unsent data falls to half the limit (128 KiB), so the connection does
// not switch between paused and running on every write. onReadyRead is called by hand because
// readyRead is not emitted again for data already buffered.
void HttpConnection::onBytesWritten()
{
    if (m_state == State::Idle || m_state == State::Sending)
        arm(m_server.m_limits.idleTimeoutMs); // the client is reading: not idle
    if (m_state == State::Sending && m_socket->bytesToWrite() == 0) {
        halfClose();
        return;
    }
    if (m_paused && m_socket->bytesToWrite() <= kUnsentLimit / 2) {
        m_paused = false;
        onReadyRead();
    }
}

// Head and Body share headerTimeoutMs: a slow head or body gets a 408 answer, while any other
// state is ended without one.
void HttpConnection::onTimeout()
{
    switch (m_state) {
    case State::Head:
    case State::Body:
        refuse(408, QStringLiteral("istek %1 ms içinde tamamlanmadı")
                        .arg(m_server.m_limits.headerTimeoutMs));
        break;
    default:
        // Idle, an answer nobody reads, or the drain after the last one.
        finish();
        break;
    }
}

// Loops so that requests already buffered behind one another are answered in turn. It stops when
// the connection is paused, when more bytes are needed, or when the state leaves the request
// states after a refusal or a closing answer.
void HttpConnection::process()
{
    const HttpLimits &limits = m_server.m_limits;
    while (!m_paused) {
        if (m_state == State::Idle) {
            // Blank lines before a request are allowed and mean nothing.
            qsizetype blank = 0;
            // Only leading CR and LF bytes are dropped; a buffer holding nothing else stays Idle.
            while (blank < m_buffer.size() && (m_buffer[blank] == '\r' || m_buffer[blank] == '\n'))
                ++blank;
            m_buffer.remove(0, blank);
            if (m_buffer.isEmpty())
                return;
            m_state = State::Head;
            m_scan = 0;
            m_requestLineEnd = -1;
            m_headEnd = -1;
            m_headerLines.clear();
            m_request = HttpRequest();
            m_closeAfter = false;
            // The timer is armed once per request, not on each read, so a client sending a byte at
            // a time cannot stretch the limit.
            arm(limits.headerTimeoutMs);
        }
        if (m_state == State::Head) {
            if (!scanHead() || !parseHead())
                return;
            // Still Head after parseHead means the request has no body, so it is dispatched
            // without waiting for more.
            if (m_state == State::Head) {
                dispatch();
                continue;
            }
        }
        // After a refusal the state is Sending, which ends the loop here.
        if (m_state != State::Body)
            return;
        // Takes only what belongs to this body; any bytes beyond it stay in the buffer as the
        // start of the next request.
        const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_buffer.size()));
        m_request.body.append(m_buffer.constData(), take);
        m_buffer.remove(0, take);
        m_remaining -= take;
        if (m_remaining > 0)
            return;
        dispatch();
    }
}

// Scanning resumes at m_scan, so each byte is looked at once however the head arrives across
// reads. Returns false both after a refusal and when more data is needed; the caller can tell the
// two apart by m_state.
bool HttpConnection::scanHead()
{
    const HttpLimits &limits = m_server.m_limits;
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', m_scan);
        if (newline < 0)
            break;
        const qsizetype start = m_scan;
        qsizetype end = newline;
        // Both CR LF and a bare LF end a line.
        if (end > start && m_buffer[end - 1] == '\r')
            --end;
        m_scan = newline + 1;
        if (m_requestLineEnd < 0) {
            m_requestLineEnd = m_scan;
            // The Idle step removed everything before the request, so end is the line's length
            // from offset 0.
            if (end > limits.maxRequestLine) {
                refuse(414, QStringLiteral("istek satırı %1 bayt").arg(end));
                return false;
            }
            continue;
        }
        // The header block is measured from just after the request line through the line just
        // read.
        if (m_scan - m_requestLineEnd > limits.maxHeaderBlock) {
            refuse(431, QStringLiteral("başlıklar %1 bayttan uzun").arg(limits.maxHeaderBlock));
            return false;
        }
        if (end == start) {
            m_headEnd = m_scan;
            return true;
        }
        m_headerLines.append({start, end});
        if (m_headerLines.size() > limits.maxHeaders) {
            refuse(431, QStringLiteral("%1 başlıktan fazla").arg(limits.maxHeaders));
            return false;
        }
    }
    // These checks also catch a line that has no LF yet, so an endless line is refused as it grows
    // rather than once it ends. The + 1 allows for a trailing CR.
    if (m_requestLineEnd < 0 && m_buffer.size() > limits.maxRequestLine + 1) {
        refuse(414, QStringLiteral("istek satırı %1 bayttan uzun").arg(limits.maxRequestLine));
        return false;
    }
    if (m_requestLineEnd >= 0 && m_buffer.size() - m_requestLineEnd > limits.maxHeaderBlock) {
        refuse(431, QStringLiteral("başlıklar %1 bayttan uzun").arg(limits.maxHeaderBlock));
        return false;
    }
    return false;
}

// Checks the whole head before anything of the request is stored. On success the head is removed
// from the buffer, and the state stays Head when there is no body or becomes Body when there is
// one.
bool HttpConnection::parseHead()
{
    const HttpLimits &limits = m_server.m_limits;
    // m_requestLineEnd points past the LF, so minus one is the LF itself.
    qsizetype lineEnd = m_requestLineEnd - 1;
    if (lineEnd > 0 && m_buffer[lineEnd - 1] == '\r')
        --lineEnd;
    const QByteArray requestLine = m_buffer.left(lineEnd);
    // Splitting on single spaces means a double space or a missing version gives other than three
    // parts, and so a 400.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty()) {
        refuse(400, QStringLiteral("istek satırı okunamadı"));
        return false;
    }
    const QByteArray &version = parts[2];
    const bool http11 = version == "HTTP/1.1";
    if (!http11 && version != "HTTP/1.0") {
        // A well-formed but unsupported version such as "HTTP/2.0" gets 505; anything else, such
        // as "HTTP/1.10", gets 400.
        const bool otherVersion = version.size() == 8 && version.startsWith("HTTP/")
                                  && std::isdigit(uchar(version[5])) && version[6] == '.'
                                  && std::isdigit(uchar(version[7]));
        refuse(otherVersion ? 505 : 400,
               QStringLiteral("HTTP sürümü %1").arg(QString::fromLatin1(version.left(16))));
        return false;
    }
    // The path and query of the request line; the absolute form ("http://host/path") is
    // taken for its path. Anything but printable ASCII must come percent-encoded.
    QByteArrayView target(parts[1]);
    for (const char c : target) {
        // Spaces, control bytes, bytes outside ASCII and a fragment marker are all refused in the
        // target.
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f || c == '#') {
            refuse(400, QStringLiteral("adreste izin verilmeyen karakter"));
            return false;
        }
    }
    if (!target.startsWith('/')) {
        const qsizetype scheme = target.indexOf("://");
        const qsizetype path = scheme > 0 ? target.indexOf('/', scheme + 3) : -1;
        if (path < 0) {
            refuse(400, QStringLiteral("adres okunamadı"));
            return false;
        }
        target = target.sliced(path);
    }
    const qsizetype question = target.indexOf('?');
    QUrl url;
    url.setPath(QString::fromLatin1(question < 0 ? target : target.first(question)),
                QUrl::TolerantMode);
    if (question >= 0)
        url.setQuery(QString::fromLatin1(target.sliced(question + 1)), QUrl::TolerantMode);
    // setPath and setQuery in TolerantMode accept what they are given, so this check refuses a URL
    // Qt still finds invalid.
    if (!url.isValid() || !url.path().startsWith(u'/')) {
        refuse(400, QStringLiteral("adres okunamadı"));
        return false;
    }

    QList<QPair<QByteArray, QByteArray>> headers;
    headers.reserve(m_headerLines.size());
    for (const auto &[start, end] : std::as_const(m_headerLines)) {
        const QByteArrayView line(m_buffer.constData() + start, end - start);
        // A space before the colon also fails isToken, since space is not a token character.
        const qsizetype colon = line.indexOf(':');
        // Folded lines (starting with a blank) are obsolete and a way to smuggle headers.
        if (colon <= 0 || !isToken(line.first(colon))) {
            refuse(400, QStringLiteral("başlık satırı okunamadı"));
            return false;
        }
        const QByteArray value = trimmedOws(line.sliced(colon + 1));
        for (const char c : value) {
            // Tab is the only control byte allowed in a value; CR, LF, NUL and DEL are refused.
            if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f) {
                refuse(400, QStringLiteral("başlıkta denetim karakteri"));
                return false;
            }
        }
        // Names are stored in lower case for HttpRequest::header(); values keep their case.
        headers.append({line.first(colon).toByteArray().toLower(), value});
    }

    int hosts = 0;
    bool transferEncoding = false;
    std::optional<qint64> contentLength;
    QByteArray expect;
    for (const auto &[name, value] : std::as_const(headers)) {
        if (name == "host") {
            ++hosts;
        } else if (name == "transfer-encoding") {
            transferEncoding = true;
        } else if (name == "content-length") {
            // "5, 5" is one length said twice; two different ones are an attack on whoever
            // reads the stream after us.
            for (const QByteArray &item : value.split(',')) {
                const QByteArray digits = trimmedOws(item);
                // At most 18 digits keeps toLongLong() from overflowing, since 10^18 - 1 is below
                // 2^63.
                bool ok = !digits.isEmpty() && digits.size() <= 18;
                for (const char c : digits)
                    ok = ok && c >= '0' && c <= '9';
                const qint64 length = ok ? digits.toLongLong() : -1;
                // contentLength lives across headers, so "5, 5" passes while "5, 6" fails, and so
                // do two separate headers that disagree.
                if (!ok || (contentLength && *contentLength != length)) {
                    refuse(400, QStringLiteral("Content-Length okunamadı"));
                    return false;
                }
                contentLength = length;
            }
        } else if (name == "expect") {
            // Only the last Expect header is kept.
            expect = value.toLower();
        } else if (name == "connection") {
            // Any list item equal to "close" counts, so "keep-alive, Close" closes.
            for (const QByteArray &option : value.split(',')) {
                if (trimmedOws(option).toLower() == "close")
                    m_closeAfter = true;
            }
        }
    }
    // HTTP/1.1 needs exactly one Host header; HTTP/1.0 may send none or one.
    if (hosts > 1 || (http11 && hosts == 0)) {
        refuse(400, QStringLiteral("Host başlığı %1 kez").arg(hosts));
        return false;
    }
    // Chunked bodies are not read. Refusing keeps an unread body from being taken as the next
    // request, and 411 asks an HTTP/1.1 client for a Content-Length instead.
    if (transferEncoding) {
        refuse(http11 ? 411 : 400, QStringLiteral("Transfer-Encoding ile gövde"));
        return false;
    }
    const qint64 length = contentLength.value_or(0);
    // Checked before any of the body is read or its space reserved.
    if (length > limits.maxBody) {
        refuse(413, QStringLiteral("gövde %1 bayt, en çok %2").arg(length).arg(limits.maxBody));
        return false;
    }
    if (!expect.isEmpty()) {
        if (expect != "100-continue") {
            refuse(417, QStringLiteral("Expect: %1").arg(QString::fromLatin1(expect.left(40))));
            return false;
        }
        // The interim answer goes out only when no body bytes have arrived yet; a client that
        // already sent its body does not need it, and HTTP/1.0 never gets one.
        if (http11 && length > 0 && m_buffer.size() == m_headEnd)
            m_socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    }
    if (!http11)
        m_closeAfter = true; // HTTP/1.0: one request per connection

    m_request.method = parts[0];
    m_request.url = url;
    m_request.path = url.path(QUrl::FullyDecoded);
    m_request.query = QUrlQuery(url);
    m_request.headers = std::move(headers);
    m_request.remoteAddress = m_peer;
    m_request.addressKey = m_key;
    // After this the buffer starts with the body or the next request.
    m_buffer.remove(0, m_headEnd);
    m_headerLines.clear();
    if (length > 0) {
        m_state = State::Body;
        m_remaining = length;
        m_request.body.reserve(qsizetype(length));
        arm(limits.headerTimeoutMs); // the body gets as long again
    }
    return true;
}

// A handler that throws gets a 500 answer and a log line. HEAD gets the full GET headers without
// the body. When more than kUnsentLimit is still unsent, reading stops until the client catches
// up.
void HttpConnection::dispatch()
{
    m_timer.stop();
    HttpResponse response;
    try {
        response = m_server.m_handler(m_request);
    } catch (const std::exception &e) {
        logCall(peerText(), QStringLiteral("HTTP %1").arg(m_request.path), 0,
                QString::fromLocal8Bit(e.what()));
        response = HttpResponse(500, QByteArrayLiteral("text/plain; charset=utf-8"),
                                refusalText(500).toUtf8());
    }
    if (m_state == State::Done) // the handler cannot end it, but nothing is written then
        return;
    const bool headOnly = m_request.method == "HEAD";
    write(response, headOnly, m_closeAfter);
    // Drops the request body now rather than when the next request starts.
    m_request = HttpRequest();
    if (m_closeAfter) {
        closeAfterSending();
        return;
    }
    m_state = State::Idle;
    arm(m_server.m_limits.idleTimeoutMs);
    if (m_socket->bytesToWrite() > kUnsentLimit)
        m_paused = true;
}

// Always closes the connection, since after a bad head the stream cannot be trusted to line up
// with request boundaries.
void HttpConnection::refuse(int status, const QString &why)
{
    logCall(peerText(), QStringLiteral("HTTP"), 0,
            QString::number(status) + QStringLiteral(": ") + why);
    HttpResponse response(status, QByteArrayLiteral("text/plain; charset=utf-8"),
                          refusalText(status).toUtf8());
    write(response, false, true);
    closeAfterSending();
}

// Content-Length is the body's real size even for HEAD, so it matches what GET would send. Handler
// headers come before the server's common ones, and duplicates are not merged.
void HttpConnection::write(const HttpResponse &response, bool headOnly, bool close)
{
    QByteArray out;
    out.reserve(512 + (headOnly ? 0 : response.body.size()));
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
           + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    for (const auto &[name, value] : std::as_const(m_server.m_commonHeaders))
        out += name + ": " + value + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!headOnly)
        out += response.body;
    m_socket->write(out);
}

// Anything further the client sends is dropped rather than parsed. The pause is lifted so the
// drain can read, and the idle timeout bounds a client that never reads the answer.
void HttpConnection::closeAfterSending()
{
    m_state = State::Sending;
    m_paused = false;
    m_buffer.clear();
    m_drained = 0;
    arm(m_server.m_limits.idleTimeoutMs);
    if (m_socket->bytesToWrite() == 0)
        halfClose();
    else
        m_socket->flush();
}

// For plain TCP only the sending side is shut down, so the client sees the end of the answer while
// its remaining data is still read and dropped. The drain ends when the timer fires, when
// kDrainBytes is passed, or when the peer disconnects.
void HttpConnection::halfClose()
{
    m_state = State::Draining;
    arm(kDrainMs);
    if (qobject_cast<QSslSocket *>(m_socket)) {
        // TLS says goodbye in the stream itself; the socket closes once that is written.
        m_socket->disconnectFromHost();
        return;
    }
    shutdownSending(m_socket->socketDescriptor());
    // Data that arrived before the half-close is dropped too; without this call it would wait for
    // the next readyRead.
    onReadyRead(); // what already came is dropped too
}

HttpServer::HttpServer(const HttpLimits &limits, Handler handler, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_handler(std::move(handler))
{
    // Qt stops accepting after a failed accept (no descriptors left, the method port may have
    // taken them); the port must come back once some are free again.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        logRefusal(QHostAddress(), QStringLiteral("kabul edilemedi: %1").arg(errorString()));
        // A retry is scheduled after every failure, so accepting resumes within 200 ms of
        // descriptors being free again.
        QTimer::singleShot(200, this, [this] { resumeAccepting(); });
    });
}

// m_closing is set first so that release() leaves the counts and the set alone while connections
// are deleted; the loop runs over a copy of the set.
HttpServer::~HttpServer()
{
    m_closing = true;
    close();
    const QSet<HttpConnection *> connections = m_connections;
    for (HttpConnection *connection : connections)
        delete connection;
}

// admit() counts the connection before any socket exists. When adopting the descriptor fails, the
// counts are undone here, because no connection object will ever call release(). The TLS handshake
// starts only after the connection has connected its signals.
void HttpServer::incomingConnection(qintptr descriptor)
{
    const QHostAddress peer = peerAddressOf(descriptor);
    const QString key = addressKey(peer);
    if (m_closing || !admit(key, peer)) {
        closeDescriptor(descriptor);
        return;
    }
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *tls = new QSslSocket;
        tls->setSslConfiguration(*m_tls);
        socket = tls;
    } else {
        socket = new QTcpSocket;
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        closeDescriptor(descriptor);
        --m_total;
        if (--m_byAddress[key] <= 0)
            m_byAddress.remove(key);
        return;
    }
    auto *connection = new HttpConnection(*this, socket, peer, key);
    m_connections.insert(connection);
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        tls->startServerEncryption();
}

bool HttpServer::admit(const QString &key, const QHostAddress &peer)
{
    // operator[] inserts a zero entry for a new address, which the total-limit branch removes
    // again so refused addresses leave nothing behind.
    int &fromPeer = m_byAddress[key];
    if (fromPeer >= m_limits.maxConnectionsPerAddress) {
        logRefusal(peer, QStringLiteral("bu adresten %1 bağlantı açık").arg(fromPeer));
        return false;
    }
    if (m_total >= m_limits.maxConnections) {
        if (fromPeer == 0)
            m_byAddress.remove(key);
        logRefusal(peer, QStringLiteral("toplam %1 bağlantı açık").arg(m_total));
        return false;
    }
    ++fromPeer;
    ++m_total;
    return true;
}

void HttpServer::release(HttpConnection *connection, const QString &key)
{
    // remove() fails for a connection already released, so each connection lowers the counts only
    // once.
    if (m_closing || !m_connections.remove(connection))
        return;
    --m_total;
    const auto it = m_byAddress.find(key);
    if (it != m_byAddress.end() && --it.value() <= 0)
        m_byAddress.erase(it);
}

// At most one line per second. Refusals inside that second are only counted, and the count is
// added to the next line written: five refusals in the second after a logged one show as "5 ret
// daha" on the next.
void HttpServer::logRefusal(const QHostAddress &peer, const QString &why)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastRefusalLogMs < 1000) {
        ++m_refusalsNotLogged;
        return;
    }
    QString text = QStringLiteral("web bağlantısı reddedildi: ") + why;
    if (m_refusalsNotLogged > 0)
        text += QStringLiteral(" (önceki satırdan bu yana %1 ret daha)").arg(m_refusalsNotLogged);
    m_lastRefusalLogMs = now;
    m_refusalsNotLogged = 0;
    logCall(peer.toString(), QStringLiteral("HTTP"), 0, text);
}

} // namespace Mervak::Server
