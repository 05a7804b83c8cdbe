// SPDX-License-Identifier: LicenseRef-Mervak
// The method port under hostile load, against the real executable over loopback TCP: slow
// senders from several addresses while dealers call, requests that trickle in past their
// deadline, requests too large to be read, unfinished large requests beyond the memory budget,
// and the process running out of descriptors.
#include "fixture.h"
#include "servercalls.h"
#include "support/rawclient.h"
#include "support/testserver.h"

#include "framework/dispatcher.h"
#include "remote/remoteerror.h"
#include "remote/sessionrecords.h"
#include "remote/wirecodec.h"
#include "remote/wireframe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <limits>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Mervak;
using namespace Mervak::Test;

namespace {

QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

QByteArray framed(const QByteArray &payload)
{
    return header(quint32(payload.size())) + payload;
}

QByteArray echoRequest(const QByteArray &text)
{
    return R"({"method":"TServerMethods1.EchoString","params":[")" + text + "\"]}";
}

QString errorOf(const QByteArray &reply)
{
    return QJsonDocument::fromJson(reply).object().value(u"error").toString();
}

QHostAddress loopback(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

// A line of /proc/PID/status in KiB ("VmRSS"), or -1.
qint64 statusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return number.match(QString::fromLatin1(line)).captured(1).toLongLong();
    }
    return -1;
}

// The processor time the process has used so far, in milliseconds; -1 without /proc.
qint64 cpuMs(qint64 pid)
{
#ifdef Q_OS_UNIX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // After the command in parentheses: state is the first field, utime the 12th, stime the 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

// The session record with every text at its longest: 250 characters of three bytes each,
// the most a character takes unescaped.
TSonucBilgisi fullSessionRecord()
{
    TSonucBilgisi record;
    for (const auto &field : TSonucBilgisi::fields()) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<Value, QString>)
                    record.*member = QString(250, u'€');
                else if constexpr (std::is_same_v<Value, int>)
                    record.*member = std::numeric_limits<int>::min();
                else if constexpr (std::is_same_v<Value, bool>)
                    record.*member = true;
            },
            field.member);
    }
    return record;
}

// How many characters the business takes in a text parameter (store: MaxShortText and
// MaxLongText, twice the short one for the reason a basket line is deleted).
int longestText(const MethodInfo &method, const ParamInfo &param)
{
    if ((method.name == u"MailGonserCariNormal" && param.name == u"konu")
        || (method.name == u"SiparisKaydet" && param.name == u"_aciklama"))
        return 20000;
    if (method.name == u"SepetSatirSil" && param.name == u"aciklamam")
        return 500;
    return 250;
}

} // namespace

class tst_MethodLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void largestRealRequestsFit();
    void dealersAreServedAmongSlowSenders();
    void requestDeadline_data();
    void requestDeadline();
    void oversizedFrameIsNotRead();
    void memoryBudget_data();
    void memoryBudget();
    void descriptorsRunOut_data();
    void descriptorsRunOut();
    void badOptionValues_data();
    void badOptionValues();

private:
    QTemporaryDir m_dir;
    QString m_business; // the fixture's database, copied for each server that needs it
};

void tst_MethodLimits::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_business = m_dir.filePath(QStringLiteral("business.db"));
    Fixture::build(m_business);
}

