// SPDX-License-Identifier: LicenseRef-Mervak
// A load generator: N virtual dealers work against a real mervak-server over TCP, one
// connection per call as the client makes them, each doing what a dealer does (search a word
// from the catalogue, open an item's picture, add to the basket, list it, tick a line,
// sometimes send the order, look at the statement and the earlier orders). It prints calls/s
// and p50/p99 per method and the errors; at the end it checks that every order it sent is
// stored whole and that no basket line was lost.
//
//   loadgen [--dealers N] [--seconds S] [--think MS] [--db FILE|postgresql://...] [--items N]
//           [--server PATH] [--threads N]
//
// The database gets one customer, user and computer of its own per virtual dealer (so the
// checks know exactly what each basket and order must hold); without --db it is generated
// into a temporary folder, with --db a missing file (or an empty PostgreSQL database) is
// generated once and kept.
#include "demo/demogenerator.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/servermethods.h"
#include "remote/sessionrecords.h"
#include "remote/wirecodec.h"
#include "store/sqldialect.h"
#include "store/sqlstore.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace Mervak;
using namespace Mervak::Server;

namespace {

constexpr int FirstDealerCarino = 70001;

QString dealerComputer(int n)
{
    return QStringLiteral("YUK-PC-%1").arg(n);
}
QString dealerUser(int n)
{
    return QStringLiteral("YUK%1").arg(n);
}
QString dealerPassword(int n)
{
    return QStringLiteral("Y%1SIFRE").arg(n);
}

enum Action { Search, Picture, AddToBasket, ListBasket, Tick, Order, Statement, EarlierOrders };
const char *const kActionNames[] = {"StokAraGetir",  "ResimVer5",          "SepetEkle2",
                                    "SepetVer2",     "SepetSecimGuncelle", "SiparisKaydet",
                                    "CariEkstreVer", "OncekiSiparisler"};
// A dealer's day: mostly searching and filling the basket, now and then an order.
const int kActionWeights[] = {30, 14, 20, 14, 8, 3, 6, 5};

struct Catalogue
{
    QStringList searches;   // texts typed into the search, from item names
    std::vector<int> items; // active items
    std::vector<int> withPicture;
};

struct Line
{
    double quantity = 0;
    bool selected = true;
    int sirano = 0; // known once the basket was listed
};

struct SentOrder
{
    QString note;
    std::map<int, double> lines; // stokno -> quantity
};

struct Stats
{
    std::vector<double> ms[std::size(kActionNames)];
    int errors[std::size(kActionNames)] = {};
    QStringList errorSamples;
};

// One call on a connection of its own: open, request, reply, close.
std::unique_ptr<Wire::ReplyReader> callOnce(const ServerConnection &settings, const QString &method,
                                            QByteArray request)
{
    const MethodInfo &info = *ServerMethods::find(method);
    const std::unique_ptr<ServerConnection> c = settings.clone();
    c->open();
    const QByteArray reply = c->exchange(info, request);
    c->close();
    return std::make_unique<Wire::ReplyReader>(info, reply);
}

class Dealer
{
public:
    Dealer(int n, const ServerConnection &settings, const Catalogue &catalogue, int thinkMs)
        : m_n(n)
        , m_carino(FirstDealerCarino + n)
        , m_catalogue(catalogue)
        , m_thinkMs(thinkMs)
        , m_random(quint32(n) * 7919u + 17u)
    {
        m_settings = settings.clone();
    }

    // The login: the user for the computer, then the sign-in.
    void signIn()
    {
        const MethodInfo &info = *ServerMethods::find(u"BuyukGetir");
        Wire::RequestWriter w(info);
        w.addString(dealerComputer(m_n));
        const auto reply = callOnce(*m_settings, info.name, w.finish());
        auto record = reply->record(0);
        auto *session = dynamic_cast<TSonucBilgisi *>(record.get());
        if (!session || !session->Varmi())
            throw RemoteError(QStringLiteral("no user for %1").arg(dealerComputer(m_n)));
        m_session = *session;
        const std::unique_ptr<ServerConnection> c = m_settings->clone();
        c->open();
        c->signIn(dealerComputer(m_n), dealerUser(m_n), dealerPassword(m_n));
        c->close();
        m_settings->setSessionToken(c->sessionToken());
    }

