// SPDX-License-Identifier: LicenseRef-Mervak
// The web port under hostile load, against the real executable over raw TCP: connection
// caps, time-outs and size limits (each followed by a normal request that is still
// answered), the headers every answer carries, the request form's rate limits, and the
// card page that credits only a signed-in customer and reads amounts as Turkish writes them.
#include "fixture.h"
#include "servercalls.h"
#include "support/testcertificates.h"
#include "support/testserver.h"

#include "framework/ratelimit.h"
#include "store/sqlstore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

// The server's web options for these tests: small caps and short times, so that each limit
// is reached quickly; the size limits are the defaults.
constexpr int PerAddress = 8;
constexpr int Total = 12;
constexpr int IdleMs = 3000;
constexpr int HeaderMs = 1000;

const QHostAddress Local(QStringLiteral("127.0.0.1"));

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

struct Reply
{
    int status = 0; // 0: no answer
    qsizetype received = 0;
    QByteArray head;
    QByteArray body;
    bool closed = false;

    QByteArray header(const char *name) const
    {
        const QRegularExpression line(QStringLiteral("\r\n%1: ([^\r]*)")
                                          .arg(QString::fromLatin1(name)),
                                      QRegularExpression::CaseInsensitiveOption);
        return line.match(QString::fromLatin1(head)).captured(1).toLatin1();
    }
    QString text() const { return QString::fromUtf8(body); }
};

std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress &from, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(from, 0);
    socket->connectToHost(Local, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

// Whether the server closed the connection within the time, reading (and dropping) what
// it still sends.
bool closedWithin(QTcpSocket &socket, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < ms) {
        socket.waitForReadyRead(50);
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

// One answer, read for at most ms; with untilClosed also the close that follows it.
Reply readReply(QTcpSocket &socket, int ms, bool untilClosed = false, bool headOnly = false)
{
    Reply reply;
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        data += socket.readAll();
        reply.received = data.size();
        const qsizetype end = data.indexOf("\r\n\r\n");
        bool complete = false;
        if (end >= 0) {
            reply.head = data.left(end);
            reply.status = data.mid(9, 3).toInt();
            const qsizetype length = headOnly ? 0 : reply.header("Content-Length").toLongLong();
            complete = data.size() >= end + 4 + length;
            reply.body = data.mid(end + 4, length);
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            reply.closed = true;
            break;
        }
        if ((complete && !untilClosed) || timer.elapsed() >= ms)
            break;
        socket.waitForReadyRead(50);
    }
    return reply;
}

Reply exchange(const QHostAddress &from, quint16 port, const QByteArray &request, int ms = 5000)
{
    const auto socket = connectFrom(from, port);
    if (!socket)
        return Reply();
    socket->write(request);
    return readReply(*socket, ms, true);
}

QByteArray get(const QByteArray &target, const QByteArray &extra = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra
           + "Connection: close\r\n\r\n";
}

QByteArray post(const QByteArray &target, const QByteArray &form)
{
    return "POST " + target
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
             "Content-Length: "
           + QByteArray::number(form.size()) + "\r\nConnection: close\r\n\r\n" + form;
}

// A normal request from the address is answered (with that address) within a second;
// connections just closed may take a moment to be let go, so it is tried again until then.
bool answersWithinASecond(const QHostAddress &from, quint16 port)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000) {
        if (const auto socket = connectFrom(from, port)) {
            socket->write(get("/ip"));
            const Reply reply = readReply(*socket, int(qMax<qint64>(1, 1000 - timer.elapsed())));
            if (reply.status == 200 && reply.body == from.toString().toLatin1())
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

QByteArray payment(const QString &token, const QString &amount)
{
    return "oturum=" + token.toLatin1()
           + "&kartsahibi=TEST+KISI&kartno=4111+1111+1111+1111&skt=12%2F39&cvv=123&taksit=1"
             "&tutar="
           + QUrl::toPercentEncoding(amount);
}

QByteArray cardPage(int carino)
{
    return "/morlenkart.html?carino=" + QByteArray::number(carino) + "&sube=MERKEZ";
}

} // namespace

class TestWebLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void connectionCaps_data();
    void connectionCaps();
    void limitHolds_data();
    void limitHolds();
    void keepAliveAndPipelining();
    void overTls();
    void securityHeaders_data();
    void securityHeaders();
    void requestFormLimits();
    void cardPageNeedsSession_data();
    void cardPageNeedsSession();
    void cardPageReadsTurkishAmounts_data();
    void cardPageReadsTurkishAmounts();
    void paymentLimits();
    void rateLimiter();

private:
    qint64 balance(int carino);
    QString token(const QString &computerId);

    QTemporaryDir m_dir;
    QString m_db;
    TestServer m_server;
    std::unique_ptr<Server::SqlStore> m_store;
};