// The client's own writer, every parameter at the largest the business takes: each method's
// request, and the sign-in, stays within the method's limit and the frame limit.
void tst_MethodLimits::largestRealRequestsFit()
{
    const TSonucBilgisi record = fullSessionRecord();
    const QString token(64, u'f');
    for (const MethodInfo &method : ServerMethods::all()) {
        Wire::RequestWriter writer(method);
        for (const ParamInfo &param : method.params) {
            if (param.isOut()) {
                writer.addNull();
                continue;
            }
            switch (param.kind) {
            case ParamKind::String:
                writer.addString(QString(longestText(method, param), u'€'));
                break;
            case ParamKind::Integer:
                writer.addInteger(std::numeric_limits<int>::min());
                break;
            case ParamKind::Int64:
                writer.addInt64(std::numeric_limits<qint64>::min());
                break;
            case ParamKind::Double:
                writer.addDouble(-std::numeric_limits<double>::max());
                break;
            case ParamKind::Boolean:
                writer.addBoolean(false);
                break;
            case ParamKind::Record:
                writer.addRecord(&record);
                break;
            default:
                writer.addNull();
                break;
            }
        }
        const QByteArray request = Wire::withSessionToken(writer.finish(), token);
        const quint32 limit = Server::Dispatcher::requestLimit(method);
        QVERIFY2(quint64(request.size()) <= limit,
                 qPrintable(
                     QStringLiteral("%1: %2 > %3").arg(method.name).arg(request.size()).arg(limit)));
        QVERIFY(limit <= Wire::MaxRequestSize);
    }
    const QString text(250, u'€');
    QVERIFY(quint64(Wire::signInRequest({text, text, text}).size())
            <= Server::Dispatcher::signInLimit());
}

