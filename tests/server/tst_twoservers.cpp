// SPDX-License-Identifier: LicenseRef-Mervak
// Two servers on one PostgreSQL database, dealers working through both at once: baskets
// changed from both sides, orders placed on both. Nothing may be lost, doubled or split.
#include "fixture.h"
#include "remote/remoteerror.h"
#include "servercalls.h"
#include "store/sqlstore.h"
#include "support/testdatabase.h"
#include "support/testserver.h"

#include <QMutex>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <map>
#include <thread>
#include <vector>

using namespace Mervak;
using namespace Mervak::Test;

namespace {

QString computerOf(int carino)
{
    return QStringLiteral("PC-%1").arg(carino);
}

std::unique_ptr<DataSet> list(quint16 port, int carino, const char *method, auto... args)
{
    return table(*callWithToken(port, sessionTokenFor(port, computerOf(carino)), method, carino,
                                args...),
                 0);
}

void addLine(quint16 port, const TSonucBilgisi &s, int carino, int stokno, double quantity)
{
    call(port, "SepetEkle2", s, carino, stokno, "", "", quantity, 20.0, 0.0, 0.0, s.FSirano, 0, 0.0,
         0.0, 0.0);
}

bool placeOrder(quint16 port, const TSonucBilgisi &s, int carino)
{
    return call(port, "SiparisKaydet", s, carino, 2, 1, "", s.FSirano, 11)->boolean(0);
}

// The orders of a customer as stored, each as its lines.
std::vector<std::map<int, double>> storedOrders(quint16 port, int carino, bool *distinct)
{
    std::vector<std::map<int, double>> orders;
    const auto headers = list(port, carino, "OncekiSiparisler");
    for (int row = 0; row < headers->rowCount(); ++row) {
        const int idno = int(headers->intAt(row, column(*headers, "IDNO")));
        std::map<int, double> lines;
        if (!quantities(*list(port, carino, "SiparisAyrintisi2", idno), &lines))
            *distinct = false;
        orders.push_back(lines);
    }
    return orders;
}

// Failures seen by the worker threads (QTest's checks belong to the test's own thread).
struct Failures
{
    QMutex mutex;
    QStringList texts;
    void add(const QString &text)
    {
        QMutexLocker lock(&mutex);
        texts << text;
    }
};

constexpr int SharedRounds = 6;
const std::array<int, 3> kSharedItems{5, 6, 7};
constexpr int StepRounds = 2; // 6 dealers x 2 rounds x 3 items: items 11..46

} // namespace

class TestTwoServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bothMigrateAnEmptyDatabaseAtOnce();
    void concurrentBasketsAndOrdersStayExact();
    void sessionServedByEitherServer();
    // A database on another machine is reached over TLS when its address asks for it
    // (sslmode, passed on to PostgreSQL's client library); the cluster of the tests has it.
    void databaseReachedOverTls_data();
    void databaseReachedOverTls();
    // Last: a server thread whose connection was cut fails its next call once, and the
    // test cannot reach every thread to have it opened again.
    void lostConnectionsAreOpenedAgain();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_db;
    std::array<TestServer, 2> m_servers;
    std::array<quint16, 2> m_ports{};
};

void TestTwoServers::initTestCase()
{
    if (!testingOnPostgres())
        QSKIP("two servers share one database on PostgreSQL only");
    QVERIFY(m_dir.isValid());
    m_db = testDatabase(m_dir.filePath(QStringLiteral("shared.db")));
    Fixture::build(m_db);
    for (int k = 0; k < 2; ++k) {
        m_servers[k].setDatabase(m_db);
        QVERIFY2(m_servers[k].start(), qPrintable(m_servers[k].errors()));
        m_ports[k] = m_servers[k].port();
    }
    QVERIFY(m_ports[0] != m_ports[1]);
}

// Two servers started at once on a new database: one creates the schema, the other waits
// and finds it done; each version is applied once.
void TestTwoServers::bothMigrateAnEmptyDatabaseAtOnce()
{
    const QString empty = newPostgresDatabase();
    std::array<int, 2> exitCodes{-2, -2};
    std::array<QString, 2> outputs;
    std::vector<std::thread> starts;
    for (int k = 0; k < 2; ++k) {
        starts.emplace_back([&, k] {
            exitCodes[k] = TestServer::run({QStringLiteral("--db"), empty,
                                            QStringLiteral("user-list")},
                                           &outputs[k]);
        });
    }
    for (std::thread &t : starts)
        t.join();
    for (int k = 0; k < 2; ++k)
        QVERIFY2(exitCodes[k] == 0, qPrintable(outputs[k]));
    Server::SqlStore store(empty);
    QSqlQuery q(store.db());
    QVERIFY(q.exec(QStringLiteral("SELECT version FROM schema_version ORDER BY version")));
    QList<int> versions;
    while (q.next())
        versions << q.value(0).toInt();
    QList<int> expected;
    for (int v = 1; v <= Server::SqlStore::schemaVersion(); ++v)
        expected << v;
    QCOMPARE(versions, expected);
}

