// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/serverconnection.h"

#include "remote/remoteerror.h"
#include "remote/tlstrust.h"
#include "remote/wirecodec.h"
#include "remote/wireframe.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>

namespace Mervak {

namespace {

// Rounds milliseconds up to whole seconds for messages, never below 1: 1500 gives (1500+999)/1000
// = 2, 10000 gives 10, and 0 gives 0, which is raised to 1.
QString seconds(int ms)
{
    return QString::number(std::max(1, (ms + 999) / 1000));
}

// Maps the usual connect errors to fixed texts and falls back to the socket's own error string for
// any other. The time-out text quotes the configured limit, not the time actually spent.
QString connectFailure(const QTcpSocket &socket, int timeoutMs)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("bağlantı reddedildi");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("sunucu adı bulunamadı");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("bağlantı %1 saniye içinde kurulamadı").arg(seconds(timeoutMs));
    case QAbstractSocket::NetworkError:
        return QStringLiteral("ağa ulaşılamıyor");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("sunucu bağlantıyı kapattı");
    default:
        return socket.errorString();
    }
}

// The certificate errors one per line, for the details of the message.
QString identityDetails(const QString &host, uint port, const QList<QSslError> &errors)
{
    QStringList lines;
    for (const QSslError &e : errors) {
        QString line = e.errorString();
        const QSslCertificate certificate = e.certificate();
        if (!certificate.isNull()) {
            line += QStringLiteral(" [sertifika: %1; veren: %2]")
                        .arg(certificate.subjectDisplayName(), certificate.issuerDisplayName());
        }
        lines << line;
    }
    // Errors that produce identical lines are listed only once.
    lines.removeDuplicates();
    return QStringLiteral("Sunucunun kimliği doğrulanamadı (%1:%2): %3")
        .arg(host)
        .arg(port)
        .arg(lines.join(QStringLiteral("; ")));
}

} // namespace

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection()
{
    // Aborts any live socket before the object and its socket are freed.
    close();
}

// Copies every setting, the retry callback and the session token, so the copy can call without
// signing in again. The socket and the identity flag are not copied, so the copy starts closed
// with the flag false.
std::unique_ptr<ServerConnection> ServerConnection::clone() const
{
    auto copy = std::make_unique<ServerConnection>();
    copy->ConnectionName = ConnectionName;
    copy->DriverName = DriverName;
    copy->LoginPrompt = LoginPrompt;
    copy->DriverUnit = DriverUnit;
    copy->CommunicationProtocol = CommunicationProtocol;
    copy->Port = Port;
    copy->HostName = HostName;
    copy->DatasnapContext = DatasnapContext;
    copy->Filters = Filters;
    copy->DSProxyPort = DSProxyPort;
    copy->connectTimeoutMs = connectTimeoutMs;
    copy->callTimeoutMs = callTimeoutMs;
    copy->useTls = useTls;
    copy->tlsCaCertificates = tlsCaCertificates;
    copy->connectRetry = connectRetry;
    copy->m_sessionToken = m_sessionToken;
    return copy;
}

void ServerConnection::open()
{
    if (isOpen())
        return;
    // A socket can exist but no longer be connected, for example after the server dropped it. That
    // socket is discarded here before a new one is made.
    close();
    const QString host = HostName.trimmed();
    if (host.isEmpty())
        throw TransportError(QStringLiteral("Sunucuya bağlanılamadı: sunucu adresi belirtilmemiş"));
    bool ok = false;
    // The port is stored as text. Text that is not a number, "0" and "70000" are all rejected
    // before any socket is made.
    const uint port = Port.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw TransportError(
            QStringLiteral("Sunucuya bağlanılamadı: geçersiz port \"%1\"").arg(Port));
    // Cleared only once the address checks pass. From here on the flag describes this attempt
    // alone.
    m_identityRefused = false;
    if (useTls) {
        try {
            // m_socket is set only when the whole handshake succeeds. Any exception leaves it
            // empty.
            m_socket = openEncrypted(host, port);
        } catch (const ServerIdentityError &) {
            m_identityRefused = true;
            throw;
        }
        return;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, quint16(port));
    // Blocks for up to connectTimeoutMs, and the host name look-up counts toward that limit.
    if (!socket->waitForConnected(connectTimeoutMs)) {
        const QString why = connectFailure(*socket, connectTimeoutMs);
        // The unconnected socket is aborted before the exception, and the unique_ptr then frees
        // it.
        socket->abort();
        throw TransportError(
            QStringLiteral("Sunucuya bağlanılamadı (%1:%2): %3").arg(host).arg(port).arg(why));
    }
    // Small request frames are sent at once instead of being held back and merged with later
    // writes.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket = std::move(socket);
}