// Connections from a few addresses, each sending a byte a second, fill every place of the
// server. A dealer from another address still gets each call answered within a second: he
// takes the place of a slow connection of the address that holds the most.
void tst_MethodLimits::dealersAreServedAmongSlowSenders()
{
    TestServer server;
    const QString database = m_dir.filePath(QStringLiteral("slow.db"));
    QVERIFY(QFile::copy(m_business, database));
    server.setDatabase(database);
    QVERIFY2(server.start({QStringLiteral("--max-connections"), QStringLiteral("24"),
                           QStringLiteral("--max-connections-per-address"), QStringLiteral("6")}),
             qPrintable(server.errors()));
    const quint16 port = server.port();

    // Seven from each of four addresses: one of each is refused, the others take all 24.
    const QByteArray request = framed(echoRequest("yavaş"));
    RawClients slow;
    for (int address = 2; address <= 5; ++address) {
        for (int i = 0; i < 7; ++i)
            slow.push_back(std::make_unique<RawClient>(port, loopback(address)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(closedCount(slow), 4, 10000);
    slow.erase(std::remove_if(slow.begin(), slow.end(),
                              [](const auto &c) { return !c->connected(); }),
               slow.end());
    int sent = 0;
    QElapsedTimer sinceByte;
    const auto trickle = [&] {
        if (sent > 0 && sinceByte.elapsed() < 1000)
            return;
        for (const auto &c : slow) {
            if (c->connected())
                c->send(request.mid(sent, 1));
        }
        ++sent;
        sinceByte.start();
    };
    trickle();

    const auto within = [](const char *what, const std::function<void()> &call) {
        QElapsedTimer timer;
        timer.start();
        call();
        return timer.elapsed() < 1000
                   ? QString()
                   : QStringLiteral("%1 took %2 ms").arg(QLatin1String(what)).arg(timer.elapsed());
    };
    QString slowCall;
    QString token;
    slowCall += within("EchoString", [&] {
        QCOMPARE(callWithToken(port, QString(), "EchoString", "bayi")->string(0),
                 QStringLiteral("bayi"));
    });
    trickle();
    slowCall += within("sign-in", [&] {
        token = signIn(port, QStringLiteral("PC-2001"), QStringLiteral("B2001"),
                       QStringLiteral("S2001"));
    });
    QVERIFY(!token.isEmpty());
    trickle();
    slowCall += within("SepetVer2", [&] {
        QVERIFY(table(*callWithToken(port, token, "SepetVer2", 2001), 0)->fieldCount() > 0);
    });
    trickle();
    // The largest text a dealer sends, a mail of 20,000 characters.
    const QString body(20000, u'ş');
    const QString field = QStringLiteral("Deneme");
    slowCall += within("MailGonserCariNormal", [&] {
        callWithToken(port, token, "MailGonserCariNormal", "PC-2001", field, field, field, field,
                      field, field, field, field, field, field, field, "B2001", "", field, field,
                      body);
    });
    QVERIFY2(slowCall.isEmpty(), qPrintable(slowCall));
    trickle();

    // A dealer's connection took a slow one's place whenever the server was full (his own
    // earlier connections, once closed, left places free); those slow ones are closed at
    // once, the others go on: none was silent long enough for the read time-out.
    const QString madeRoom = QStringLiteral("bağlantı kapatıldı: toplam 24 bağlantı açık");
    const int replaced = int(server.errors().count(madeRoom));
    QVERIFY2(replaced >= 1, qPrintable(server.errors()));
    QTRY_COMPARE_WITH_TIMEOUT(closedCount(slow), replaced, 5000);
    QVERIFY(!server.errors().contains(u"Zaman aşımı"));
}

// A request must be whole within its deadline (--request-deadline plus its length at
// --min-request-rate), however steadily it trickles in: the read time-out alone would have
// waited 30 seconds of silence. A long request sent at the minimum rate gets through.
void tst_MethodLimits::requestDeadline_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("times"); // ms from the start
    QTest::addColumn<QList<int>>("ends");  // bytes sent by then
    QTest::addColumn<bool>("overdue");

    const QByteArray echo = framed(echoRequest("damla damla"));
    QList<int> times;
    QList<int> ends;
    for (int i = 0; i < 15; ++i) {
        times << i * 200;
        ends << 5 + i;
    }
    QTest::newRow("a byte every 200 ms") << echo << times << ends << true;
    QTest::newRow("the header a byte every 400 ms")
        << echo << QList<int>{0, 400, 800, 1200, 1600} << QList<int>{1, 2, 3, 4, int(echo.size())}
        << true;
    // 40,000 bytes at 20,000 a second: 1 + 2 seconds; the second half comes after 1.8.
    const QByteArray large = framed(echoRequest(QByteArray(40000 - echoRequest({}).size(), 'x')));
    QTest::newRow("a long request at the minimum rate")
        << large << QList<int>{0, 1800} << QList<int>{20000, int(large.size())} << false;
}

void tst_MethodLimits::requestDeadline()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, ends);
    QFETCH(bool, overdue);

    TestServer server;
    QVERIFY2(server.start({QStringLiteral("--test-methods"), QStringLiteral("--request-deadline"),
                           QStringLiteral("1000"), QStringLiteral("--min-request-rate"),
                           QStringLiteral("20000")}),
             qPrintable(server.errors()));
    RawClient client(server.port());
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    int sent = 0;
    for (qsizetype step = 0; step < times.size() && reply.isEmpty(); ++step) {
        reply = client.receive(int(std::max<qint64>(0, times[step] - clock.elapsed())));
        if (reply.isEmpty() && client.connected()) {
            client.send(bytes.mid(sent, ends[step] - sent));
            sent = ends[step];
        }
    }
    if (reply.isEmpty())
        reply = client.receive(5000);
    const QString error = errorOf(reply);
    if (overdue) {
        QCOMPARE(error, QStringLiteral("Zaman aşımı: istek 1 saniye içinde tamamlanmadı"));
        QVERIFY(client.closedWithin(5000));
    } else {
        // Read whole, then refused for its method's limit: not for its time.
        QVERIFY2(error.contains(u"bu yöntem için en fazla 4096 bayt"), qPrintable(error));
        QVERIFY(client.connected());
    }
}

