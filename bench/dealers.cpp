// SPDX-License-Identifier: LicenseRef-Mervak
#include "dealers.h"

#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/servermethods.h"
#include "remote/wirecodec.h"
#include "store/sqlstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace Mervak::Bench {

using namespace Mervak::Server;

namespace {

// A dealer's day: mostly searching and filling the basket, now and then an order.
const int kActionWeights[] = {30, 14, 20, 14, 8, 3, 6, 5};
// The weights pair index by index with the Action enum and kActionNames, and the assert keeps the
// two lists the same length. They sum to 100, so Search is picked 30 times in 100 and Order 3
// times in 100.
static_assert(std::size(kActionWeights) == std::size(kActionNames));

// The result of find is dereferenced directly, so each name in kActionNames must be one that
// ServerMethods knows.
const MethodInfo &method(Action action)
{
    return *ServerMethods::find(QString::fromLatin1(kActionNames[action]));
}

} // namespace

// Computer, user and password are derived only from n. That lets prepare, which creates them, and
// signIn, which uses them, agree without storing anything; dealer 3 works from the computer
// YUK-PC-3.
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

// Only successful calls keep their time, so the percentiles cover successes alone. Failures only
// count per action, and just the first five error texts are kept in each Stats.
void Stats::add(Action action, double callMs, const QString &error)
{
    if (error.isNull()) {
        ms[action].push_back(callMs);
        return;
    }
    ++errors[action];
    if (errorSamples.size() < 5)
        errorSamples << QStringLiteral("%1: %2").arg(QString::fromLatin1(kActionNames[action]),
                                                     error);
}

// The settings are cloned so that every call opens, uses and closes a connection of its own. If
// exchange throws, close is skipped, but the unique_ptr still destroys the clone. The reply is
// read against the same MethodInfo that wrote the request.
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

// The seed depends only on n (dealer 0 gets 17, dealer 1 gets 7936). Each dealer therefore draws
// its own repeatable series of actions and items. The catalogue is held by reference and must
// outlive the dealer.
Dealer::Dealer(int n, const ServerConnection &settings, const Catalogue &catalogue, int thinkMs)
    : m_n(n)
    , m_customerNo(FirstDealerCustomerNo + n)
    , m_catalogue(catalogue)
    , m_thinkMs(thinkMs)
    , m_random(quint32(n) * 7919u + 17u)
{
    m_settings = settings.clone();
}

void Dealer::setServer(const ServerConnection &settings)
{
    m_settings = settings.clone();
}

