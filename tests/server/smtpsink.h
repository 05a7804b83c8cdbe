// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace Mervak::Test {

/*!
    A mail relay of the tests: a loopback SMTP server that speaks enough of the protocol for
    a client to hand it mails (EHLO with AUTH PLAIN, MAIL, RCPT, DATA, QUIT) and keeps what
    arrived.
*/
class SmtpSink : public QObject
{
    Q_OBJECT

public:
    struct Mail
    {
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data;        // as the client sent it, dots unstuffed
        QByteArray credentials; // the AUTH PLAIN answer, decoded
    };

    explicit SmtpSink(QObject *parent = nullptr);
    ~SmtpSink() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    const QList<Mail> &mails() const { return m_mails; }

    // The header's value, encoded words decoded and folded lines joined.
    static QString header(const QByteArray &data, const QByteArray &name);
    // The body: base64 decoded when it says so.
    static QString body(const QByteArray &data);

private:
    struct Session;
    void serve(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QList<Mail> m_mails;
};

} // namespace Mervak::Test
