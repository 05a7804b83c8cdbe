// SPDX-License-Identifier: LicenseRef-Mervak
// The server under faults, against the real executable: killed in the middle of a burst of
// orders and basket changes, and a database file it can no longer write.
#include "fixture.h"
#include "servercalls.h"
#include "support/testdatabase.h"
#include "support/testserver.h"

#include <QMutex>
#include <QSet>
#include <QTest>

#include <atomic>
#include <map>
#include <thread>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>
#endif

using namespace Mervak;
using namespace Mervak::Test;

namespace {

// A call as the dealer of the customer himself (computer "PC-<carino>"), freshly signed in.
template<typename... Args>
std::unique_ptr<Wire::ReplyReader> callAsDealer(quint16 port, int carino, const char *method,
                                                const Args &...args)
{
    const QString computer = QStringLiteral("PC-%1").arg(carino);
    session(port, computer);
    return callWithToken(port, sessionTokenFor(port, computer), method, args...);
}

std::unique_ptr<DataSet> list(quint16 port, const char *method, int carino)
{
    return table(*callAsDealer(port, carino, method, carino), 0);
}

void addLine(quint16 port, const TSonucBilgisi &s, int carino, int stokno, double quantity)
{
    call(port, "SepetEkle2", s, carino, stokno, "", "", quantity, 20.0, 0.0, 0.0, s.FSirano, 0, 0.0,
         0.0, 0.0);
}

// What one dealer's client knows of its own calls when the server dies: every call that got
// a successful reply, and the one call in flight, whose outcome it cannot know.
enum class Outcome { NotSent, Done, Unknown };

struct Round
{
    QList<int> items;                  // added in this order, quantity 1
    QSet<int> added;                   // adds that got their reply
    int addInFlight = -1;              // the add that got none
    Outcome change = Outcome::NotSent; // the first item's quantity to 2
    Outcome order = Outcome::NotSent;
};

constexpr int kItemsPerRound = 3;
constexpr int kFirstItem = 5;  // items 5..60 of the fixture, each used once by a dealer
constexpr int kMaxRounds = 18; // 18 x 3 items fit in 5..60

// The server dies by SIGKILL the moment this many orders have been confirmed: the other
// dealers are in the middle of their calls then.
struct Killer
{
    qint64 processId = 0;
    int afterOrders = 0;
    std::atomic<int> orders{0};

    void orderConfirmed()
    {
#ifdef Q_OS_UNIX
        if (++orders == afterOrders)
            ::kill(pid_t(processId), SIGKILL);
#endif
    }
};

// Adds three lines, changes the first one's quantity and orders the basket, round after
// round, until a call fails (the server is gone).
void placeOrders(quint16 port, int carino, std::vector<Round> *rounds, Killer *killer)
{
    TSonucBilgisi s;
    try {
        s = session(port, QStringLiteral("PC-%1").arg(carino));
    } catch (const std::exception &) {
        return;
    }
    for (int r = 0; r < kMaxRounds; ++r) {
        Round &round = rounds->emplace_back();
        for (int k = 0; k < kItemsPerRound; ++k)
            round.items << kFirstItem + r * kItemsPerRound + k;
        for (const int stokno : std::as_const(round.items)) {
            round.addInFlight = stokno;
            try {
                addLine(port, s, carino, stokno, 1.0);
            } catch (const std::exception &) {
                return;
            }
            round.added.insert(stokno);
            round.addInFlight = -1;
        }
        try {
            const auto basket = list(port, "SepetVer2", carino);
            int line = -1;
            for (int row = 0; row < basket->rowCount(); ++row) {
                if (basket->intAt(row, column(*basket, "STOKNO")) == round.items.first())
                    line = int(basket->intAt(row, column(*basket, "SIRANO")));
            }
            round.change = Outcome::Unknown;
            call(port, "SepetGuncelle2", s, carino, round.items.first(), "", "", 2.0, 20.0, 0.0,
                 0.0, s.FSirano, line, 0.0, 0.0, 0.0);
            round.change = Outcome::Done;
            round.order = Outcome::Unknown;
            if (!call(port, "SiparisKaydet", s, carino, 2, 1, "", s.FSirano, 11)->boolean(0))
                return;
            round.order = Outcome::Done;
            killer->orderConfirmed();
        } catch (const std::exception &) {
            return;
        }
    }
}

} // namespace

class TestServerFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedServerKeepsOrdersWholeAndBasketsExact();
    void unwritableDatabaseRefusesWritesAndServesReads();
};