// Signing in takes two steps. First, one call with the computer name must return a TSonucBilgisi
// whose Varmi() is true; that record is kept and sent inside later requests. Second, a separate
// connection signs in with the user and password, and its token is stored in m_settings, which
// every later call is cloned from.
void Dealer::signIn()
{
    const MethodInfo &info = *ServerMethods::find(u"BuyukGetir");
    Wire::RequestWriter w(info);
    w.addString(dealerComputer(m_n));
    const auto reply = callOnce(*m_settings, info.name, w.finish());
    auto record = reply->record(0);
    // A first record of another type makes the cast null, and that case throws the same way as a
    // false Varmi().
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

// The deadline is checked only before each step, so a call started just before it runs to the end.
// In loadgen each dealer has its own Stats, so no two threads add to the same one.
void Dealer::run(const QDeadlineTimer &until, Stats &stats)
{
    const Recorder record = [&stats](Action action, double ms, const QString &error) {
        stats.add(action, ms, error);
    };
    while (!until.hasExpired()) {
        step(record);
        think(until);
    }
}

void Dealer::step(const Recorder &record)
{
    // The index drawn is the Action itself, weighted by kActionWeights.
    std::discrete_distribution<int> pick(std::begin(kActionWeights), std::end(kActionWeights));
    const Action action = Action(pick(m_random));
    // The clock covers building the request, the call and reading its reply. For a Tick that falls
    // back to listing, it also covers that listing.
    QElapsedTimer clock;
    clock.start();
    try {
        act(action);
        record(action, clock.nsecsElapsed() / 1e6, QString());
    } catch (const std::exception &e) {
        record(action, clock.nsecsElapsed() / 1e6, QString::fromUtf8(e.what()));
    }
}

// Pauses are exponential with a mean of m_thinkMs. The drawn milliseconds become microseconds and
// are capped at what is left of the deadline. With a 50 ms mean, a draw of 42.7 gives 42700 µs;
// with only 10 ms left the sleep is 10000 µs. Once the deadline has passed, nothing is slept.
void Dealer::think(const QDeadlineTimer &until)
{
    if (m_thinkMs <= 0)
        return;
    std::exponential_distribution<double> pause(1.0 / m_thinkMs);
    const qint64 us = std::min<qint64>(qint64(pause(m_random) * 1000),
                                       until.remainingTimeNSecs() / 1000);
    if (us > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// The list must not be empty; for size 0 the bound size() - 1 wraps around.
int Dealer::randomOf(const std::vector<int> &list)
{
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(m_random)];
}

std::unique_ptr<Wire::ReplyReader> Dealer::call(Action action, QByteArray request)
{
    return callOnce(*m_settings, QString::fromLatin1(kActionNames[action]), std::move(request));
}

// Each case writes the arguments in the order its method expects. Reply tables are read into a
// throwaway DataSet, so the decoding is timed with the call.
void Dealer::act(Action action)
{
    Wire::RequestWriter w(method(action));
    switch (action) {
    case Search: {
        // The search list must not be empty; a word is picked uniformly from it.
        const QString word = m_catalogue.searches.at(
            std::uniform_int_distribution<qsizetype>(0, m_catalogue.searches.size() - 1)(m_random));
        w.addString(word);
        w.addRecord(&m_session);
        DataSet rows;
        call(action, w.finish())->table(0, rows);
        break;
    }
    // Only items known to have a picture are asked for, and the reply is not read.
    case Picture:
        w.addInteger(randomOf(m_catalogue.withPicture));
        w.addNull();
        call(action, w.finish());
        break;
    // The quantity is a whole number from 1 to 5 held as a double, so it can later be compared
    // exactly with the listed MIKTAR. The local basket changes only after the call returned.
    // Adding an item already present sums the quantities, so 2 then 3 must list as 5. A new line
    // starts selected with no line number.
    case AddToBasket: {
        const int itemNo = randomOf(m_catalogue.items);
        const double quantity = std::uniform_int_distribution<int>(1, 5)(m_random);
        w.addRecord(&m_session);
        w.addInteger(m_customerNo);
        w.addInteger(itemNo);
        w.addString(QString());
        w.addString(QString());
        w.addDouble(quantity);
        for (int i = 0; i < 3; ++i) // kdv, fiyat, ind1: the distributor's
            w.addDouble(0);
        w.addInteger(m_session.FSirano);
        w.addInteger(0);
        for (int i = 0; i < 3; ++i)
            w.addDouble(0);
        call(action, w.finish());
        m_basket[itemNo].quantity += quantity;
        break;
    }
    // Listing checks the server's basket against the local one and is where the line numbers come
    // from.
    case ListBasket: {
        w.addInteger(m_customerNo);
        DataSet rows;
        call(action, w.finish())->table(0, rows);
        compareBasket(rows);
        break;
    }
    // Only lines whose number a listing has supplied can be ticked. The request carries the new
    // state (0 when the line is now selected), and the local flag flips only after a successful
    // call.
    case Tick: {
        std::vector<int> known;
        for (const auto &[itemNo, line] : m_basket) {
            if (line.lineNo)
                known.push_back(itemNo);
        }
        if (known.empty()) // nothing listed yet: list first, as a dealer would
            return act(ListBasket);
        Line &line = m_basket[randomOf(known)];
        w.addInteger(line.lineNo);
        w.addInteger(line.selected ? 0 : 1);
        call(action, w.finish());
        line.selected = !line.selected;
        break;
    }
    // The note is unique per dealer and order, for example "YÜK TESTİ 4-3" for dealer 4's third
    // order. checkStored matches stored orders by this note, and the order holds only the selected
    // lines.
    case Order: {
        SentOrder order;
        order.note = QStringLiteral("YÜK TESTİ %1-%2").arg(m_n).arg(m_orders.size() + 1);
        for (const auto &[itemNo, line] : m_basket) {
            if (line.selected)
                order.lines[itemNo] = line.quantity;
        }
        w.addRecord(&m_session);
        w.addInteger(m_customerNo);
        w.addInteger(2); // by cargo
        w.addInteger(1); // cargo type
        w.addString(order.note);
        w.addInteger(m_session.FSirano);
        w.addInteger(11); // cargo company
        const bool stored = call(action, w.finish())->boolean(0);
        // The server is expected to store an order exactly when some line was selected; any other
        // answer counts as a mismatch.
        if (stored != !order.lines.empty())
            ++m_mismatches;
        if (stored) {
            // Selected lines leave the basket with the order; unselected ones stay for later.
            std::erase_if(m_basket, [](const auto &entry) { return entry.second.selected; });
            m_orders.push_back(order);
        }
        break;
    }
    case Statement:
    case EarlierOrders: {
        w.addInteger(m_customerNo);
        DataSet rows;
        call(action, w.finish())->table(0, rows);
        break;
    }
    }
}

// The basket as listed must be what this dealer put into it.
void Dealer::compareBasket(const DataSet &rows)
{
    // The columns are found by name, so their order in the reply does not matter.
    const int lineNo = rows.fieldIndex(QStringLiteral("SIRANO"));
    const int itemNo = rows.fieldIndex(QStringLiteral("STOKNO"));
    const int quantity = rows.fieldIndex(QStringLiteral("MIKTAR"));
    const int selected = rows.fieldIndex(QStringLiteral("SEC"));
    // The listing must have as many rows as the local basket, each with the same quantity and
    // selected state. Rows that differ are not taken for their line number, and one listing adds
    // at most one mismatch however many rows differ.
    bool same = rows.rowCount() == int(m_basket.size());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const auto line = m_basket.find(int(rows.intAt(r, itemNo)));
        if (line == m_basket.end() || line->second.quantity != rows.doubleAt(r, quantity)
            || line->second.selected != (rows.intAt(r, selected) != 0)) {
            same = false;
            continue;
        }
        line->second.lineNo = int(rows.intAt(r, lineNo));
    }
    if (!same)
        ++m_mismatches;
}

// Customers, users and computers are created only for dealers whose user name is not yet found, so
// a kept database is reused across runs.
Catalogue prepare(SqlStore &store, int dealers)
{
    for (int n = 0; n < dealers; ++n) {
        const int customerNo = FirstDealerCustomerNo + n;
        if (!store.userByName(dealerUser(n))) {
            Customer c;
            // Customer 70003, for example, gets the code 120.09.70003.
            c.carino = customerNo;
            c.code = QStringLiteral("120.09.%1").arg(customerNo);
            c.name = QStringLiteral("YÜK TESTİ BAYİ %1").arg(n);
            c.discount = 10;
            store.addCustomer(c);
            UserInfo u;
            u.name = dealerUser(n);
            u.password = dealerPassword(n);
            u.type = 0;
            u.carino = customerNo;
            const int id = store.addUser(u);
            store.registerComputer(dealerComputer(n), id, QStringLiteral("Yük testi"), false);
        }
    }
    QSqlQuery q(store.db());
    // This empties the basket of every customer number from the first dealer up, including dealers
    // beyond this run's count. It matches each dealer's empty local basket.
    q.prepare(QStringLiteral("DELETE FROM basket_lines WHERE carino >= ?"));
    q.bindValue(0, FirstDealerCustomerNo);
    q.exec();

    Catalogue c;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // The third column is true when the item has a picture. The random order draws a different
    // sample of at most 2000 items on each run.
    q.exec(QStringLiteral("SELECT stokno, name, picture_id IS NOT NULL FROM items "
                          "WHERE active = 1 ORDER BY random() LIMIT 2000"));
    while (q.next()) {
        c.items.push_back(q.value(0).toInt());
        if (q.value(2).toBool())
            c.withPicture.push_back(q.value(0).toInt());
        // What a dealer types: the part ("FREN BALATASI"), half the time with the car
        // ("FREN BALATASI POYRAZ").
        const QStringList words = q.value(1).toString().split(space, Qt::SkipEmptyParts);
        // A one-word name yields no search text, but the item stays in items.
        if (words.size() < 2)
            continue;
        QString text = words[0] + u' ' + words[1];
        // Every second text gets one more word: the last word from the third on that has at least
        // 3 characters and starts with a letter. "FREN DISKI ON 1.6" stays "FREN DISKI", since
        // "1.6" starts with a digit and "ON" is too short.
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

// For each dealer, stored orders newer than firstOrder are grouped as note, then item, then summed
// quantity, and compared with what the dealer sent. The stored basket is compared by quantity and
// selected state, not by line number. A dealer whose orders and basket both differ adds two.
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
        q.bindValue(0, dealer->customerNo());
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
                         dealer->customerNo(), sent.size(), stored.size());
        }

        q.prepare(
            QStringLiteral("SELECT stokno, quantity, selected FROM basket_lines WHERE carino = ?"));
        q.bindValue(0, dealer->customerNo());
        q.exec();
        std::map<int, std::pair<double, bool>> basket;
        while (q.next())
            basket[q.value(0).toInt()] = {q.value(1).toDouble(), q.value(2).toInt() != 0};
        std::map<int, std::pair<double, bool>> expected;
        for (const auto &[itemNo, line] : dealer->basket())
            expected[itemNo] = {line.quantity, line.selected};
        if (basket != expected) {
            ++faults;
            std::fprintf(stderr, "basket of customer %d differs: %zu lines expected, %zu stored\n",
                         dealer->customerNo(), expected.size(), basket.size());
        }
    }
    return faults;
}