// Frames announced far beyond the largest request are refused from their header: the server
// neither reserves nor reads their bodies, whatever the clients go on sending.
void tst_MethodLimits::oversizedFrameIsNotRead()
{
#ifndef Q_OS_LINUX
    QSKIP("the server's memory is read from /proc");
#else
    TestServer server;
    QVERIFY2(server.start({QStringLiteral("--test-methods")}), qPrintable(server.errors()));
    {
        RawClient warm(server.port()); // the threads and buffers of a first call
        warm.send(framed(echoRequest("ilk")));
        QVERIFY(!warm.receive().isEmpty());
    }
    const qint64 before = statusKiB(server.processId(), "VmRSS");
    QVERIFY(before > 0);

    // Each announces 64 MiB, has its answer, then sends 4 MiB of the body as fast as the
    // server takes them. (Read before sending on: a server that closes with data unread
    // resets the connection, and a reset may take an unread answer with it.)
    RawClients clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.port()));
        clients.back()->send(header(Wire::MaxFrameSize));
    }
    for (const auto &c : clients) {
        QCOMPARE(errorOf(c->receive()),
                 QStringLiteral("Geçersiz çerçeve: uzunluk 67108864 bayt, en çok 262144 bayt "
                                "olabilir"));
        c->queue(QByteArray(4 * 1024 * 1024, 'x'));
    }
    QDeadlineTimer sending(5000);
    bool pending = true;
    while (pending && !sending.hasExpired()) {
        pending = false;
        for (const auto &c : clients)
            pending = c->pump() || pending;
        QThread::msleep(5);
    }
    for (const auto &c : clients)
        QVERIFY(c->closedWithin(5000));
#if !defined(__SANITIZE_ADDRESS__)
    // (Under AddressSanitizer freed memory is held back on purpose: no figure to go by.)
    const qint64 grown = statusKiB(server.processId(), "VmRSS") - before;
    // Reading the bodies would have taken the 32 MiB sent, at least.
    QVERIFY2(grown < 12 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
#endif
#endif
}

// Unfinished large requests of one address hold its share of the memory budget: one more
// is refused unread after a short wait. Another address's large request gets through while
// only that address's share is full, and is refused once the whole budget is; an ordinary
// call is answered either way.
void tst_MethodLimits::memoryBudget_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("otherAddress"); // the refusal of 127.0.0.3's request, if any

    QTest::newRow("one address's share")
        << QStringList{QStringLiteral("--max-request-memory-per-address"), QStringLiteral("1")}
        << QString();
    QTest::newRow("the whole budget")
        << QStringList{QStringLiteral("--max-request-memory-per-address"), QStringLiteral("1"),
                       QStringLiteral("--max-request-memory"), QStringLiteral("1")}
        << QStringLiteral("Sunucu meşgul: isteklere ayrılan bellek dolu, 200000 baytlık istek "
                          "alınmadı. Lütfen biraz sonra tekrar deneyiniz.");
}

void tst_MethodLimits::memoryBudget()
{
    QFETCH(QStringList, options);
    QFETCH(QString, otherAddress);

    TestServer server;
    QVERIFY2(server.start(QStringList{QStringLiteral("--test-methods")} + options),
             qPrintable(server.errors()));
    // Six announce 200,000 bytes each and send one: five fit in 1 MiB.
    constexpr quint32 Large = 200000;
    RawClients unfinished;
    for (int i = 0; i < 6; ++i) {
        unfinished.push_back(std::make_unique<RawClient>(server.port(), loopback(2)));
        unfinished.back()->send(header(Large) + '{');
    }
    QString refusal;
    QDeadlineTimer deadline(10000);
    int refused = 0;
    while (refused == 0 && !deadline.hasExpired()) {
        for (const auto &c : unfinished) {
            if (const QByteArray reply = c->receive(50); !reply.isEmpty()) {
                refusal = errorOf(reply);
                ++refused;
            }
        }
    }
    QCOMPARE(refusal, QStringLiteral("Sunucu meşgul: bu adresten gelen isteklere ayrılan bellek "
                                     "dolu, 200000 baytlık istek alınmadı. Lütfen biraz sonra "
                                     "tekrar deneyiniz."));
    QTRY_COMPARE_WITH_TIMEOUT(closedCount(unfinished), 1, 5000);

    RawClient other(server.port(), loopback(3));
    other.send(framed(echoRequest(QByteArray(Large - echoRequest({}).size(), 'y'))));
    const QString answer = errorOf(other.receive());
    if (otherAddress.isEmpty())
        QVERIFY2(answer.contains(u"bu yöntem için en fazla 4096 bayt"), qPrintable(answer));
    else
        QCOMPARE(answer, otherAddress);

    RawClient dealer(server.port());
    QElapsedTimer timer;
    timer.start();
    dealer.send(framed(echoRequest("bayi")));
    QCOMPARE(dealer.receive(), QByteArray(R"({"result":["bayi"]})"));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(closedCount(unfinished), 1);
}