/*
    Shared baskets: dealers 2003..2006 each run a thread on either server that adds the same
    three items again and again and orders what the basket holds, so the two servers add to
    and order one basket at the same moments. Every quantity added is then either in exactly
    one stored order or still in the basket, each item on one line.
    Stepped baskets: dealers 2008..2013 each add three new items a round on one server,
    change the first one's quantity and untick the third on the other, and order there:
    every order holds exactly the first two items (2 and 1), the unticked ones stay.
    Across both: the orders received of every item rose by what was ordered of it.
*/
void TestTwoServers::concurrentBasketsAndOrdersStayExact()
{
    const QList<int> shared{2003, 2004, 2005, 2006};
    const QList<int> stepped{2008, 2009, 2010, 2011, 2012, 2013};
    std::map<int, std::array<TSonucBilgisi, 2>> sessions;
    for (const int carino : shared + stepped) {
        for (int k = 0; k < 2; ++k)
            sessions[carino][k] = session(m_ports[k], computerOf(carino));
    }
    auto steppedItems = [&stepped](int carino, int round) {
        const int base = 11 + int(stepped.indexOf(carino)) * StepRounds * 3 + round * 3;
        return std::array<int, 3>{base, base + 1, base + 2};
    };

    std::map<int, double> receivedBefore;
    {
        Server::SqlStore store(m_db);
        for (int stokno = 1; stokno <= 60; ++stokno)
            receivedBefore[stokno] = store.stockRecord(stokno, 0).FAlinanSiparis;
    }

    Failures failures;
    // Per shared dealer and thread: how many adds of each item got their reply, and how
    // many orders were confirmed.
    std::map<int, std::array<std::map<int, int>, 2>> added;
    std::map<int, std::array<int, 2>> ordered;
    for (const int carino : shared) {
        ordered[carino] = {0, 0};
        added[carino] = {};
    }

    std::vector<std::thread> threads;
    for (const int carino : shared) {
        for (int k = 0; k < 2; ++k) {
            threads.emplace_back([&, carino, k] {
                const quint16 port = m_ports[k];
                const TSonucBilgisi &s = sessions.at(carino)[k];
                std::map<int, int> &mine = added.at(carino)[k];
                try {
                    for (int round = 0; round < SharedRounds; ++round) {
                        for (const int stokno : kSharedItems) {
                            addLine(port, s, carino, stokno, 1.0);
                            ++mine[stokno];
                        }
                        if (placeOrder(port, s, carino))
                            ++ordered.at(carino)[k];
                    }
                } catch (const std::exception &e) {
                    failures.add(QStringLiteral("dealer %1 on server %2: %3")
                                     .arg(carino)
                                     .arg(k + 1)
                                     .arg(QString::fromUtf8(e.what())));
                }
            });
        }
    }
    for (const int carino : stepped) {
        threads.emplace_back([&, carino] {
            try {
                for (int round = 0; round < StepRounds; ++round) {
                    const int p = round % 2;
                    const int q = 1 - p;
                    const auto items = steppedItems(carino, round);
                    for (const int stokno : items)
                        addLine(m_ports[p], sessions.at(carino)[p], carino, stokno, 1.0);
                    const auto basket = list(m_ports[q], carino, "SepetVer2");
                    std::map<int, int> lineOf;
                    for (int row = 0; row < basket->rowCount(); ++row)
                        lineOf[int(basket->intAt(row, column(*basket, "STOKNO")))] = int(
                            basket->intAt(row, column(*basket, "SIRANO")));
                    const TSonucBilgisi &sq = sessions.at(carino)[q];
                    call(m_ports[q], "SepetGuncelle2", sq, carino, items[0], "", "", 2.0, 20.0, 0.0,
                         0.0, sq.FSirano, lineOf[items[0]], 0.0, 0.0, 0.0);
                    callWithToken(m_ports[p], sessionTokenFor(m_ports[p], computerOf(carino)),
                                  "SepetSecimGuncelle", lineOf[items[2]], 0);
                    if (!placeOrder(m_ports[q], sq, carino))
                        failures.add(QStringLiteral("dealer %1: an order was refused").arg(carino));
                }
            } catch (const std::exception &e) {
                failures.add(
                    QStringLiteral("dealer %1: %2").arg(carino).arg(QString::fromUtf8(e.what())));
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QVERIFY2(failures.texts.isEmpty(), qPrintable(failures.texts.join(u'\n')));

    std::map<int, double> orderedOf; // item -> quantity in all new orders
    for (const int carino : shared) {
        bool distinct = true;
        const auto orders = storedOrders(m_ports[carino % 2], carino, &distinct);
        QVERIFY2(distinct, "an order holds an item on two lines");
        QCOMPARE(int(orders.size()), ordered[carino][0] + ordered[carino][1]);
        std::map<int, double> basket;
        QVERIFY2(quantities(*list(m_ports[0], carino, "SepetVer2"), &basket),
                 "a basket holds an item on two lines");
        for (const int stokno : kSharedItems) {
            double total = basket.count(stokno) ? basket.at(stokno) : 0.0;
            for (const auto &order : orders) {
                if (order.count(stokno))
                    total += order.at(stokno);
            }
            QCOMPARE(total, double(added[carino][0][stokno] + added[carino][1][stokno]));
        }
        for (const auto &order : orders) {
            QVERIFY(!order.empty());
            for (const auto &[stokno, quantity] : order)
                orderedOf[stokno] += quantity;
        }
    }
    for (const int carino : stepped) {
        bool distinct = true;
        const auto orders = storedOrders(m_ports[1], carino, &distinct);
        QVERIFY(distinct);
        QCOMPARE(int(orders.size()), StepRounds);
        std::map<int, double> basket;
        QVERIFY(quantities(*list(m_ports[0], carino, "SepetVer2"), &basket));
        std::map<int, double> expectedBasket;
        QList<std::map<int, double>> expectedOrders;
        for (int round = 0; round < StepRounds; ++round) {
            const auto items = steppedItems(carino, round);
            // Newest first, as the list shows them.
            expectedOrders.prepend(std::map<int, double>{{items[0], 2.0}, {items[1], 1.0}});
            expectedBasket[items[2]] = 1.0;
        }
        QCOMPARE(basket, expectedBasket);
        for (int n = 0; n < StepRounds; ++n)
            QCOMPARE(orders.at(n), expectedOrders.at(n));
        for (const auto &order : orders) {
            for (const auto &[stokno, quantity] : order)
                orderedOf[stokno] += quantity;
        }
    }

    Server::SqlStore store(m_db);
    for (int stokno = 1; stokno <= 60; ++stokno) {
        const double expected = receivedBefore[stokno]
                                + (orderedOf.count(stokno) ? orderedOf.at(stokno) : 0.0);
        QCOMPARE(store.stockRecord(stokno, 0).FAlinanSiparis, expected);
    }
}

// The database ends every connection of the servers (as a restart of it would): a call may
// fail once on a connection found broken, with the general "try again" message, and the
// calls after it are served on a new connection.
void TestTwoServers::lostConnectionsAreOpenedAgain()
{
    const int carino = 2014;
    for (int k = 0; k < 2; ++k)
        session(m_ports[k], computerOf(carino));
    {
        Server::SqlStore store(m_db);
        QSqlQuery q(store.db());
        QVERIFY(q.exec(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
    }
    for (int k = 0; k < 2; ++k) {
        int served = 0;
        QStringList errors;
        for (int attempt = 0; attempt < 60 && served < 10; ++attempt) {
            try {
                list(m_ports[k], carino, "SepetVer2");
                ++served;
            } catch (const std::exception &e) {
                served = 0;
                errors << QString::fromUtf8(e.what());
            }
        }
        QVERIFY2(served == 10, qPrintable(errors.join(u'\n')));
        for (const QString &error : std::as_const(errors))
            QVERIFY2(error.contains(QStringLiteral("lütfen tekrar deneyiniz")), qPrintable(error));
    }
}

// A balancer sends each call of a dealer to either server: the session opened on one is
// honoured by the other, and a sign-out on one ends it on both.
void TestTwoServers::sessionServedByEitherServer()
{
    const int carino = 2015;
    const QString token = signIn(m_ports[0], computerOf(carino), QStringLiteral("B2015"),
                                 QStringLiteral("S2015"));
    const TSonucBilgisi me = session(m_ports[1], computerOf(carino));
    QVERIFY(callWithToken(m_ports[1], token, "SepetVer2", carino));
    QVERIFY(callWithToken(m_ports[0], token, "SepetVer2", carino));
    callWithToken(m_ports[1], token, "CikisGonder", me);
    for (const quint16 port : m_ports) {
        try {
            callWithToken(port, token, "SepetVer2", carino);
            QFAIL("the token still works after the sign-out on the other server");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(u"oturum açılmamış"), qPrintable(e.message()));
        }
    }
}

void TestTwoServers::databaseReachedOverTls_data()
{
    QTest::addColumn<QString>("sslmode");
    QTest::addColumn<bool>("tls");
    QTest::newRow("required") << QStringLiteral("require") << true;
    QTest::newRow("refused") << QStringLiteral("disable") << false;
}

void TestTwoServers::databaseReachedOverTls()
{
    QFETCH(const QString, sslmode);
    QFETCH(const bool, tls);
    Server::SqlStore store(m_db + QStringLiteral("?sslmode=") + sslmode);
    QSqlQuery q(store.db());
    QVERIFY(q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toBool(), tls);
    // The store works over it: the catalogue is read.
    QVERIFY(store.hasCatalogue());
}

void TestTwoServers::cleanupTestCase()
{
    for (TestServer &server : m_servers)
        server.stop();
}

QTEST_GUILESS_MAIN(TestTwoServers)
#include "tst_twoservers.moc"