// The vector is sorted in place. The rank is p times the count, rounded down and capped at the
// last index: for 10 values, p 0.99 gives index 9, the largest, and p 0.5 gives index 5. An empty
// vector gives 0.
double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// COALESCE gives 0 for an empty table, so checkStored's range then covers every order.
qint64 lastOrder(SqlStore &store)
{
    QSqlQuery q(store.db());
    q.exec(QStringLiteral("SELECT COALESCE(MAX(idno), 0) FROM orders"));
    q.next();
    return q.value(0).toLongLong();
}

QString defaultServerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../server/mervak-server");
}

// Port 0 lets the system choose free ports, and startServer reads the chosen method port. The
// connection limits are twice the dealers, with floors of 64 and 1024: 16 dealers get 64 and 1024,
// while 1000 dealers get 2000 for both.
QStringList serverArguments(const QString &db, int dealers)
{
    return {QStringLiteral("--db"),
            db,
            QStringLiteral("--listen"),
            QStringLiteral("127.0.0.1:0"),
            QStringLiteral("--http"),
            QStringLiteral("127.0.0.1:0"),
            QStringLiteral("--max-connections-per-address"),
            QString::number(qMax(64, dealers * 2)),
            QStringLiteral("--max-connections"),
            QString::number(qMax(1024, dealers * 2))};
}

// Output is gathered across reads, so a LISTENING line arriving in pieces is still found. The
// multiline pattern allows a trailing carriage return. The wait ends at the first match, after 60
// s, or when the process exits, and the last two give 0.
quint16 startServer(QProcess &server, const QString &program, const QStringList &arguments,
                    const QString &log)
{
    server.setStandardErrorFile(log);
    server.start(program, arguments);
    QByteArray out;
    QDeadlineTimer started(60000);
    static const QRegularExpression listening(QStringLiteral("^LISTENING (\\d+)\\r?$"),
                                              QRegularExpression::MultilineOption);
    while (!started.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        out += server.readAllStandardOutput();
        if (const auto m = listening.match(QString::fromUtf8(out)); m.hasMatch())
            return quint16(m.captured(1).toUInt());
    }
    return 0;
}

} // namespace Mervak::Bench