// The process out of descriptors, taken by idle connections to the method port or to the web
// port: the method port closes a waiting caller at once instead of leaving him hanging, logs
// it once, does not spin, and answers again within a second after the connections close.
void tst_MethodLimits::descriptorsRunOut_data()
{
    QTest::addColumn<bool>("web");

    QTest::newRow("method port") << false;
#ifdef MERVAK_SERVER_HAS_WEB
    QTest::newRow("web port") << true;
#endif
}

void tst_MethodLimits::descriptorsRunOut()
{
#ifndef Q_OS_LINUX
    QSKIP("the descriptor limit is set by a shell wrapper and the server's load read from /proc");
#else
    QFETCH(bool, web);

    QTemporaryDir dir;
    const QString wrapper = dir.filePath(QStringLiteral("mervak-server-64"));
    {
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nulimit -n 64 || exit 1\nexec '"
                     + QFile::encodeName(TestServer::executable()) + "' \"$@\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    TestServer server;
    server.setProgram(wrapper);
    QVERIFY2(server.start({QStringLiteral("--test-methods")}), qPrintable(server.errors()));
    const quint16 port = web ? server.httpPort() : server.port();
    const QString ranOut = QStringLiteral("bağlantılar kabul edilemiyor");

    // More idle connections than the process has descriptors, from a few addresses.
    RawClients idle;
    for (int i = 0; i < 64; ++i)
        idle.push_back(std::make_unique<RawClient>(port, loopback(2 + i / 16)));
    if (!web)
        QTRY_VERIFY_WITH_TIMEOUT(server.errors().contains(ranOut), 10000);

    // A caller meanwhile is told by a close; the port does not stay paused for good.
    RawClient waiting(server.port());
    waiting.send(framed(echoRequest("bekliyorum")));
    QVERIFY(waiting.closedWithin(5000));
    QTRY_VERIFY_WITH_TIMEOUT(server.errors().contains(ranOut), 5000);
    if (!web) {
        // The web port's own accepting is the web side's matter; the method port's may not
        // busy a core while it waits.
        const qint64 before = cpuMs(server.processId());
        QTest::qWait(1000);
        const qint64 used = cpuMs(server.processId()) - before;
        QVERIFY2(used < 500, qPrintable(QStringLiteral("%1 ms of processor time in 1 s").arg(used)));
    }

    idle.clear();
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    while (!answered && timer.elapsed() < 1000) {
        RawClient dealer(server.port());
        dealer.send(framed(echoRequest("yine")));
        answered = dealer.receive(int(std::max<qint64>(1, 1000 - timer.elapsed())))
                   == R"({"result":["yine"]})";
        if (!answered)
            QThread::msleep(20);
    }
    QVERIFY2(answered, qPrintable(server.errors()));
    QTRY_VERIFY_WITH_TIMEOUT(server.errors().contains(u"bağlantılar yeniden kabul ediliyor"), 5000);
    QCOMPARE(server.errors().count(ranOut), 1);
#endif
}

void tst_MethodLimits::badOptionValues_data()
{
    QTest::addColumn<QString>("option");

    for (const char *option : {"request-deadline", "min-request-rate", "max-request-memory",
                               "max-request-memory-per-address"})
        QTest::newRow(option) << QString::fromLatin1(option);
}

void tst_MethodLimits::badOptionValues()
{
    QFETCH(QString, option);
    QString output;
    QCOMPARE(TestServer::run({QStringLiteral("--") + option, QStringLiteral("0")}, &output), 2);
    QVERIFY2(output.contains(QStringLiteral("Geçersiz --%1 değeri: 0").arg(option)),
             qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_MethodLimits)
#include "tst_methodlimits.moc"