void TestWebLimits::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("web.db"));
    Fixture::build(m_db);
    {
        Server::SqlStore store(m_db);
        // Open balances to pay: a large one, and small ones for the limits.
        store.addMovement(2003, QDate::currentDate(), Server::OpeningBalance,
                          QStringLiteral("DV-W3"), 2000000, QStringLiteral("Devir"));
        for (int carino : {2004, 2005, 2006})
            store.addMovement(carino, QDate::currentDate(), Server::OpeningBalance,
                              QStringLiteral("DV-W%1").arg(carino), 10000, QStringLiteral("Devir"));
    }
    m_server.setDatabase(m_db);
    QVERIFY2(m_server.start({QStringLiteral("--demo"),
                             QStringLiteral("--http-max-connections-per-address"),
                             QString::number(PerAddress), QStringLiteral("--http-max-connections"),
                             QString::number(Total), QStringLiteral("--http-idle-timeout"),
                             QString::number(IdleMs), QStringLiteral("--http-header-timeout"),
                             QString::number(HeaderMs)}),
             qPrintable(m_server.errors()));
    m_store = std::make_unique<Server::SqlStore>(m_db);
}

void TestWebLimits::cleanupTestCase()
{
    m_store.reset();
    m_server.stop();
}

qint64 TestWebLimits::balance(int carino)
{
    return qRound64(m_store->balanceText(carino).toDouble() * 100);
}

QString TestWebLimits::token(const QString &computerId)
{
    session(m_server.port(), computerId);
    return sessionTokenFor(m_server.port(), computerId);
}

void TestWebLimits::connectionCaps_data()
{
    QTest::addColumn<QList<int>>("sources"); // the last byte of each connection's address
    QTest::addColumn<int>("refusedFrom");    // the address of one more
    QList<int> all(PerAddress, 3);
    all += QList<int>(Total - PerAddress, 4);
    QTest::newRow("in all") << all << 6;
    QTest::newRow("from one address") << QList<int>(PerAddress, 2) << 2;
}

// Up to the cap every connection is kept and answered; one more is closed at once, without
// an answer; once the others close, the address is answered again.
void TestWebLimits::connectionCaps()
{
    QFETCH(QList<int>, sources);
    QFETCH(int, refusedFrom);
    const quint16 port = m_server.httpPort();
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int source : sources) {
        open.push_back(connectFrom(loopback(source), port));
        QVERIFY(open.back());
    }
    const auto refused = connectFrom(loopback(refusedFrom), port);
    QVERIFY(refused);
    const Reply none = readReply(*refused, 1000, true);
    QVERIFY(none.closed);
    QCOMPARE(none.received, 0);
    // The last one admitted is still served.
    open.back()->write("GET /ip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QCOMPARE(readReply(*open.back(), 5000).status, 200);
    for (const auto &socket : open)
        QVERIFY(socket->state() == QAbstractSocket::ConnectedState);
    open.clear();
    QVERIFY(answersWithinASecond(loopback(refusedFrom), port));
}

void TestWebLimits::limitHolds_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("trickle");     // then a header line every 300 ms, never ending
    QTest::addColumn<int>("status");       // the answer; 0: closed without one
    QTest::addColumn<int>("closedWithin"); // ms after the request was sent

    const QByteArray host = "Host: 127.0.0.1\r\n";
    QByteArray manyHeaders;
    for (int i = 0; i < 100; ++i)
        manyHeaders += "X-Kalem-" + QByteArray::number(i) + ": 1\r\n";

    QTest::newRow("idle connection") << QByteArray() << false << 0 << IdleMs + 2000;
    QTest::newRow("slow header block")
        << QByteArray("GET /ip HTTP/1.1\r\n" + host) << true << 408 << HeaderMs + 2000;
    QTest::newRow("unfinished body")
        << post("/formmailgonder.aspx", "firmaadi=A").chopped(4) << false << 408 << HeaderMs + 2000;
    QTest::newRow("long address") << get("/formmailgonder.aspx?id=" + QByteArray(9000, 'A'))
                                  << false << 414 << 1000;
    QTest::newRow("long address, line unfinished")
        << QByteArray("GET /" + QByteArray(9000, 'a')) << false << 414 << 1000;
    QTest::newRow("huge header") << get("/ip", "X-Buyuk: " + QByteArray(40000, 'a') + "\r\n")
                                 << false << 431 << 1000;
    QTest::newRow("too many headers") << get("/ip", manyHeaders) << false << 431 << 1000;
    QTest::newRow("big body") << post("/formmailgonder.aspx", "aciklama=" + QByteArray(70000, 'a'))
                              << false << 413 << 3000;
    QTest::newRow("chunked body") << QByteArray(
        "POST /formmailgonder.aspx HTTP/1.1\r\n" + host
        + "Transfer-Encoding: chunked\r\n\r\n5\r\nid=AB\r\n0\r\n\r\n")
                                  << false << 411 << 1000;
    QTest::newRow("two different lengths")
        << QByteArray("POST /formmailgonder.aspx HTTP/1.1\r\n" + host
                      + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nid=AB")
        << false << 400 << 1000;
    QTest::newRow("Connection: close") << get("/ip") << false << 200 << 1000;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /ip HTTP/1.0\r\n\r\n") << false << 200 << 1000;
}

