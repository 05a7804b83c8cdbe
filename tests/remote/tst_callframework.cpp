// SPDX-License-Identifier: LicenseRef-Mervak
// The server's call framework: bad input over real TCP against mervak-server (it answers,
// closes where it must, and keeps serving), many connections at once, time-outs, shutdown,
// and the dispatcher in-process.
#include "framework/calllog.h"
#include "framework/dispatcher.h"
#include "framework/handlerregistry.h"
#include "framework/serverconfig.h"
#include "framework/sessiontable.h"
#include "rawexchange.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/wireframe.h"
#include "support/rawclient.h"
#include "support/testserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <stdexcept>

using namespace Mervak;
using Mervak::Test::closedCount;
using Mervak::Test::connectFrom;
using Mervak::Test::RawClient;
using Mervak::Test::RawClients;

namespace {

QByteArray request(const char *method, const QByteArray &params)
{
    return QByteArray("{\"method\":\"TServerMethods1.") + method + "\",\"params\":" + params + "}";
}

QString errorOf(const QByteArray &reply)
{
    return QJsonDocument::fromJson(reply).object().value(u"error").toString();
}

} // namespace

class tst_CallFramework : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void badInput_data();
    void badInput();
    void requestInPieces();
    void stalledRequest();
    void idleConnectionIsClosed();
    void manyConnectionsAtOnce();
    void logsOneLinePerCall();
    void stopsCleanlyOnSigterm();
    void connectionsPerAddressAreCapped();
    void floodDoesNotStarveAWellBehavedClient();

    void dispatcherNotImplemented();
    void dispatcherHandlerFailures_data();
    void dispatcherHandlerFailures();
    void dispatcherRefusesReplyOverFrameSize();
    void dispatchersShareSessions();
    void registryRefusesUnknownNames();

private:
    Test::TestServer m_server;
};

void tst_CallFramework::initTestCase()
{
    Server::setCallLogEnabled(false); // the in-process dispatcher tests
    QVERIFY2(m_server.start({QStringLiteral("--test-methods"), QStringLiteral("--read-timeout"),
                             QStringLiteral("700"), QStringLiteral("--idle-timeout"),
                             QStringLiteral("1500")}),
             qPrintable(m_server.errors()));
}

void tst_CallFramework::cleanupTestCase()
{
    m_server.stop();
}

void tst_CallFramework::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("closes");
    auto bigEndian = [](quint32 n) {
        QByteArray b(4, Qt::Uninitialized);
        qToBigEndian(n, b.data());
        return b;
    };
    QTest::newRow("zero length") << bigEndian(0) << "Geçersiz çerçeve: uzunluk 0" << true;
    QTest::newRow("over the request limit")
        << bigEndian(Wire::MaxRequestSize + 1) + QByteArray(1000, 'x')
        << "Geçersiz çerçeve: uzunluk 262145 bayt, en çok 262144 bayt olabilir" << true;
    QTest::newRow("a reply's size")
        << bigEndian(Wire::MaxFrameSize) + QByteArray(1000, 'x')
        << "Geçersiz çerçeve: uzunluk 67108864 bayt, en çok 262144 bayt olabilir" << true;
    QTest::newRow("largest length") << bigEndian(0xFFFFFFFFu) << "uzunluk 4294967295 bayt" << true;
    QTest::newRow("invalid UTF-8")
        << Test::frame(request("EchoString", "[\"\xc3\x28\"]")) << "metin UTF-8 değil" << true;
    QTest::newRow("not JSON") << Test::frame("GET / HTTP/1.1") << "JSON okunamadı" << true;
    QTest::newRow("not an object") << Test::frame("\"EchoString\"") << "JSON nesnesi" << true;
    QTest::newRow("no method") << Test::frame(R"({"params":[]})") << "\"method\" metni yok" << true;
    QTest::newRow("unknown method")
        << Test::frame(request("Yok", "[]")) << "Bilinmeyen yöntem: TServerMethods1.Yok" << false;
    QTest::newRow("wrong count") << Test::frame(request("EchoString", "[]"))
                                 << "TServerMethods1.EchoString: 1 parametre bekleniyordu, 0 geldi"
                                 << false;
    QTest::newRow("wrong kind") << Test::frame(request("KargolarVer", "[\"2\"]"))
                                << "TServerMethods1.KargolarVer: \"gn\" parametresi (0. sıra) "
                                   "tamsayı olmalı"
                                << false;
    QTest::newRow("params not an array")
        << Test::frame(request("EchoString", "{\"Value\":1}")) << "\"params\" dizisi yok" << false;
    // Read whole, so the connection goes on.
    QTest::newRow("over the method's limit")
        << Test::frame(request("EchoString", "[\"" + QByteArray(5000, 'x') + "\"]"))
        << "TServerMethods1.EchoString: istek 5053 bayt, bu yöntem için en fazla 4096 bayt olabilir"
        << false;
    QTest::newRow("sign-in over its limit")
        << Test::frame(R"({"signin":{"computer":"PC","user":"U","password":")"
                       + QByteArray(9000, 'x') + "\"}}")
        << "Geçersiz oturum açma isteği: 9053 bayt, en fazla 8192 bayt olabilir" << false;
    QTest::newRow("broken record")
        << Test::frame(request("CikisGonder", R"([{"type":"baglantiu.Yok","id":1,"fields":{}}])"))
        << "\"bilgi\" parametresi (0. sıra):" << false;
}

