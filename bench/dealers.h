// SPDX-License-Identifier: LicenseRef-Mervak
// The virtual dealers of the server benchmarks (loadgen, soak): their customers, users and
// computers in the database, what one does in a working day, one connection per call as the
// client makes them, the check that their orders and baskets were stored, and starting the
// server they work against.
#pragma once

#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <vector>

class QProcess;

namespace Mervak {
class DataSet;
namespace Wire {
class ReplyReader;
}
namespace Server {
class SqlStore;
}
} // namespace Mervak

namespace Mervak::Bench {

inline constexpr int FirstDealerCustomerNo = 70001;

QString dealerComputer(int n);
QString dealerUser(int n);
QString dealerPassword(int n);

enum Action { Search, Picture, AddToBasket, ListBasket, Tick, Order, Statement, EarlierOrders };
inline constexpr const char *kActionNames[] = {"StokAraGetir",       "ResimVer5",
                                               "SepetEkle2",         "SepetVer2",
                                               "SepetSecimGuncelle", "SiparisKaydet",
                                               "CariEkstreVer",      "OncekiSiparisler"};
inline constexpr int kActionCount = int(std::size(kActionNames));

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
    int lineNo = 0; // known once the basket was listed
};

struct SentOrder
{
    QString note;
    std::map<int, double> lines; // itemNo -> quantity
};

struct Stats
{
    std::vector<double> ms[kActionCount];
    int errors[kActionCount] = {};
    QStringList errorSamples;

    // error is null when the call succeeded.
    void add(Action action, double ms, const QString &error);
};

// One call on a connection of its own: open, request, reply, close.
std::unique_ptr<Wire::ReplyReader> callOnce(const ServerConnection &settings, const QString &method,
                                            QByteArray request);

class Dealer
{
public:
    // Receives every call: its action, its time and, when it failed, the error (else null).
    using Recorder = std::function<void(Action action, double ms, const QString &error)>;

    Dealer(int n, const ServerConnection &settings, const Catalogue &catalogue, int thinkMs);

    // Another server (a restart on the same database): sign in again before working.
    void setServer(const ServerConnection &settings);
    // The login: the user for the computer, then the sign-in. Throws on failure.
    void signIn();

    // Calls and think times until the deadline.
    void run(const QDeadlineTimer &until, Stats &stats);
    // One call of a dealer's day, timed.
    void step(const Recorder &record);
    // The think time after a call, cut short at the deadline.
    void think(const QDeadlineTimer &until);

    int customerNo() const { return m_customerNo; }
    const std::map<int, Line> &basket() const { return m_basket; }
    const std::vector<SentOrder> &orders() const { return m_orders; }
    int mismatches() const { return m_mismatches; }

private:
    int randomOf(const std::vector<int> &list);
    std::unique_ptr<Wire::ReplyReader> call(Action action, QByteArray request);
    void act(Action action);
    void compareBasket(const DataSet &rows);

    int m_n;
    int m_customerNo;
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
Catalogue prepare(Server::SqlStore &store, int dealers);

// Dealers whose stored orders or basket differ from what they sent (each printed to stderr):
// every order sent is stored with exactly its lines, nothing else was stored for the dealer,
// and the basket holds exactly what was left in it.
int checkStored(Server::SqlStore &store, qint64 firstOrder,
                const std::vector<std::unique_ptr<Dealer>> &dealers);

// The highest order number now, the start of checkStored's range.
qint64 lastOrder(Server::SqlStore &store);

double percentile(std::vector<double> &values, double p);

// The mervak-server next to this program's build folder.
QString defaultServerPath();

// Both ports on free loopback ports, with room for every dealer's connection from this one
// address.
QStringList serverArguments(const QString &db, int dealers);

// Starts the program and waits (at most a minute) for the server's LISTENING line; the
// method port, or 0 when it did not start. The standard error goes to log.
quint16 startServer(QProcess &server, const QString &program, const QStringList &arguments,
                    const QString &log);

} // namespace Mervak::Bench