std::unique_ptr<QTcpSocket> ServerConnection::openEncrypted(const QString &host, uint port) const
{
    // Checks for a usable TLS backend first, so a missing library gives a clear message instead of
    // a handshake failure.
    if (!QSslSocket::supportsSsl())
        throw TransportError(QStringLiteral("Sunucuya bağlanılamadı (%1:%2): bu bilgisayarda TLS "
                                            "desteği yok")
                                 .arg(host)
                                 .arg(port));
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(clientTlsConfiguration(tlsCaCertificates));
    // The connect time-out covers the look-up, the connection and the handshake together.
    QDeadlineTimer deadline(connectTimeoutMs);
    socket->connectToHostEncrypted(host, quint16(port));
    if (!socket->waitForConnected(int(deadline.remainingTime()))) {
        const QString why = connectFailure(*socket, connectTimeoutMs);
        socket->abort();
        throw TransportError(
            QStringLiteral("Sunucuya bağlanılamadı (%1:%2): %3").arg(host).arg(port).arg(why));
    }
    // Whatever the connect step used is taken from the handshake's budget. The clamp keeps the
    // value from going negative, which Qt's waitFor calls treat as no time limit.
    if (!socket->waitForEncrypted(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
        // The handshake errors and the error text are read before abort(), so they still describe
        // this failure.
        const QList<QSslError> errors = socket->sslHandshakeErrors();
        const bool timedOut = socket->error() == QAbstractSocket::SocketTimeoutError;
        const QString why = socket->errorString();
        socket->abort();
        // Certificate errors take precedence over a time-out. open() catches the resulting
        // ServerIdentityError to set identityRefused().
        if (!errors.isEmpty())
            throw ServerIdentityError(identityDetails(host, port, errors));
        if (timedOut)
            throw TransportError(QStringLiteral("Sunucuya bağlanılamadı (%1:%2): güvenli bağlantı "
                                                "%3 saniye içinde kurulamadı")
                                     .arg(host)
                                     .arg(port)
                                     .arg(seconds(connectTimeoutMs)));
        throw TransportError(QStringLiteral("Sunucuyla güvenli bağlantı kurulamadı (%1:%2): %3")
                                 .arg(host)
                                 .arg(port)
                                 .arg(why));
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return socket;
}

void ServerConnection::close()
{
    if (!m_socket)
        return;
    // abort() drops any unsent data and closes at once, without a graceful shutdown.
    m_socket->abort();
    m_socket.reset();
}

bool ServerConnection::isOpen() const
{
    // A socket whose peer has gone is not counted as open, even though the object still exists.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray ServerConnection::exchange(const MethodInfo &method, const QByteArray &request)
{
    // The method's command text is used only as the label in error messages.
    return roundTrip(method.command, Wire::withSessionToken(request, m_sessionToken));
}

void ServerConnection::signIn(const QString &computerId, const QString &userName,
                              const QString &password)
{
    // Cleared first so that a failed sign-in never leaves an earlier token in place. The sign-in
    // request is sent without the token attached.
    m_sessionToken.clear();
    const QByteArray reply = roundTrip(QStringLiteral("Oturum açma"),
                                       Wire::signInRequest({computerId, userName, password}));
    try {
        // Only a TransportError from the reply closes the connection. Other exceptions leave it
        // open.
        m_sessionToken = Wire::readSignInReply(reply);
    } catch (const TransportError &) {
        close();
        throw;
    }
}

// Writes exactly one request frame and reads exactly one reply frame. Every failure closes the
// connection before throwing, so later calls see it as not open until open() is called again.
QByteArray ServerConnection::roundTrip(const QString &what, const QByteArray &request)
{
    if (!isOpen()) {
        close();
        throw TransportError(QStringLiteral("Sunucu bağlantısı açık değil (%1)").arg(what));
    }
    if (!Wire::writeFrame(*m_socket, request, callTimeoutMs)) {
        close();
        throw TransportError(QStringLiteral("İstek sunucuya gönderilemedi (%1)").arg(what));
    }
    Wire::ReadOptions options;
    // The same limit applies to the first byte and to each later gap. With 20000, a reply whose
    // bytes arrive every 19 seconds is still accepted.
    options.firstByteTimeoutMs = callTimeoutMs;
    options.silenceTimeoutMs = callTimeoutMs;
    QByteArray reply;
    // Receives the length the frame header announced, so a bad length can be quoted in the
    // message.
    quint32 announced = 0;
    const Wire::ReadStatus status = Wire::readFrame(*m_socket, options, &reply, &announced);
    QString why;
    switch (status) {
    case Wire::ReadStatus::Ok:
        return reply;
    case Wire::ReadStatus::Idle:
    case Wire::ReadStatus::Stalled:
    case Wire::ReadStatus::Overdue: // the client gives a reply no whole-frame deadline
        why = QStringLiteral("Sunucu %1 saniye içinde yanıt vermedi (%2)")
                  .arg(seconds(callTimeoutMs), what);
        break;
    case Wire::ReadStatus::BadLength:
        why = QStringLiteral("Sunucudan gelen yanıt okunamadı (%1): geçersiz uzunluk %2")
                  .arg(what)
                  .arg(announced);
        break;
    case Wire::ReadStatus::Closed:
    case Wire::ReadStatus::Broken:
    case Wire::ReadStatus::Cancelled:
        why = QStringLiteral("Sunucu bağlantıyı yanıt tamamlanmadan kapattı (%1)").arg(what);
        break;
    }
    // After a failed read the position in the byte stream is unknown, so the connection is dropped
    // rather than reused.
    close();
    throw TransportError(why);
}

} // namespace Mervak