// Every bad input gets an error reply; a frame that cannot be read also ends the connection,
// a refused call does not. Either way the server answers the next connection.
void tst_CallFramework::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(bool, closes);

    RawClient client(m_server.port());
    QVERIFY(client.connected());
    client.send(bytes);
    const QByteArray reply = client.receive();
    QVERIFY2(errorOf(reply).contains(error), reply.constData());
    if (closes) {
        QVERIFY(client.closedWithin(5000));
    } else {
        client.send(Test::frame(request("EchoString", "[\"aynı bağlantı\"]")));
        QCOMPARE(client.receive(), QByteArray(R"({"result":["aynı bağlantı"]})"));
    }

    RawClient fresh(m_server.port());
    fresh.send(Test::frame(request("EchoString", "[\"yeni\"]")));
    QCOMPARE(fresh.receive(), QByteArray(R"({"result":["yeni"]})"));
}

void tst_CallFramework::requestInPieces()
{
    RawClient client(m_server.port());
    const QByteArray bytes = Test::frame(request("ReverseString", "[\"parça\"]"));
    // The length header byte by byte, then the text in a few pieces: every boundary that
    // matters is crossed, and the whole arrives well inside the server's read time-out even
    // on a busy machine (byte by byte throughout did not).
    QList<QByteArray> pieces;
    for (int i = 0; i < 4; ++i)
        pieces << bytes.mid(i, 1);
    const qsizetype step = (bytes.size() - 4 + 3) / 4;
    for (qsizetype at = 4; at < bytes.size(); at += step)
        pieces << bytes.mid(at, step);
    for (const QByteArray &piece : pieces) {
        client.send(piece);
        QTest::qWait(2);
    }
    QCOMPARE(client.receive(), QByteArray(R"({"result":["açrap"]})"));
}

// A request that starts and then stops arriving is answered with a time-out and closed.
void tst_CallFramework::stalledRequest()
{
    RawClient client(m_server.port());
    const QByteArray bytes = Test::frame(request("EchoString", "[\"yarım\"]"));
    client.send(bytes.left(10));
    const QByteArray reply = client.receive();
    QCOMPARE(errorOf(reply), QStringLiteral("Zaman aşımı: istek 1 saniye içinde tamamlanmadı"));
    QVERIFY(client.closedWithin(5000));
}

void tst_CallFramework::idleConnectionIsClosed()
{
    RawClient client(m_server.port());
    client.send(Test::frame(request("EchoString", "[\"bir\"]")));
    QVERIFY(!client.receive().isEmpty());
    QVERIFY(client.closedWithin(10000)); // --idle-timeout 1500
}

// Connections are served side by side: a slow call does not hold up the others.
void tst_CallFramework::manyConnectionsAtOnce()
{
    RawClient slow(m_server.port());
    slow.send(Test::frame(request("SepetSecimGuncelle", "[-1,1500]")));
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 24; ++i) {
        clients.push_back(std::make_unique<RawClient>(m_server.port()));
        clients.back()->send(
            Test::frame(request("EchoString", "[\"" + QByteArray::number(i) + "\"]")));
    }
    for (int i = 0; i < 24; ++i)
        QCOMPARE(clients[std::size_t(i)]->receive(),
                 "{\"result\":[\"" + QByteArray::number(i) + "\"]}");
    QCOMPARE(slow.receive(), QByteArray(R"({"result":[]})"));
}