// Each limit holds: the answer it calls for (or none), then the connection is closed; a
// normal request from the same address is answered right after.
void TestWebLimits::limitHolds()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, trickle);
    QFETCH(int, status);
    QFETCH(int, closedWithin);
    const quint16 port = m_server.httpPort();
    const auto socket = connectFrom(Local, port);
    QVERIFY(socket);
    QElapsedTimer timer;
    timer.start();
    socket->write(request);
    Reply reply;
    while (trickle && socket->state() == QAbstractSocket::ConnectedState
           && !socket->bytesAvailable() && timer.elapsed() < closedWithin) {
        socket->write("X-Yavas: 1\r\n");
        socket->waitForReadyRead(300);
    }
    reply = readReply(*socket, int(qMax<qint64>(1, closedWithin - timer.elapsed())), true);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.closed, "the connection stays open");
    if (status == 0)
        QCOMPARE(reply.received, 0);
    else
        QCOMPARE(reply.header("Connection"), QByteArray("close"));
    QVERIFY(answersWithinASecond(Local, port));
}

// Requests sent at once on one connection are answered in turn, the connection kept open
// between them; HEAD gets the headers of GET without the body.
void TestWebLimits::keepAliveAndPipelining()
{
    const auto socket = connectFrom(Local, m_server.httpPort());
    QVERIFY(socket);
    socket->write("GET /ip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                  "HEAD /ip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                  + get("/ip"));
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
        socket->waitForReadyRead(50);
        data += socket->readAll();
    }
    data += socket->readAll();
    QVERIFY2(socket->state() != QAbstractSocket::ConnectedState, "not closed after the last");
    const QByteArray answer = "HTTP/1.1 200 OK\r\n";
    QCOMPARE(data.count(answer), 3);
    // Bodies: the first and the last answer end with the address, the HEAD answer with its
    // blank line only.
    const qsizetype second = data.indexOf(answer, 1);
    const qsizetype third = data.indexOf(answer, second + 1);
    QVERIFY(data.left(second).endsWith("\r\n\r\n127.0.0.1"));
    QVERIFY(data.mid(second, third - second).endsWith("\r\n\r\n"));
    QVERIFY(data.mid(second, third - second).contains("Content-Length: 9\r\n"));
    QVERIFY(data.mid(third).endsWith("\r\n\r\n127.0.0.1"));
    QVERIFY(data.mid(third).contains("Connection: close"));
    QVERIFY(!data.left(third).contains("Connection: close"));
}

// The same limits hold on a TLS port: a connection that never starts its handshake goes
// after the idle time, an answer that ends a connection arrives whole before it closes.
void TestWebLimits::overTls()
{
    TestCertificates certificates;
    QString error;
    QVERIFY2(certificates.make(&error), qPrintable(error));
    TestServer server;
    QVERIFY2(server.start(QStringList{QStringLiteral("--http-idle-timeout"), QString::number(IdleMs)}
                          + certificates.serverOptions()),
             qPrintable(server.errors()));
    const quint16 port = server.httpPort();

    const auto silent = connectFrom(Local, port);
    QVERIFY(silent);
    QVERIFY(closedWithin(*silent, IdleMs + 2000));

    auto encrypted = [&] {
        auto socket = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(certificates.ca());
        socket->setSslConfiguration(configuration);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        return socket->waitForEncrypted(10000) ? std::move(socket) : nullptr;
    };
    const std::pair<QByteArray, int> requests[]
        = {{get("/ip"), 200}, {get("/ip", "X-Buyuk: " + QByteArray(40000, 'a') + "\r\n"), 431}};
    for (const auto &[request, status] : requests) {
        const auto socket = encrypted();
        QVERIFY(socket);
        socket->write(request);
        const Reply reply = readReply(*socket, 3000, true);
        QCOMPARE(reply.status, status);
        QVERIFY(reply.closed);
    }
    server.stop();
}

