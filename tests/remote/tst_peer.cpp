// SPDX-License-Identifier: LicenseRef-Mervak
// The client against a peer that misbehaves: every case ends in an error with a Turkish
// text naming the method, within the time-outs, and the connection is closed.
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/servermethodsclient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

using namespace Mervak;

namespace {

// Each value picks what the peer sends once it has read the request. CloseAtOnce is handled before
// any reading, and NeverAnswers sends nothing at all.
enum class Behaviour {
    CloseMidFrame,
    ShortFrameThenSilence,
    Garbage,
    NotJson,
    NeverAnswers,
    CloseAtOnce,
    ZeroLength,
    HalfHeader
};

// A one-connection server on its own thread that reads the request and then misbehaves.
class BadPeer : public QThread
{
public:
    // A throwaway server listens on port 0 to get a free port number, keeps it and closes, so that
    // run() can listen on that same number. The constructor then blocks on m_ready until run() has
    // called listen, so the client never connects before the peer is listening.
    explicit BadPeer(Behaviour behaviour)
        : m_behaviour(behaviour)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        start();
        m_ready.acquire();
    }
    // m_stop ends the polling loop at the end of run(), and wait() joins the thread. Without the
    // flag, a peer whose client never closes would keep polling.
    ~BadPeer() override
    {
        m_stop = true;
        wait();
    }
    quint16 port() const { return m_port; }

protected:
    // The thread waits up to 10 s for one client, then reads whatever arrives within 5 s as the
    // request and sends the chosen reply. Afterwards it keeps the socket open, so any close the
    // client sees comes from the behaviour and not from the thread ending.
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, m_port);
        // This is released after listen whether or not listen succeeded, so the constructor can
        // never block forever.
        m_ready.release();
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        // The connection is reset before the request is read. The client may therefore fail either
        // while sending or while reading, which is why that data row accepts two texts.
        if (m_behaviour == Behaviour::CloseAtOnce) {
            socket->abort();
            return;
        }
        socket->waitForReadyRead(5000); // the request
        socket->readAll();
        // The frame header is a 4-byte big-endian length. For example, header(100) gives the bytes
        // 00 00 00 64.
        auto header = [](quint32 n) {
            QByteArray b(4, Qt::Uninitialized);
            qToBigEndian(n, b.data());
            return b;
        };
        switch (m_behaviour) {
        case Behaviour::CloseMidFrame:
            // The header announces 100 bytes but only 14 follow before the peer closes. The client
            // sees the end of the stream inside the frame.
            socket->write(header(100) + QByteArray(R"({"result":["ya)"));
            socket->waitForBytesWritten(1000);
            socket->disconnectFromHost();
            break;
        case Behaviour::ShortFrameThenSilence:
            // This is the same short frame, but the socket stays open, so only the client's call
            // time-out can end the wait.
            socket->write(header(100) + QByteArray(R"({"result":["ya)"));
            break;
        case Behaviour::Garbage:
            // There is no length header here, so the client takes the first four bytes of this
            // text as the frame length.
            socket->write("HTTP/1.1 400 Bad Request\r\n\r\n");
            break;
        case Behaviour::NotJson: {
            const QByteArray text = "merhaba";
            // A well-formed frame whose body is 7 bytes of text that is not JSON.
            socket->write(header(quint32(text.size())) + text);
            break;
        }
        case Behaviour::ZeroLength:
            // A length of zero with no body after it.
            socket->write(header(0));
            break;
        case Behaviour::HalfHeader:
            // Two of the four header bytes are sent, then the connection is closed.
            socket->write(QByteArray(2, '\0'));
            socket->waitForBytesWritten(1000);
            socket->disconnectFromHost();
            break;
        case Behaviour::NeverAnswers:
        case Behaviour::CloseAtOnce:
            break;
        }
        // Flushes whatever the chosen case left in the write buffer before the polling loop
        // starts.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForBytesWritten(1000);
        // Polls in 50 ms steps until the client closes (the state leaves ConnectedState) or the
        // destructor sets m_stop.
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(50);
    }

private:
    Behaviour m_behaviour;
    // This is set once in the constructor before start() and is only read by the thread after
    // that.
    quint16 m_port = 0;
    // Released once by run() and acquired once by the constructor.
    QSemaphore m_ready;
    // Written by the test's thread in the destructor and read by the peer thread in its loop,
    // hence atomic.
    std::atomic<bool> m_stop{false};
};

} // namespace