// SIGKILL while six dealers add, change and order at once. After a restart on the same file
// every order is whole or absent, and every basket line the client was told about is there
// exactly once; a line whose call got no reply is there once or not at all.
void TestServerFaults::killedServerKeepsOrdersWholeAndBasketsExact()
{
#ifndef Q_OS_UNIX
    QSKIP("SIGKILL is a POSIX signal");
#else
    QTemporaryDir dir;
    const QString db = testDatabase(dir.filePath(QStringLiteral("faults.db")));
    Fixture::build(db);
    const QList<int> dealers{2008, 2009, 2010, 2011, 2012, 2013};
    std::map<int, int> ordersBefore;
    Killer killer;
    std::map<int, std::vector<Round>> rounds;
    {
        TestServer server;
        server.setDatabase(db);
        QVERIFY2(server.start(), qPrintable(server.errors()));
        for (const int carino : dealers) {
            ordersBefore[carino] = list(server.port(), "OncekiSiparisler", carino)->rowCount();
            QCOMPARE(list(server.port(), "SepetVer2", carino)->rowCount(), 0);
        }
        killer.processId = server.processId();
        killer.afterOrders = 2 * int(dealers.size());
        std::vector<std::thread> threads;
        for (const int carino : dealers) {
            std::vector<Round> *own = &rounds[carino];
            threads.emplace_back(placeOrders, server.port(), carino, own, &killer);
        }
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(killer.orders >= killer.afterOrders, "the server was not killed");
        server.stop();
    }

    TestServer restarted;
    restarted.setDatabase(db);
    QVERIFY2(restarted.start(), qPrintable(restarted.errors()));
    const quint16 port = restarted.port();
    int unsureOrders = 0;
    for (const int carino : dealers) {
        const QByteArray who = "dealer " + QByteArray::number(carino);
        // The orders stored since the start, by their items.
        const auto stored = list(port, "OncekiSiparisler", carino);
        std::vector<std::map<int, double>> orderLines;
        for (int row = 0; row < stored->rowCount(); ++row) {
            const int idno = int(stored->intAt(row, column(*stored, "IDNO")));
            const auto lines = table(*callAsDealer(port, carino, "SiparisAyrintisi2", carino, idno),
                                     0);
            std::map<int, double> items;
            QVERIFY2(quantities(*lines, &items), who + ": an order with an item twice");
            orderLines.push_back(items);
        }
        std::map<int, double> basket;
        QVERIFY2(quantities(*list(port, "SepetVer2", carino), &basket),
                 who + ": a basket line doubled");

        int matched = 0;
        for (const Round &round : rounds[carino]) {
            // The lines of this round as they were when ordered.
            std::map<int, double> expected;
            for (const int stokno : round.items)
                expected[stokno] = stokno == round.items.first() ? 2.0 : 1.0;
            const bool ordered = std::find(orderLines.begin(), orderLines.end(), expected)
                                 != orderLines.end();
            if (round.order == Outcome::Done)
                QVERIFY2(ordered, who + ": a confirmed order is missing or not whole");
            if (round.order == Outcome::Unknown && ordered)
                ++unsureOrders;
            matched += ordered ? 1 : 0;
            for (const int stokno : round.items) {
                const QByteArray item = who + ", item " + QByteArray::number(stokno);
                const bool inBasket = basket.count(stokno) > 0;
                if (ordered) {
                    QVERIFY2(!inBasket, item + ": ordered and still in the basket");
                    continue;
                }
                if (round.added.contains(stokno))
                    QVERIFY2(inBasket, item + ": a confirmed basket line is lost");
                else if (stokno != round.addInFlight)
                    QVERIFY2(!inBasket, item + ": a line that was never sent");
                if (!inBasket)
                    continue;
                const double quantity = basket[stokno];
                if (stokno == round.items.first() && round.change == Outcome::Done)
                    QCOMPARE(quantity, 2.0);
                else if (stokno == round.items.first() && round.change == Outcome::Unknown)
                    QVERIFY2(quantity == 1.0 || quantity == 2.0, item.constData());
                else
                    QCOMPARE(quantity, 1.0);
            }
        }
        // No order of lines that never belonged together.
        QCOMPARE(int(orderLines.size()) - ordersBefore[carino], matched);
    }
    qInfo("%d orders confirmed before the kill, %d more stored without a reply", int(killer.orders),
          unsureOrders);
#endif
}

// Once the file cannot grow any more (here the server's file size limit drops to zero, which
// holds for root too), every change answers a clear error while reads go on.
void TestServerFaults::unwritableDatabaseRefusesWritesAndServesReads()
{
#ifndef Q_OS_LINUX
    QSKIP("needs prlimit");
#else
    if (testingOnPostgres())
        QSKIP("a file size limit on the server process does not reach a PostgreSQL database");
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("readonly.db"));
    Fixture::build(db);
    TestServer server;
    server.setDatabase(db);
    QVERIFY2(server.start(), qPrintable(server.errors()));
    const quint16 port = server.port();
    const TSonucBilgisi s = session(port, QStringLiteral("PC-2003"));
    addLine(port, s, 2003, 5, 1.0);

    const rlimit none{0, RLIM_INFINITY};
    QCOMPARE(::prlimit(pid_t(server.processId()), RLIMIT_FSIZE, &none, nullptr), 0);

    const QString expected = QStringLiteral("Veritabanına yazılamıyor");
    for (int attempt = 0; attempt < 2; ++attempt) { // and again: the server is still there
        QString error;
        try {
            addLine(port, s, 2003, 6, 1.0);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(
            callError(port, "SiparisKaydet", s, 2003, 2, 1, "", s.FSirano, 11).contains(expected));
        QVERIFY(callError(port, "SepetHepsiniSil", s).contains(expected));
    }

    // Reads: the basket as it was, the catalogue, the orders, the session.
    const auto basket = list(port, "SepetVer2", 2003);
    QCOMPARE(basket->rowCount(), 1);
    QCOMPARE(basket->intAt(0, column(*basket, "STOKNO")), 5);
    QVERIFY(list(port, "OncekiSiparisler", 2003) != nullptr);
    QCOMPARE(session(port, QStringLiteral("PC-2003")).FCARINO, 2003);
    QCOMPARE(callError(port, "EchoString", "hâlâ burada"), QString());
#endif
}

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