    void run(const QDeadlineTimer &until, Stats &stats)
    {
        std::discrete_distribution<int> pick(std::begin(kActionWeights), std::end(kActionWeights));
        std::exponential_distribution<double> think(m_thinkMs > 0 ? 1.0 / m_thinkMs : 1.0);
        while (!until.hasExpired()) {
            const int action = pick(m_random);
            QElapsedTimer clock;
            clock.start();
            try {
                act(Action(action));
                stats.ms[action].push_back(clock.nsecsElapsed() / 1e6);
            } catch (const std::exception &e) {
                ++stats.errors[action];
                if (stats.errorSamples.size() < 5)
                    stats.errorSamples
                        << QStringLiteral("%1: %2").arg(QString::fromLatin1(kActionNames[action]),
                                                        QString::fromUtf8(e.what()));
            }
            if (m_thinkMs > 0)
                std::this_thread::sleep_for(
                    std::chrono::microseconds(qint64(think(m_random) * 1000)));
        }
    }

    int carino() const { return m_carino; }
    const std::map<int, Line> &basket() const { return m_basket; }
    const std::vector<SentOrder> &orders() const { return m_orders; }
    int mismatches() const { return m_mismatches; }

private:
    int randomOf(const std::vector<int> &list)
    {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(m_random)];
    }

    std::unique_ptr<Wire::ReplyReader> call(Action action, Wire::RequestWriter &w)
    {
        return callOnce(*m_settings, QString::fromLatin1(kActionNames[action]), w.finish());
    }

    static const MethodInfo &method(Action action)
    {
        return *ServerMethods::find(QString::fromLatin1(kActionNames[action]));
    }

    void act(Action action)
    {
        Wire::RequestWriter w(method(action));
        switch (action) {
        case Search: {
            const QString word = m_catalogue.searches.at(
                std::uniform_int_distribution<qsizetype>(0, m_catalogue.searches.size()
                                                                - 1)(m_random));
            w.addString(word);
            w.addRecord(&m_session);
            DataSet rows;
            call(action, w)->table(0, rows);
            break;
        }
        case Picture:
            w.addInteger(randomOf(m_catalogue.withPicture));
            w.addNull();
            call(action, w);
            break;
        case AddToBasket: {
            const int stokno = randomOf(m_catalogue.items);
            const double quantity = std::uniform_int_distribution<int>(1, 5)(m_random);
            w.addRecord(&m_session);
            w.addInteger(m_carino);
            w.addInteger(stokno);
            w.addString(QString());
            w.addString(QString());
            w.addDouble(quantity);
            for (int i = 0; i < 3; ++i) // kdv, fiyat, ind1: the distributor's
                w.addDouble(0);
            w.addInteger(m_session.FSirano);
            w.addInteger(0);
            for (int i = 0; i < 3; ++i)
                w.addDouble(0);
            call(action, w);
            m_basket[stokno].quantity += quantity;
            break;
        }
        case ListBasket: {
            w.addInteger(m_carino);
            DataSet rows;
            call(action, w)->table(0, rows);
            compareBasket(rows);
            break;
        }
        case Tick: {
            std::vector<int> known;
            for (const auto &[stokno, line] : m_basket) {
                if (line.sirano)
                    known.push_back(stokno);
            }
            if (known.empty()) // nothing listed yet: list first, as a dealer would
                return act(ListBasket);
            Line &line = m_basket[randomOf(known)];
            w.addInteger(line.sirano);
            w.addInteger(line.selected ? 0 : 1);
            call(action, w);
            line.selected = !line.selected;
            break;
        }
        case Order: {
            SentOrder order;
            order.note = QStringLiteral("YÜK TESTİ %1-%2").arg(m_n).arg(m_orders.size() + 1);
            for (const auto &[stokno, line] : m_basket) {
                if (line.selected)
                    order.lines[stokno] = line.quantity;
            }
            w.addRecord(&m_session);
            w.addInteger(m_carino);
            w.addInteger(2); // by cargo
            w.addInteger(1); // cargo type
            w.addString(order.note);
            w.addInteger(m_session.FSirano);
            w.addInteger(11); // cargo company
            const bool stored = call(action, w)->boolean(0);
            if (stored != !order.lines.empty())
                ++m_mismatches;
            if (stored) {
                std::erase_if(m_basket, [](const auto &entry) { return entry.second.selected; });
                m_orders.push_back(order);
            }
            break;
        }
        case Statement:
        case EarlierOrders: {
            w.addInteger(m_carino);
            DataSet rows;
            call(action, w)->table(0, rows);
            break;
        }
        }
    }