void TestWebLimits::securityHeaders_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("home page") << QByteArray("/") << 200;
    QTest::newRow("address") << QByteArray("/ip") << 200;
    QTest::newRow("request form") << QByteArray("/formmailgonder.aspx?carino=0&kullanici=&id=X")
                                  << 200;
    QTest::newRow("card page") << cardPage(2003) << 403;
    QTest::newRow("missing picture") << QByteArray("/resim/1.jpg") << 404;
    QTest::newRow("unknown page") << QByteArray("/yok.html") << 404;
    QTest::newRow("refused request") << QByteArray("/" + QByteArray(9000, 'a')) << 414;
}

// Every answer forbids scripts, frames, sniffing and referrers; the one inline style the
// pages have is the one the policy allows.
void TestWebLimits::securityHeaders()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    const Reply reply = exchange(Local, m_server.httpPort(), get(target));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(reply.header("X-Frame-Options"), QByteArray("DENY"));
    QCOMPARE(reply.header("Referrer-Policy"), QByteArray("no-referrer"));
    const QByteArray policy = reply.header("Content-Security-Policy");
    for (const char *part :
         {"default-src 'none'", "form-action 'self'", "frame-ancestors 'none'", "base-uri 'none'"})
        QVERIFY2(policy.contains(part), policy.constData());
    QVERIFY(!policy.contains("unsafe") && !policy.contains("script-src"));
    const QRegularExpressionMatch style = QRegularExpression(QStringLiteral("<style>(.*)</style>"))
                                              .match(reply.text());
    if (style.hasMatch()) {
        const QByteArray hash = QCryptographicHash::hash(style.captured(1).toUtf8(),
                                                         QCryptographicHash::Sha256)
                                    .toBase64();
        QVERIFY2(policy.contains("style-src 'sha256-" + hash + "'"), policy.constData());
        QVERIFY(!reply.body.contains("<script") && !reply.body.contains(" style="));
    }
    if (target.startsWith("/formmailgonder") || target.startsWith("/morlenkart"))
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
}

// A few forms an hour from one address, a few a day for one computer; one beyond gets a
// Turkish message and queues nothing. A refused form does not use up the other count.
void TestWebLimits::requestFormLimits()
{
    const quint16 port = m_server.httpPort();
    const QHostAddress from = loopback(7);
    auto send = [&](const char *computerId) {
        return exchange(from, port,
                        post("/formmailgonder.aspx?carino=0&kullanici=&id=" + QByteArray(computerId),
                             "id=" + QByteArray(computerId)
                                 + "&firmaadi=YENI+OTO&adres=SANAYI+1&ilce=MERKEZ&sehir=ANKARA&"
                                   "telefon=0312+000+00+00&yetkili=ALI+VELI&kullaniciadi=YENIOTO&"
                                   "mail=a%40b.com"));
    };
    auto queued = [&](const char *computerId) {
        int count = 0;
        for (const Server::QueuedMail &m : m_store->outbox())
            count += m.mail.computerId == QLatin1String(computerId);
        return count;
    };
    const QString taken = QStringLiteral("İsteğiniz alınmıştır");
    const QString tooMany = QStringLiteral("çok fazla istek gönderildi");
    for (int i = 0; i < 3; ++i)
        QVERIFY(send("WEB-PC-A").text().contains(taken));
    Reply refused = send("WEB-PC-A"); // the computer's fourth today
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.text().contains(tooMany), refused.body.constData());
    QVERIFY(refused.header("Retry-After").toInt() > 3600);
    QCOMPARE(queued("WEB-PC-A"), 3);
    QVERIFY(send("WEB-PC-B").text().contains(taken));
    QVERIFY(send("WEB-PC-C").text().contains(taken));
    refused = send("WEB-PC-D"); // the address's sixth this hour
    QCOMPARE(refused.status, 429);
    QVERIFY(refused.text().contains(tooMany));
    QCOMPARE(queued("WEB-PC-D"), 0);
    // Another address still gets through.
    QVERIFY(exchange(loopback(8), port,
                     post("/formmailgonder.aspx?id=WEB-PC-E",
                          "id=WEB-PC-E&firmaadi=A&adres=B&ilce=C&sehir=D&"
                          "telefon=1&yetkili=E&kullaniciadi=F&mail=g%40h.com"))
                .text()
                .contains(taken));
}