void tst_CallFramework::logsOneLinePerCall()
{
    RawClient client(m_server.port());
    client.send(Test::frame(request("EchoString", "[\"günlük\"]")));
    client.receive();
    client.send(Test::frame(request("KargolarVer", "[\"x\"]")));
    client.receive();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.errors().contains(u"TServerMethods1.KargolarVer"), 20000);
    const QStringList lines = m_server.errors().split(u'\n');
    const auto echo = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains(u" TServerMethods1.EchoString ") && l.endsWith(u" ms");
    });
    QVERIFY(echo != lines.end());
    QVERIFY(echo->contains(u"127.0.0.1:"));
    QVERIFY(m_server.errors().contains(
        u"TServerMethods1.KargolarVer: \"gn\" parametresi (0. sıra) tamsayı olmalı"));
}

void tst_CallFramework::stopsCleanlyOnSigterm()
{
#ifdef Q_OS_WIN
    QSKIP("no SIGTERM on Windows");
#else
    Test::TestServer server;
    QVERIFY(server.start({QStringLiteral("--test-methods")}));
    RawClient idle(server.port()); // an open connection does not hold the shutdown up
    QVERIFY(idle.connected());
    QCOMPARE(server.stop(), 0);
    QVERIFY(server.errors().contains(u"mervak-server durdu"));
#endif
}

bool echoes(RawClient &client, const QByteArray &text, int timeoutMs = 10000)
{
    client.send(Test::frame(request("EchoString", "[\"" + text + "\"]")));
    return client.receive(timeoutMs) == "{\"result\":[\"" + text + "\"]}";
}

// Beyond the cap, a connection from the same address is closed at once; the ones admitted
// and other addresses are served, and a closed connection makes room again.
void tst_CallFramework::connectionsPerAddressAreCapped()
{
    Test::TestServer server;
    QVERIFY2(server.start({QStringLiteral("--test-methods"),
                           QStringLiteral("--max-connections-per-address"), QStringLiteral("8")}),
             qPrintable(server.errors()));
    const QHostAddress from(QStringLiteral("127.0.0.2"));
    RawClients clients = connectFrom(from, server.port(), 12);
    QTRY_COMPARE_WITH_TIMEOUT(closedCount(clients), 4, 20000);
    for (const auto &c : clients) {
        if (c->connected())
            QVERIFY(echoes(*c, "kabul"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(server.errors().contains(
                                 u"127.0.0.2 - 0.0 ms HATA: bağlantı reddedildi: bu adresten 8 "
                                 u"bağlantı açık"),
                             10000);
    RawClient local(server.port());
    QVERIFY(echoes(local, "yerel"));

    clients.erase(
        std::find_if(clients.begin(), clients.end(), [](const auto &c) { return c->connected(); }));
    // The check is evaluated more than once by QTRY: once admitted, it is not tried again
    // (each try opens a connection, and the last one's slot may not be free yet).
    bool admitted = false;
    QTRY_VERIFY_WITH_TIMEOUT(admitted
                                 || (admitted =
                                         [&] {
                                             RawClient again(server.port(), from);
                                             return echoes(again, "yer açıldı", 2000);
                                         }()),
                             20000);
}

// Hundreds of idle connections and slow half-sent requests (each of those kept open for
// the server's full time-outs) do not keep a well-behaved client waiting longer than the
// client's normal call time-out; those beyond the cap of one address are closed.
void tst_CallFramework::floodDoesNotStarveAWellBehavedClient()
{
    Test::TestServer server;
    QVERIFY2(server.start({QStringLiteral("--test-methods")}), qPrintable(server.errors()));
    const int cap = Server::ServerConfig().maxConnectionsPerAddress;
    RawClients idle = connectFrom(QHostAddress(QStringLiteral("127.0.0.3")), server.port(), 300);
    RawClients slow = connectFrom(QHostAddress(QStringLiteral("127.0.0.4")), server.port(), 40);
    const QByteArray half = Test::frame(request("EchoString", "[\"yavaş\"]")).left(6);
    for (const auto &c : slow)
        c->send(half);

    const int callTimeoutMs = ServerConnection().callTimeoutMs;
    for (int i = 0; i < 3; ++i) {
        RawClient good(server.port());
        QVERIFY(echoes(good, "sıradaki " + QByteArray::number(i), callTimeoutMs));
    }
    QTRY_COMPARE_WITH_TIMEOUT(closedCount(idle), 300 - cap, 20000);
    QCOMPARE(closedCount(slow), 0);
}

void tst_CallFramework::dispatcherNotImplemented()
{
    Server::HandlerRegistry registry;
    Server::Dispatcher dispatcher(registry);
    const auto outcome = dispatcher.handle(request("PandelorVer", "[]"));
    QCOMPARE(errorOf(outcome.reply),
             QStringLiteral("TServerMethods1.PandelorVer: bu yöntem bu sunucuda uygulanmamış"));
    QVERIFY(!outcome.closeConnection);
}

void tst_CallFramework::dispatcherHandlerFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("RemoteError") << 0 << "Stok bulunamadı";
    QTest::newRow("std exception") << 1 << "TServerMethods1.KurlariAl: kur servisi yok";
    QTest::newRow("missing out parameter") << 2 << "TServerMethods1.KurlariAl: sunucu iç hatası";
    QTest::newRow("anything else") << 3 << "TServerMethods1.KurlariAl: sunucu iç hatası";
}

// Whatever a handler does wrong ends as an error reply, and the call after it is served.
void tst_CallFramework::dispatcherHandlerFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, error);
    Server::HandlerRegistry registry;
    registry.registerHandler(u"KurlariAl", [kind](const Wire::Request &, Wire::ReplyWriter &out) {
        switch (kind) {
        case 0:
            throw RemoteError(QStringLiteral("Stok bulunamadı"));
        case 1:
            throw std::runtime_error("kur servisi yok");
        case 2:
            out.setDouble(u"usd", 1);
            break; // eur and the result never set
        default:
            throw 42;
        }
    });
    Server::Dispatcher dispatcher(registry);
    const auto outcome = dispatcher.handle(request("KurlariAl", "[null,null]"));
    QVERIFY2(errorOf(outcome.reply).startsWith(error), outcome.reply.constData());
    QCOMPARE(outcome.error, errorOf(outcome.reply));
    QCOMPARE(outcome.command, QStringLiteral("TServerMethods1.KurlariAl"));
}