    // The basket as listed must be what this dealer put into it.
    void compareBasket(const DataSet &rows)
    {
        const int sirano = rows.fieldIndex(QStringLiteral("SIRANO"));
        const int stokno = rows.fieldIndex(QStringLiteral("STOKNO"));
        const int quantity = rows.fieldIndex(QStringLiteral("MIKTAR"));
        const int selected = rows.fieldIndex(QStringLiteral("SEC"));
        bool same = rows.rowCount() == int(m_basket.size());
        for (int r = 0; r < rows.rowCount(); ++r) {
            const auto line = m_basket.find(int(rows.intAt(r, stokno)));
            if (line == m_basket.end() || line->second.quantity != rows.doubleAt(r, quantity)
                || line->second.selected != (rows.intAt(r, selected) != 0)) {
                same = false;
                continue;
            }
            line->second.sirano = int(rows.intAt(r, sirano));
        }
        if (!same)
            ++m_mismatches;
    }

    int m_n;
    int m_carino;
    const Catalogue &m_catalogue;
    int m_thinkMs;
    std::mt19937 m_random;
    std::unique_ptr<ServerConnection> m_settings;
    TSonucBilgisi m_session;
    std::map<int, Line> m_basket;
    std::vector<SentOrder> m_orders;
    int m_mismatches = 0;
};

// Customers, users and computers of the virtual dealers, their baskets emptied; the searches
// and items they pick from.
Catalogue prepare(SqlStore &store, int dealers)
{
    for (int n = 0; n < dealers; ++n) {
        const int carino = FirstDealerCarino + n;
        if (!store.userByName(dealerUser(n))) {
            Customer c;
            c.carino = carino;
            c.code = QStringLiteral("120.09.%1").arg(carino);
            c.name = QStringLiteral("YÜK TESTİ BAYİ %1").arg(n);
            c.discount = 10;
            store.addCustomer(c);
            UserInfo u;
            u.name = dealerUser(n);
            u.password = dealerPassword(n);
            u.type = 0;
            u.carino = carino;
            const int id = store.addUser(u);
            store.registerComputer(dealerComputer(n), id, QStringLiteral("Yük testi"), false);
        }
    }
    QSqlQuery q(store.db());
    q.prepare(QStringLiteral("DELETE FROM basket_lines WHERE carino >= ?"));
    q.bindValue(0, FirstDealerCarino);
    q.exec();

    Catalogue c;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    q.exec(QStringLiteral("SELECT stokno, name, picture_id IS NOT NULL FROM items "
                          "WHERE active = 1 ORDER BY random() LIMIT 2000"));
    while (q.next()) {
        c.items.push_back(q.value(0).toInt());
        if (q.value(2).toBool())
            c.withPicture.push_back(q.value(0).toInt());
        // What a dealer types: the part ("FREN BALATASI"), half the time with the car
        // ("FREN BALATASI POYRAZ").
        const QStringList words = q.value(1).toString().split(space, Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        QString text = words[0] + u' ' + words[1];
        if (c.searches.size() % 2 == 1) {
            for (qsizetype k = words.size() - 1; k >= 2; --k) {
                if (words[k].size() >= 3 && words[k].front().isLetter()) {
                    text += u' ' + words[k];
                    break;
                }
            }
        }
        c.searches << text;
    }
    return c;
}

// Every order sent is stored with exactly its lines, nothing else was stored for the
// dealer, and the basket holds exactly what was left in it.
int checkStored(SqlStore &store, qint64 firstOrder,
                const std::vector<std::unique_ptr<Dealer>> &dealers)
{
    int faults = 0;
    QSqlDatabase db = store.db();
    for (const auto &dealer : dealers) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT o.customer_note, l.stokno, l.quantity FROM orders o "
                                 "JOIN order_lines l ON l.idno = o.idno "
                                 "WHERE o.carino = ? AND o.idno > ?"));
        q.bindValue(0, dealer->carino());
        q.bindValue(1, firstOrder);
        q.exec();
        std::map<QString, std::map<int, double>> stored;
        while (q.next())
            stored[q.value(0).toString()][q.value(1).toInt()] += q.value(2).toDouble();
        std::map<QString, std::map<int, double>> sent;
        for (const SentOrder &o : dealer->orders())
            sent[o.note] = o.lines;
        if (stored != sent) {
            ++faults;
            std::fprintf(stderr, "orders of customer %d differ: %zu sent, %zu stored\n",
                         dealer->carino(), sent.size(), stored.size());
        }

        q.prepare(
            QStringLiteral("SELECT stokno, quantity, selected FROM basket_lines WHERE carino = ?"));
        q.bindValue(0, dealer->carino());
        q.exec();
        std::map<int, std::pair<double, bool>> basket;
        while (q.next())
            basket[q.value(0).toInt()] = {q.value(1).toDouble(), q.value(2).toInt() != 0};
        std::map<int, std::pair<double, bool>> expected;
        for (const auto &[stokno, line] : dealer->basket())
            expected[stokno] = {line.quantity, line.selected};
        if (basket != expected) {
            ++faults;
            std::fprintf(stderr, "basket of customer %d differs: %zu lines expected, %zu stored\n",
                         dealer->carino(), expected.size(), basket.size());
        }
    }
    return faults;
}