void TestWebLimits::cardPageNeedsSession_data()
{
    QTest::addColumn<QString>("computer"); // whose session; empty: none
    QTest::addColumn<QString>("token");    // instead of a session
    QTest::addColumn<bool>("signOut");     // the session is ended first
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QString noSession = QStringLiteral("oturum açmış bir kullanıcı için");
    QTest::newRow("no session") << QString() << QString() << false << 403 << noSession;
    QTest::newRow("made-up token") << QString() << QString(64, u'a') << false << 403 << noSession;
    QTest::newRow("signed out") << QStringLiteral("PC-2003") << QString() << true << 403
                                << noSession;
    QTest::newRow("another customer's dealer")
        << QStringLiteral("PC-2004") << QString() << false << 403
        << QStringLiteral("Bu cari hesaba erişim yetkiniz yok (Cari No: 2003)");
    QTest::newRow("the customer's dealer")
        << QStringLiteral("PC-2003") << QString() << false << 200 << QStringLiteral("Öde");
    QTest::newRow("the customer's representative")
        << QStringLiteral("PC-TEMSILCI") << QString() << false << 200 << QStringLiteral("Öde");
}

// The card page shows a form only to a live session that may act for the customer; any
// other caller is told why, and a payment it posts changes nothing.
void TestWebLimits::cardPageNeedsSession()
{
    QFETCH(QString, computer);
    QFETCH(QString, token);
    QFETCH(bool, signOut);
    QFETCH(int, status);
    QFETCH(QString, says);
    const quint16 port = m_server.httpPort();
    if (!computer.isEmpty()) {
        token = this->token(computer);
        if (signOut) {
            const TSonucBilgisi record = session(m_server.port(), computer);
            QVERIFY(callErrorWithToken(m_server.port(), token, "CikisGonder", record).isEmpty());
        }
    }
    const Reply page = exchange(Local, port, get(cardPage(2003) + "&oturum=" + token.toLatin1()));
    QCOMPARE(page.status, status);
    QVERIFY2(page.text().contains(says), page.body.constData());
    if (status == 200) {
        // The token goes back in the form's body, never in the address it posts to.
        QVERIFY(page.text().contains(QStringLiteral("name=\"oturum\" value=\"%1\"").arg(token)));
        QVERIFY(page.body.contains("action=\"/morlenkart.html?carino=2003&amp;sube=MERKEZ\""));
        return;
    }
    QVERIFY(!page.body.contains("<form"));
    const qint64 before = balance(2003);
    const Reply paid = exchange(Local, port,
                                post(cardPage(2003), payment(token, QStringLiteral("10,00"))));
    QCOMPARE(paid.status, status);
    QVERIFY(paid.text().contains(says));
    QCOMPARE(balance(2003), before);
}

void TestWebLimits::cardPageReadsTurkishAmounts_data()
{
    QTest::addColumn<int>("carino");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<qint64>("kurus"); // credited; 0: refused
    QTest::addColumn<QString>("says");
    const QString paid = QStringLiteral("Deneme ödemesi kaydedildi");
    // The successful rows are the customer's five payments an hour.
    QTest::newRow("thousands and kuruş") << 2003 << "1.234,56" << qint64(123456) << paid;
    QTest::newRow("whole liras") << 2003 << "250" << qint64(25000) << paid;
    QTest::newRow("one kuruş digit") << 2003 << "100,5" << qint64(10050) << paid;
    QTest::newRow("a dot before two digits") << 2003 << "100.50 TL" << qint64(10050) << paid;
    QTest::newRow("millions grouped, at the cap")
        << 2003 << "1.000.000" << qint64(100000000) << paid;
    QTest::newRow("one dot before three digits")
        << 2003 << "100.005" << qint64(0) << QStringLiteral("Tutar belirsiz");
    QTest::newRow("English form") << 2003 << "1,234.56" << qint64(0)
                                  << QStringLiteral("Tutar okunamadı");
    QTest::newRow("three kuruş digits")
        << 2003 << "12,345" << qint64(0) << QStringLiteral("en çok iki haneli");
    QTest::newRow("misplaced dots")
        << 2003 << "12.34.567" << qint64(0) << QStringLiteral("Tutar okunamadı");
    QTest::newRow("negative") << 2003 << "-5" << qint64(0) << QStringLiteral("Tutar okunamadı");
    QTest::newRow("zero") << 2003 << "0,00" << qint64(0) << QStringLiteral("sıfırdan büyük");
    QTest::newRow("above the cap")
        << 2003 << "1.000.000,01" << qint64(0) << QStringLiteral("en çok 1.000.000,00 TL");
    QTest::newRow("above the open balance")
        << 2002 << "5.000,00" << qint64(0) << QStringLiteral("açık bakiyenizden (1.264,00 TL)");
}