void tst_CallFramework::dispatcherRefusesReplyOverFrameSize()
{
    Server::HandlerRegistry registry;
    registry.registerHandler(u"EchoString", [](const Wire::Request &, Wire::ReplyWriter &out) {
        out.resultString(QString(qsizetype(Wire::MaxFrameSize), u'x'));
    });
    Server::Dispatcher dispatcher(registry);
    const auto outcome = dispatcher.handle(request("EchoString", "[\"x\"]"));
    QCOMPARE(errorOf(outcome.reply),
             QStringLiteral("TServerMethods1.EchoString: yanıt 67108864 baytlık çerçeve sınırını "
                            "aşıyor"));
}

namespace {

// Sessions in memory standing in for the database several servers share.
class MemorySessions final : public Server::SharedSessions
{
public:
    void insert(const QString &token, const Session &session) override
    {
        check();
        m_rows.insert(token, session);
    }
    std::optional<Session> find(const QString &token) override
    {
        check();
        const auto it = m_rows.constFind(token);
        return it == m_rows.constEnd() ? std::nullopt : std::optional<Session>(*it);
    }
    void touch(const QString &token, qint64 nowMs) override
    {
        check();
        ++touches;
        if (m_rows.contains(token))
            m_rows[token].lastUsedMs = nowMs;
    }
    void remove(const QString &token) override
    {
        check();
        m_rows.remove(token);
    }
    void removeUnusedSince(qint64 ms) override
    {
        check();
        m_rows.removeIf([ms](const auto &it) { return it.value().lastUsedMs < ms; });
    }

    void age(const QString &token, qint64 ms) { m_rows[token].lastUsedMs -= ms; }
    int size() const { return int(m_rows.size()); }
    bool failing = false;
    int touches = 0;

private:
    void check() const
    {
        if (failing)
            throw std::runtime_error("veritabanına ulaşılamıyor");
    }
    QHash<QString, Session> m_rows;
};

// Every call needs a session; the sign-in takes anyone as user 7; ReverseString signs out.
class SessionsOnly final : public Server::AccessControl
{
public:
    bool isPublic(const MethodInfo &) const override { return false; }
    int signIn(const Wire::SignIn &, const QString &) override { return 7; }
    bool endsSession(const MethodInfo &method) const override
    {
        return method.name == u"ReverseString";
    }
    bool stillAllowed(const Wire::Caller &) override { return true; }
    void noteRefusedSignIn(const QString &) override {}
};

} // namespace