class tst_Peer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void misbehavingPeer_data();
    void misbehavingPeer();
};

void tst_Peer::misbehavingPeer_data()
{
    QTest::addColumn<int>("behaviour");
    // Holds one or more accepted message prefixes, separated by '|'.
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("callTimeoutMs");
    const QString closed = QStringLiteral(
        "Sunucu bağlantıyı yanıt tamamlanmadan kapattı (TServerMethods1.EchoString)");
    const QString silent = QStringLiteral(
        "Sunucu 1 saniye içinde yanıt vermedi (TServerMethods1.EchoString)");
    // A peer that acts gets time enough to act on a busy machine; a silent one does not.
    const int acting = 10000;
    // A silent peer can only end the call through the time-out, so a short one keeps those rows
    // quick.
    const int silence = 400;
    QTest::newRow("closes mid-frame") << int(Behaviour::CloseMidFrame) << closed << acting;
    QTest::newRow("closes in the header") << int(Behaviour::HalfHeader) << closed << acting;
    // The request may already fail to go out when the peer has reset the connection.
    QTest::newRow("closes at once") << int(Behaviour::CloseAtOnce)
                                    << closed + u'|'
                                           + QStringLiteral("İstek sunucuya gönderilemedi "
                                                            "(TServerMethods1.EchoString)")
                                    << acting;
    QTest::newRow("short frame, then silence")
        << int(Behaviour::ShortFrameThenSilence) << silent << silence;
    QTest::newRow("never answers") << int(Behaviour::NeverAnswers) << silent << silence;
    // The expected length is the four bytes "HTTP" read as a big-endian quint32, computed the same
    // way the reader does.
    QTest::newRow("garbage")
        << int(Behaviour::Garbage)
        << "Sunucudan gelen yanıt okunamadı (TServerMethods1.EchoString): geçersiz uzunluk "
               + QString::number(qFromBigEndian<quint32>("HTTP"))
        << acting;
    QTest::newRow("zero length")
        << int(Behaviour::ZeroLength)
        << "Sunucudan gelen yanıt okunamadı (TServerMethods1.EchoString): geçersiz uzunluk 0"
        << acting;
    QTest::newRow("not JSON")
        << int(Behaviour::NotJson)
        << "Sunucudan gelen yanıt okunamadı (TServerMethods1.EchoString): JSON okunamadı" << acting;
}

void tst_Peer::misbehavingPeer()
{
    QFETCH(int, behaviour);
    QFETCH(QString, error);
    QFETCH(int, callTimeoutMs);
    // The peer is declared before the connection and the client, so it is destroyed last. Its
    // destructor then ends through the closed socket or through m_stop.
    BadPeer peer(Behaviour{behaviour});
    ServerConnection connection;
    connection.HostName = QStringLiteral("127.0.0.1");
    connection.Port = QString::number(peer.port());
    connection.callTimeoutMs = callTimeoutMs;
    connection.open();
    ServerMethodsClient client(&connection);
    try {
        client.EchoString(QStringLiteral("merhaba"));
        // Reached only if EchoString returns normally, which no row allows.
        QFAIL("no error");
    } catch (const TransportError &e) {
        const QStringList accepted = error.split(u'|');
        QVERIFY2(std::any_of(accepted.begin(), accepted.end(),
                             [&](const QString &a) { return e.message().startsWith(a); }),
                 qPrintable(e.message()));
    }
    // Every failure, whatever the peer did, must leave the connection closed.
    QVERIFY(!connection.isOpen());
}

QTEST_GUILESS_MAIN(tst_Peer)
#include "tst_peer.moc"
