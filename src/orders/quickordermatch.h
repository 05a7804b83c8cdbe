// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "catalogue/itementry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Mervak {

class DataSet;
class ServerConnection;
class TSonucBilgisi;

// A stock row a code may stand for.
struct QuickOrderCandidate
{
    ProductLine product;
    QString kod;    // the distributor's code (KOD)
    int durum = -1; // stock status 0-5
};

struct QuickOrderMatch
{
    enum class State {
        Waiting,  // not searched yet
        Found,    // exactly one item has the code
        Choose,   // several items have the code: the dealer picks one
        NotFound, // none has it; similar rows may be offered, never taken unasked
        Failed    // the search failed (error)
    };
    State state = State::Waiting;
    QList<QuickOrderCandidate> candidates; // Found: one; Choose: the exact ones; NotFound: similar
    QString error;
};

// A code in the form codes are compared in: folded capitals, letters and digits only.
QString compactQuickOrderCode(const QString &code);

/*!
    What a search result says about \a code. Only exact equality of the code counts, in two
    steps: the distributor's code and the barcode first; when none of them equals it, the
    OEM numbers, the manufacturer code and the finish code. One item: Found; several: Choose.
    Without an exact one, at most MaxSimilar of the rows are offered as NotFound.
*/
QuickOrderMatch classifyQuickOrderSearch(const QString &code, const DataSet &rows);
inline constexpr int MaxSimilar = 10;

/*!
    Searches codes with StokAraGetir in the background, at most Concurrency calls at a time,
    each worker on its own clone of the connection with its own session copy. Results are
    handed to the user-interface thread in batches (lineMatched, then progress); finished
    follows once every worker has ended. A connection that cannot be opened or breaks stops
    the search: the lines not searched stay Waiting and finished says so.
*/
class QuickOrderMatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int Concurrency = 3;

    explicit QuickOrderMatcher(QObject *parent = nullptr);
    ~QuickOrderMatcher() override;

    // \a indexes are the caller's numbers for the codes, given back with each result.
    void start(const ServerConnection &connection, const TSonucBilgisi &session,
               const QStringList &codes, const QList<int> &indexes);
    void cancel();
    bool isRunning() const { return m_state != nullptr; }

Q_SIGNALS:
    void lineMatched(int index, const Mervak::QuickOrderMatch &match);
    void progress(int done, int total);
    // connectionLost: a connection could not be opened or broke; cancelled: cancel() was asked.
    void finished(bool cancelled, bool connectionLost);

private:
    struct State;
    void deliver();

    std::shared_ptr<State> m_state;
    QTimer m_deliveryTimer;
    int m_runningWorkers = 0;
};

// What sending one line of the list to the basket did.
enum class QuickOrderSent {
    Added,     // a new basket line
    Increased, // the item's basket line got more
    OverLimit, // the line would pass MaxBasketQuantity: left out
    Refused,   // the server did not take it
    NotSent,   // not sent: the connection was lost before or it was cancelled
    InDoubt    // the connection broke during the call: the basket shows whether it arrived
};

struct QuickOrderSendItem
{
    int index = 0; // the caller's number of the line
    ProductLine product;
    int quantity = 0; // whole boxes already
};

struct QuickOrderSendResult
{
    int index = 0;
    QuickOrderSent outcome = QuickOrderSent::NotSent;
    QString error;
};

/*!
    Puts matched lines into the basket through the item entry's calls, in the list's order,
    on \a connection (a clone the caller's thread owns): an item already in \a basket gets
    its line increased instead of a second line; the lines of one item are sent together.
    A line that would pass MaxBasketQuantity is left out. A connection that cannot be
    opened or breaks stops it: the rest is NotSent. \a afterEach runs after every line with
    the number of lines done (tests stop the server there). Any thread.
*/
std::vector<QuickOrderSendResult> sendQuickOrderLines(
    ServerConnection &connection, const TSonucBilgisi &session,
    const std::vector<BasketLine> &basket, const std::vector<QuickOrderSendItem> &items,
    const std::atomic<bool> *cancelled = nullptr,
    const std::function<void(int done)> &afterEach = {});

} // namespace Mervak

Q_DECLARE_METATYPE(Mervak::QuickOrderMatch)