// Two servers on one database: a session opened on one is served by the other, its idle
// time and the sign-out count on both, and a database that cannot be asked is an error
// rather than an ended session.
void tst_CallFramework::dispatchersShareSessions()
{
    constexpr int idleMs = 60 * 1000;
    auto shared = std::make_shared<MemorySessions>();
    Server::HandlerRegistry registries[2];
    for (Server::HandlerRegistry &registry : registries) {
        registry.setAccessControl(std::make_shared<SessionsOnly>());
        registry.setSharedSessions(shared);
        for (const char16_t *name : {u"EchoString", u"ReverseString"}) {
            registry.registerHandler(name, [](const Wire::Request &in, Wire::ReplyWriter &out) {
                out.resultString(
                    QStringLiteral("%1@%2").arg(in.caller.userId).arg(in.caller.computerId));
            });
        }
    }
    Server::Dispatcher first(registries[0], idleMs);
    Server::Dispatcher second(registries[1], idleMs);

    const QString token = Wire::readSignInReply(
        first
            .handle(Wire::signInRequest(
                {QStringLiteral("PC-1"), QStringLiteral("BAYI1"), QStringLiteral("x")}))
            .reply);
    QCOMPARE(shared->size(), 1);
    const QByteArray echo = Wire::withSessionToken(request("EchoString", "[\"a\"]"), token);
    auto result = [](const Server::Dispatcher::Outcome &outcome) {
        return QJsonDocument::fromJson(outcome.reply)
            .object()
            .value(u"result")
            .toArray()
            .at(0)
            .toString();
    };
    QCOMPARE(result(second.handle(echo)), QStringLiteral("7@PC-1"));
    // A call soon after the last one does not write the time of use.
    QCOMPARE(shared->touches, 0);
    shared->age(token, idleMs / 2);
    QCOMPARE(result(first.handle(echo)), QStringLiteral("7@PC-1"));
    QCOMPARE(shared->touches, 1);

    // Unreachable database: an error of its own, and the session is still there after.
    shared->failing = true;
    const auto failed = second.handle(echo);
    QVERIFY2(errorOf(failed.reply).contains(QStringLiteral("oturum denetlenemedi")),
             failed.reply.constData());
    shared->failing = false;
    QCOMPARE(result(second.handle(echo)), QStringLiteral("7@PC-1"));

    // Signed out on one server: refused on the other.
    QVERIFY(
        errorOf(
            second.handle(Wire::withSessionToken(request("ReverseString", "[\"a\"]"), token)).reply)
            .isEmpty());
    QCOMPARE(shared->size(), 0);
    QCOMPARE(errorOf(first.handle(echo).reply),
             Server::Dispatcher::noSessionText(*ServerMethods::find(u"EchoString")));

    // Idle for longer than the idle time: refused and forgotten.
    const QString idle = Wire::readSignInReply(
        second
            .handle(Wire::signInRequest(
                {QStringLiteral("PC-2"), QStringLiteral("BAYI2"), QStringLiteral("x")}))
            .reply);
    shared->age(idle, idleMs + 1000);
    QCOMPARE(errorOf(
                 first.handle(Wire::withSessionToken(request("EchoString", "[\"a\"]"), idle)).reply),
             Server::Dispatcher::noSessionText(*ServerMethods::find(u"EchoString")));
    QCOMPARE(shared->size(), 0);
}

void tst_CallFramework::registryRefusesUnknownNames()
{
    Server::HandlerRegistry registry;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, registry.registerHandler(u"StokAraGetir2", {}));
    registry.registerHandler(u"EchoString", [](const Wire::Request &, Wire::ReplyWriter &out) {
        out.resultString(QStringLiteral("bir"));
    });
    registry.registerHandler(u"EchoString", [](const Wire::Request &, Wire::ReplyWriter &out) {
        out.resultString(QStringLiteral("iki"));
    });
    Server::Dispatcher dispatcher(registry);
    QCOMPARE(dispatcher.handle(request("EchoString", "[\"x\"]")).reply,
             QByteArray(R"({"result":["iki"]})"));
}

QTEST_GUILESS_MAIN(tst_CallFramework)
#include "tst_callframework.moc"
