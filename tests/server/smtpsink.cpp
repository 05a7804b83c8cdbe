// SPDX-License-Identifier: LicenseRef-Mervak
#include "smtpsink.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace Mervak::Test {

// Holds the state of one connection: the mail being built, any received bytes that do not yet form
// a full line, whether DATA is being read, and whether the next line carries the AUTH credentials.
struct SmtpSink::Session
{
    Mail mail;
    QByteArray pending;
    bool inData = false;
    bool awaitingCredentials = false;
};

SmtpSink::SmtpSink(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // All queued connections are taken on each signal, since one signal can stand for several of
    // them.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

SmtpSink::~SmtpSink() = default;

bool SmtpSink::listen(quint16 port)
{
    // The sink listens on the local host only. With port 0 it picks a free port, which port() then
    // reports.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 SmtpSink::port() const
{
    return m_server->serverPort();
}

void SmtpSink::serve(QTcpSocket *socket)
{
    // The shared session lives as long as the readyRead lambda, which is tied to the socket. The
    // socket is deleted once it disconnects.
    auto session = std::make_shared<Session>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("220 sink ESMTP\r\n");
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, session] {
        // A read can end in the middle of a line. Only complete CRLF lines are handled, and the
        // rest waits in pending for the next read.
        session->pending += socket->readAll();
        for (;;) {
            const qsizetype end = session->pending.indexOf("\r\n");
            if (end < 0)
                return;
            QByteArray line = session->pending.left(end);
            session->pending.remove(0, end + 2);
            if (session->inData) {
                // A lone "." ends the message and adds it to m_mails. The data and recipients are
                // cleared, while the sender and credentials carry over to the next message on the
                // same connection.
                if (line == ".") {
                    session->inData = false;
                    m_mails << session->mail;
                    session->mail.data.clear();
                    session->mail.recipients.clear();
                    socket->write("250 2.0.0 queued\r\n");
                } else {
                    // A leading ".." loses one dot, so a body line that began with "." is
                    // restored.
                    if (line.startsWith(".."))
                        line.remove(0, 1);
                    session->mail.data += line + "\r\n";
                }
                continue;
            }
            // After a bare AUTH has been answered with 334, the next line holds the credentials in
            // base64.
            if (session->awaitingCredentials) {
                session->awaitingCredentials = false;
                session->mail.credentials = QByteArray::fromBase64(line);
                socket->write("235 2.7.0 ok\r\n");
                continue;
            }
            // The verb is the first four characters in upper case, so "mail from:<a@b>" also
            // matches MAIL.
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                socket->write("250-sink\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
            } else if (verb == "AUTH") {
                const QList<QByteArray> words = line.split(' ');
                // In "AUTH PLAIN <base64>" the credentials come inline as the third word, so no
                // second line is awaited.
                if (words.size() >= 3) {
                    session->mail.credentials = QByteArray::fromBase64(words.at(2));
                    socket->write("235 2.7.0 ok\r\n");
                } else {
                    session->awaitingCredentials = true;
                    socket->write("334 \r\n");
                }
            } else if (verb == "MAIL") {
                // The sender is the text after the first colon, trimmed. For example, "MAIL
                // FROM:<a@b>" gives "<a@b>".
                session->mail.from = line.mid(line.indexOf(':') + 1).trimmed();
                socket->write("250 2.1.0 ok\r\n");
            } else if (verb == "RCPT") {
                session->mail.recipients << line.mid(line.indexOf(':') + 1).trimmed();
                socket->write("250 2.1.5 ok\r\n");
            } else if (verb == "DATA") {
                session->inData = true;
                socket->write("354 end with .\r\n");
            } else if (verb == "QUIT") {
                socket->write("221 2.0.0 bye\r\n");
                socket->disconnectFromHost();
                return;
            } else if (verb == "RSET" || verb == "NOOP") {
                socket->write("250 2.0.0 ok\r\n");
            } else {
                socket->write("502 5.5.2 not here\r\n");
            }
        }
    });
}

QString SmtpSink::header(const QByteArray &data, const QByteArray &name)
{
    // Only the part before the first blank line is searched. Without a blank line, left(-1) keeps
    // all of the data.
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    QByteArray value;
    bool inside = false;
    for (QByteArray line : lines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        // A continuation line is appended to the value with its leading blank kept and without its
        // line break.
        if (inside && (line.startsWith(' ') || line.startsWith('\t'))) {
            value += line;
            continue;
        }
        // Names are matched without regard to case. When a header appears more than once, the last
        // match wins.
        inside = line.toLower().startsWith(name.toLower() + ':');
        if (inside)
            value = line.mid(name.size() + 1);
    }
    // Encoded words: =?UTF-8?B?...?=, blanks between two of them dropped.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(value).trimmed();
    QByteArray decoded;
    qsizetype at = 0;
    // Each encoded word is replaced by its decoded bytes, and the text around it is kept. The \s*
    // also takes the blanks after a word, so two encoded words separated by a space join with no
    // space between them.
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        decoded += text.mid(at, m.capturedStart() - at).toUtf8();
        decoded += QByteArray::fromBase64(m.captured(1).toLatin1());
        at = m.capturedEnd();
    }
    decoded += text.mid(at).toUtf8();
    return QString::fromUtf8(decoded);
}

QString SmtpSink::body(const QByteArray &data)
{
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    // The body is everything after the blank line. It is decoded from base64 only when
    // Content-Transfer-Encoding is base64, compared without regard to case.
    const QByteArray raw = data.mid(headerEnd + 4);
    if (header(data, "Content-Transfer-Encoding")
            .compare(QStringLiteral("base64"), Qt::CaseInsensitive)
        == 0)
        return QString::fromUtf8(QByteArray::fromBase64(raw));
    return QString::fromUtf8(raw);
}

} // namespace Mervak::Test