// What the page shows is what it reads back: the balance it offers, in Turkish, is paid
// exactly; what could mean two amounts, or more than is owed, is refused and books nothing.
void TestWebLimits::cardPageReadsTurkishAmounts()
{
    QFETCH(int, carino);
    QFETCH(QString, amount);
    QFETCH(qint64, kurus);
    QFETCH(QString, says);
    const quint16 port = m_server.httpPort();
    const QString token = this->token(QStringLiteral("PC-%1").arg(carino));
    const qint64 before = balance(carino);
    const Reply page = exchange(Local, port, get(cardPage(carino) + "&oturum=" + token.toLatin1()));
    QCOMPARE(page.status, 200);
    // The amount offered is the open balance, written as the page reads amounts.
    const QString offered = QLocale(QLocale::Turkish).toString(double(before) / 100, 'f', 2);
    QVERIFY2(page.text().contains(
                 QStringLiteral("name=\"tutar\" type=\"text\" value=\"%1\"").arg(offered)),
             qPrintable(offered));

    const Reply reply = exchange(Local, port, post(cardPage(carino), payment(token, amount)));
    QVERIFY2(reply.text().contains(says), reply.body.constData());
    QCOMPARE(before - balance(carino), kurus);
}

// Payments that would reach the bank are limited by customer and by address: one beyond
// is refused with a Turkish message and books nothing; the others go on.
void TestWebLimits::paymentLimits()
{
    const quint16 port = m_server.httpPort();
    const QHostAddress from = loopback(9);
    auto pay = [&](int carino) {
        return exchange(from, port,
                        post(cardPage(carino), payment(token(QStringLiteral("PC-%1").arg(carino)),
                                                       QStringLiteral("1,00"))));
    };
    const QString paid = QStringLiteral("Deneme ödemesi kaydedildi");
    const QString tooMany = QStringLiteral("Çok fazla ödeme denemesi");
    for (int i = 0; i < 5; ++i)
        QVERIFY(pay(2004).text().contains(paid));
    qint64 before = balance(2004);
    Reply refused = pay(2004); // the customer's sixth this hour
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.text().contains(tooMany), refused.body.constData());
    QCOMPARE(balance(2004), before);
    for (int i = 0; i < 5; ++i)
        QVERIFY(pay(2005).text().contains(paid));
    before = balance(2006);
    refused = pay(2006); // the address's eleventh this hour
    QCOMPARE(refused.status, 429);
    QVERIFY(refused.text().contains(tooMany));
    QCOMPARE(balance(2006), before);
}

// The limiter itself: its window, none-or-all over several keys, and its bounded memory.
void TestWebLimits::rateLimiter()
{
    Server::RateLimiter perKey(2, 300, 4);
    Server::RateLimiter other(5, 300);
    QCOMPARE(perKey.acquire(QStringLiteral("a")), 0);
    QCOMPARE(perKey.acquire(QStringLiteral("a")), 0);
    const qint64 wait = perKey.acquire(QStringLiteral("a"));
    QVERIFY(wait > 0 && wait <= 300);
    // "a" has none left, so "b" of the other limiter is not taken either.
    QVERIFY(Server::RateLimiter::acquireAll(
                {{&other, QStringLiteral("b")}, {&perKey, QStringLiteral("a")}})
            > 0);
    QCOMPARE(other.keyCount(), 0);
    QThread::msleep(quint64(wait) + 20);
    QCOMPARE(perKey.waitMs(QStringLiteral("a")), 0);
    QCOMPARE(Server::RateLimiter::acquireAll(
                 {{&other, QStringLiteral("b")}, {&perKey, QStringLiteral("a")}}),
             0);
    QCOMPARE(other.keyCount(), 1);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(perKey.acquire(QStringLiteral("k%1").arg(i)), 0);
    QVERIFY(perKey.keyCount() <= 4);
}

QTEST_GUILESS_MAIN(TestWebLimits)
#include "tst_weblimits.moc"