double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const auto option = [&parser](const char *name, const char *help, const char *value,
                                  const char *fallback = nullptr) {
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(help),
                          QString::fromLatin1(value),
                          fallback ? QString::fromLatin1(fallback) : QString()});
    };
    option("dealers", "Virtual dealers.", "n", "16");
    option("seconds", "Length of the run.", "s", "20");
    option("think", "Mean think time between a dealer's calls (0: none).", "ms", "0");
    option("db", "Database: SQLite file or postgresql:// URL (kept; generated when empty).",
           "file|url");
    option("items", "Catalogue size when generated.", "n", "100000");
    option("server", "The mervak-server program.", "path");
    option("threads", "Calls the server runs at the same time (its default when absent).", "n");
    parser.process(app);

    const int dealerCount = qMax(1, parser.value(QStringLiteral("dealers")).toInt());
    const int seconds = qMax(1, parser.value(QStringLiteral("seconds")).toInt());
    const int thinkMs = qMax(0, parser.value(QStringLiteral("think")).toInt());
    QTemporaryDir dir;
    const QString file = parser.isSet(QStringLiteral("db"))
                             ? parser.value(QStringLiteral("db"))
                             : dir.filePath(QStringLiteral("load.db"));
    QString serverPath = parser.value(QStringLiteral("server"));
    if (serverPath.isEmpty())
        serverPath = QCoreApplication::applicationDirPath()
                     + QStringLiteral("/../server/mervak-server");

    Catalogue catalogue;
    qint64 firstOrder = 0;
    try {
        SqlStore store(file);
        if (!store.hasCatalogue()) {
            DemoOptions options;
            options.items = parser.value(QStringLiteral("items")).toInt();
            std::fprintf(stderr, "Demo catalogue of %d items is being generated into %s...\n",
                         options.items, qPrintable(Sql::displayLocation(file)));
            DemoGenerator(store, options).run();
        }
        catalogue = prepare(store, dealerCount);
        QSqlQuery q(store.db());
        q.exec(QStringLiteral("SELECT COALESCE(MAX(idno), 0) FROM orders"));
        q.next();
        firstOrder = q.value(0).toLongLong();
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (catalogue.items.empty() || catalogue.searches.isEmpty() || catalogue.withPicture.empty()) {
        std::fprintf(stderr, "the catalogue is empty\n");
        return 1;
    }

    // The server, with room for every dealer's connection from this one address.
    QProcess server;
    // Next to a database file; for a PostgreSQL database in the temporary folder, never in
    // the working folder (a checkout).
    const QString serverLog = Sql::isPostgresLocation(file)
        ? QDir::temp().filePath(QStringLiteral("loadgen-server.log"))
        : file + QStringLiteral(".server.log");
    server.setStandardErrorFile(serverLog);
    QStringList arguments{QStringLiteral("--db"),
                          file,
                          QStringLiteral("--listen"),
                          QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--http"),
                          QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--max-connections-per-address"),
                          QString::number(qMax(64, dealerCount * 2)),
                          QStringLiteral("--max-connections"),
                          QString::number(qMax(1024, dealerCount * 2))};
    if (parser.isSet(QStringLiteral("threads")))
        arguments << QStringLiteral("--threads") << parser.value(QStringLiteral("threads"));
    server.start(serverPath, arguments);
    QByteArray out;
    QDeadlineTimer started(60000);
    static const QRegularExpression listening(QStringLiteral("^LISTENING (\\d+)\\r?$"),
                                              QRegularExpression::MultilineOption);
    quint16 port = 0;
    while (!port && !started.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        out += server.readAllStandardOutput();
        if (const auto m = listening.match(QString::fromUtf8(out)); m.hasMatch())
            port = quint16(m.captured(1).toUInt());
    }
    if (!port) {
        std::fprintf(stderr, "%s did not start (see %s)\n", qPrintable(serverPath),
                     qPrintable(serverLog));
        return 1;
    }

    ServerConnection settings;
    settings.HostName = QStringLiteral("127.0.0.1");
    settings.Port = QString::number(port);
    settings.callTimeoutMs = 120000;
    std::vector<std::unique_ptr<Dealer>> dealers;
    for (int n = 0; n < dealerCount; ++n) {
        dealers.push_back(std::make_unique<Dealer>(n, settings, catalogue, thinkMs));
        try {
            dealers.back()->signIn();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sign-in of dealer %d failed: %s\n", n, e.what());
            server.terminate();
            server.waitForFinished(30000);
            return 1;
        }
    }

    std::printf("%d dealers, %d s, think time %d ms, catalogue %s\n", dealerCount, seconds, thinkMs,
                qPrintable(file));
    std::vector<Stats> stats{std::size_t(dealerCount)};
    const QDeadlineTimer until(qint64(seconds) * 1000);
    QElapsedTimer wall;
    wall.start();
    {
        std::vector<std::thread> threads;
        threads.reserve(std::size_t(dealerCount));
        for (int n = 0; n < dealerCount; ++n)
            threads.emplace_back(
                [&, n] { dealers[std::size_t(n)]->run(until, stats[std::size_t(n)]); });
        for (std::thread &t : threads)
            t.join();
    }
    const double elapsed = wall.nsecsElapsed() / 1e9;

    server.terminate();
    if (!server.waitForFinished(60000))
        server.kill();

    std::printf("%-20s %9s %9s %9s %9s %7s\n", "method", "calls", "calls/s", "p50 ms", "p99 ms",
                "errors");
    qint64 totalCalls = 0;
    int totalErrors = 0;
    std::vector<double> all;
    for (std::size_t a = 0; a < std::size(kActionNames); ++a) {
        std::vector<double> ms;
        int errors = 0;
        for (Stats &s : stats) {
            ms.insert(ms.end(), s.ms[a].begin(), s.ms[a].end());
            errors += s.errors[a];
        }
        all.insert(all.end(), ms.begin(), ms.end());
        totalCalls += qint64(ms.size());
        totalErrors += errors;
        const std::size_t calls = ms.size();
        std::printf("%-20s %9zu %9.1f %9.2f %9.2f %7d\n", kActionNames[a], calls,
                    double(calls) / elapsed, percentile(ms, 0.5), percentile(ms, 0.99), errors);
    }
    std::printf("%-20s %9lld %9.1f %9.2f %9.2f %7d\n", "all", totalCalls,
                double(totalCalls) / elapsed, percentile(all, 0.5), percentile(all, 0.99),
                totalErrors);
    for (const Stats &s : stats) {
        for (const QString &sample : s.errorSamples)
            std::printf("error: %s\n", qPrintable(sample));
    }

    int faults = 0;
    int mismatches = 0;
    std::size_t orders = 0;
    for (const auto &d : dealers) {
        mismatches += d->mismatches();
        orders += d->orders().size();
    }
    try {
        SqlStore store(file);
        faults = checkStored(store, firstOrder, dealers);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("orders sent %zu; basket listings that differed from what was put in: %d; "
                "dealers whose stored orders or basket differ: %d\n",
                orders, mismatches, faults);
    return faults == 0 && mismatches == 0 && totalErrors == 0 ? 0 : 2;
}
